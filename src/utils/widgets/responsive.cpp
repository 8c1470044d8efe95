/*
 * Shows one of two child widgets in a stacked layout, chosen by the width of the top-level window.
 * Both forms are stacked once in the constructor, and every resize or show runs choose() again.
 * The wide form is shown only from desktopFrom pixels on, and the narrow one below that.
 */
#include "utils/widgets/responsive.h"

#include <QStackedLayout>

namespace {

int windowWidth(const QWidget* context)
{
    // With no context the width counts as 0, so isMobile is true and isDesktop is false.
    return context ? context->window()->width() : 0;
}

} // namespace

Responsive::Responsive(QWidget* narrow, QWidget* wide, QWidget* parent)
    : QWidget(parent), m_narrow(narrow), m_wide(wide), m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_narrow);
    m_layout->addWidget(m_wide);
    choose();
}

bool Responsive::isMobile(const QWidget* context)
{
    return windowWidth(context) < mobileBelow;
}

bool Responsive::isDesktop(const QWidget* context)
{
    return windowWidth(context) >= desktopFrom;
}

bool Responsive::showsWide() const
{
    return m_layout->currentWidget() == m_wide;
}

void Responsive::resizeEvent(QResizeEvent* event)
{
    choose();
    QWidget::resizeEvent(event);
}

void Responsive::showEvent(QShowEvent* event)
{
    choose();
    QWidget::showEvent(event);
}

void Responsive::choose()
{
    QWidget* chosen = isDesktop(this) ? m_wide : m_narrow;
    if (m_layout->currentWidget() != chosen)
        m_layout->setCurrentWidget(chosen);
}
