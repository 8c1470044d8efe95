/*
 * Paints a list of print blocks through a BlockLayout that is rebuilt only when the inner width
 * changes; the inner width is the width minus the left and right margins. The layout is built at
 * the print width in the constructor, refreshed on resize and again before each paint.
 * heightForWidth measures other widths with a throwaway layout, so a const query never replaces
 * the cached one.
 */
#include "core/widgets/printable_view.h"

#include <QPainter>

#include "core/theme/color_roles.h"

PrintableView::PrintableView(std::vector<PrintBlock> blocks, QMargins margins, QWidget* parent)
    : QWidget(parent), m_blocks(std::move(blocks)), m_margins(margins)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    layOut(PrintableLayout::printWidth);
}

void PrintableView::layOut(int width)
{
    // Clamped to at least 1, so margins wider than the widget never give a zero or negative layout
    // width.
    const int inner = std::max(1, width - m_margins.left() - m_margins.right());
    if (inner != m_layout.size().width())
        m_layout = BlockLayout(m_blocks, inner);
}

int PrintableView::heightForWidth(int width) const
{
    const int inner = std::max(1, width - m_margins.left() - m_margins.right());
    const int height = inner == m_layout.size().width()
        ? m_layout.size().height()
        : BlockLayout(m_blocks, inner).size().height();
    return height + m_margins.top() + m_margins.bottom();
}

QSize PrintableView::sizeHint() const
{
    const int width = PrintableLayout::printWidth + m_margins.left() + m_margins.right();
    return {width, heightForWidth(width)};
}

QSize PrintableView::minimumSizeHint() const
{
    return {0, 0};
}

void PrintableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut(width());
}

void PrintableView::paintEvent(QPaintEvent*)
{
    layOut(width());
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::paper));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(m_margins.left(), m_margins.top());
    m_layout.paint(painter);
}
