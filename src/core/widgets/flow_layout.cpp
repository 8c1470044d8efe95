/*
 * Implements a wrapping, row-by-row layout over a list of layout items that it owns. Both
 * measuring and placing go through arrange: heightForWidth calls it without placing to report the
 * height that a width needs, and setGeometry calls it to move each item to its size hint.
 * minimumSize and sizeHint only take the largest single item plus the margins, leaving the height
 * to heightForWidth.
 */
#include "core/widgets/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent)
{ }

FlowLayout::~FlowLayout()
{
    // takeAt removes from the front, so deleting until it returns null frees every item.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The largest width and the largest height may come from different items: items of 100×20 and
    // 40×60 give 100×60 before the margins.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A negative spacing is taken as no gap.
    const int gap = spacing() < 0 ? 0 : spacing();
    int top = area.top();
    int index = 0;
    while (index < m_items.size()) {
        // Take as many items as fit into this row (at least one, however wide).
        int rowWidth = 0;
        int rowHeight = 0;
        int end = index;
        while (end < m_items.size()) {
            const QLayoutItem* item = m_items.at(end);
            // Hidden items take no room and no gap, yet still fall within the current row's index
            // range.
            if (item->isEmpty()) {
                ++end;
                continue;
            }
            const QSize hint = item->sizeHint();
            // With a gap of 6 and an area 200 wide, items of 90, 90 and 30 give 90, then 90+6+90 =
            // 186, then 186+6+30 = 222 > 200, so the 30 starts a new row.
            const int widened = rowWidth == 0 ? hint.width() : rowWidth + gap + hint.width();
            // The first item of a row is always taken, even when it is wider than the area, so the
            // loop always advances.
            if (rowWidth > 0 && widened > area.width())
                break;
            rowWidth = widened;
            rowHeight = qMax(rowHeight, hint.height());
            ++end;
        }
        if (place) {
            // A 186-wide row in a 200-wide area starts 7 pixels in; a row wider than the area
            // starts at the left edge.
            int left = area.left() + qMax(0, (area.width() - rowWidth) / 2);
            for (int i = index; i < end; ++i) {
                QLayoutItem* item = m_items.at(i);
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(left, top), hint));
                left += hint.width() + gap;
            }
        }
        // A row made only of hidden items adds no height.
        if (rowWidth > 0)
            top += rowHeight + gap;
        index = end;
    }
    // The gap added after the last row is taken back; with no visible items the height is just the
    // margins.
    const int height = top - area.top() - (top > area.top() ? gap : 0);
    const QMargins margins = contentsMargins();
    return height + margins.top() + margins.bottom();
}
