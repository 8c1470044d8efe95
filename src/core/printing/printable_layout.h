#pragma once

#include <QImage>
#include <QSize>

#include <QCoro/QCoroTask>

class QPainter;

// A paper document (receipt, kitchen ticket, label) drawn with a painter. Printed at one
// logical pixel per printer dot, so a layout 560 pixels wide fills an 80 mm roll.
class PrintableLayout {
public:
    static constexpr int printWidth = 560;

    virtual ~PrintableLayout() = default;

    // Work that must finish before the layout is captured (loading its translation table).
    virtual QCoro::Task<void> prepare() { co_return; }
    // The size the content takes; an empty size means there is nothing to print.
    virtual QSize size() const = 0;
    // Paints onto an opaque white surface of size().
    virtual void paint(QPainter& painter) const = 0;
};

// The layout captured at pixel ratio 1 on white; a null image when it has nothing to show.
// With a `width`, the layout is painted scaled to that many pixels across (a narrower paper
// roll), its height in proportion.
QImage renderLayout(const PrintableLayout& layout, int width = 0);
