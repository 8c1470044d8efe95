/*
 * Builds the top bar as a row of a hidden back button, a stretching title and a layout of actions,
 * with setters that forward to those parts.
 */
#include "core/widgets/app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/widgets/plain_label.h"
#include "core/widgets/text_style.h"

AppBar::AppBar(QWidget* parent)
    : QWidget(parent), m_back(new QToolButton(this)),
      m_title(plainLabel(QString(), TextStyle::HeadlineSmall, this)), m_actions(new QHBoxLayout)
{
    // Lets the style sheet select and paint this bar's background.
    setProperty("appBar", true);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);

    m_back->setObjectName(QStringLiteral("backButton"));
    // The back button shows a single character and stays hidden until setBackVisible(true).
    m_back->setText(QString(QChar(0x2190)));
    m_back->setProperty("variant", QStringLiteral("back"));
    m_back->setAutoRaise(true);
    m_back->setFocusPolicy(Qt::NoFocus);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &AppBar::backRequested);

    m_title->setObjectName(QStringLiteral("appBarTitle"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    layout->addWidget(m_back);
    layout->addWidget(m_title, 1);
    // Actions added later land in this nested layout, after the title's stretch, so they sit at
    // the right.
    layout->addLayout(m_actions);
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

void AppBar::addAction(QWidget* action)
{
    m_actions->addWidget(action);
}

EmptyAppBar::EmptyAppBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(0);
}
