/*
 * Lays out print blocks down a page of fixed pixel width and paints them onto a painter, an image
 * or a picture. The BlockLayout constructor places each block directly under the previous one,
 * keeping its text layouts and symbol area. paint(), render(), picture() and missingGlyphs() all
 * reuse those placements without laying anything out again. Barcodes and QR codes are encoded only
 * when painted, and they are drawn through PixelGrid so each module covers whole device pixels.
 */
#include "core/printing/print_blocks.h"

#include <algorithm>
#include <cmath>

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include "core/printing/barcodes.h"

namespace {

// Space between the symbol of a code and the text under it.
constexpr int captionSpacing = 2;
// The part of a row's width its value may take before it wraps.
constexpr double rowValueShare = 0.6;

std::shared_ptr<QTextLayout> layText(
    QString text, const QFont& font, qreal width, Qt::Alignment alignment)
{
    // QTextLayout breaks lines at the Unicode line separator, not at '\n'.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option(alignment);
    // Khmer and Chinese have no blanks between words: break anywhere when a word is too long.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Clamped to 1 so a cell left with zero or negative width, such as a row label squeezed
        // out by its value, still lays out, breaking anywhere instead.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition({0, y});
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// The bottom of the lowest line; a layout without lines gives 0.
qreal heightOf(const QTextLayout& layout)
{
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        height = std::max(height, layout.lineAt(i).rect().bottom());
    return height;
}

// Laid out a million pixels wide so only explicit line breaks wrap; the widest line is the text's
// natural width.
qreal naturalWidth(const QString& text, const QFont& font)
{
    const auto layout = layText(text, font, 1e6, Qt::AlignLeft);
    qreal width = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        width = std::max(width, layout->lineAt(i).naturalTextWidth());
    return width;
}

// Draws on the device's pixel grid: maps painter coordinates to device pixels and back. The
// painter's own offset of a widget inside its window is left out on both sides: the painter
// adds it to whatever is drawn, and it is a whole number of pixels.
class PixelGrid {
public:
    // m_toPixels applies the painter's transform and then the device pixel ratio, taking layout
    // coordinates to device pixels. The painter is then reset and scaled by 1/ratio, so a
    // rectangle given in device pixels lands exactly on them. With ratio 2, x = 10.3 maps to 20.6.
    // The destructor restores the painter's state.
    explicit PixelGrid(QPainter& painter)
        : m_painter(painter),
          m_ratio(painter.device() ? painter.device()->devicePixelRatioF() : 1.0),
          m_toPixels(painter.combinedTransform() * QTransform::fromScale(m_ratio, m_ratio))
    {
        m_painter.save();
        m_painter.resetTransform();
        m_painter.scale(1 / m_ratio, 1 / m_ratio);
    }
    ~PixelGrid() { m_painter.restore(); }
    PixelGrid(const PixelGrid&) = delete;
    PixelGrid& operator=(const PixelGrid&) = delete;

    QRectF map(const QRectF& rect) const { return m_toPixels.mapRect(rect); }
    void fill(const QRect& pixels) { m_painter.fillRect(pixels, Qt::black); }

private:
    QPainter& m_painter;
    qreal m_ratio;
    QTransform m_toPixels;
};

// Fills `rect` rounded to whole device pixels, at least one pixel high and wide, so thin lines
// neither blur nor vanish when the painter scales.
void fillSnapped(QPainter& painter, const QRectF& rect)
{
    PixelGrid grid(painter);
    const QRectF device = grid.map(rect);
    // The edges are rounded, not the size, so neighbouring fills meet without gaps. A span from
    // 10.4 to 10.6 rounds to 10 and 10, giving width 0, which becomes 1.
    const int left = int(std::lround(device.left()));
    const int top = int(std::lround(device.top()));
    const int width = std::max(1, int(std::lround(device.right())) - left);
    const int height = std::max(1, int(std::lround(device.bottom())) - top);
    grid.fill(QRect(left, top, width, height));
}

// Draws a row of modules as bars, each module a whole number of device pixels wide, the
// symbol centred in `area`.
void paintBars(QPainter& painter, const QRectF& area, const std::vector<bool>& modules)
{
    PixelGrid grid(painter);
    const QRectF device = grid.map(area);
    const int count = int(modules.size());
    // The module width is a whole number of pixels. For example, 300 device pixels and 135 modules
    // give 2 each; the 270-pixel symbol is centred, so left = centre − 135. With fewer pixels than
    // modules, each module gets 1 pixel and the symbol spills past the area.
    const int moduleWidth = std::max(1, int(device.width()) / count);
    const int left = int(std::lround(device.center().x() - count * moduleWidth / 2.0));
    const int top = int(std::lround(device.top()));
    const int height = std::max(1, int(std::lround(device.bottom())) - top);
    // Runs of equal modules are merged, so each bar is one fill, however many modules wide.
    for (int start = 0; start < count;) {
        int end = start;
        while (end < count && modules[size_t(end)] == modules[size_t(start)])
            ++end;
        if (modules[size_t(start)])
            grid.fill(QRect(left + start * moduleWidth, top, (end - start) * moduleWidth, height));
        start = end;
    }
}

// Draws a square matrix of modules (black pixels of `matrix`), each module a whole number of
// device pixels, centred in `area`.
void paintMatrix(QPainter& painter, const QRectF& area, const QImage& matrix)
{
    PixelGrid grid(painter);
    const QRectF device = grid.map(area);
    const int count = matrix.width();
    // The module size comes from the smaller side of the area, so the square fits; the matrix is
    // read by colour index, with 1 counted as dark.
    const int side = int(std::min(device.width(), device.height()));
    const int moduleSize = std::max(1, side / count);
    const int left = int(std::lround(device.center().x() - count * moduleSize / 2.0));
    const int top = int(std::lround(device.top()));
    for (int y = 0; y < count; ++y) {
        for (int start = 0; start < count;) {
            int end = start;
            const bool dark = matrix.pixelIndex(start, y) == 1;
            while (end < count && (matrix.pixelIndex(end, y) == 1) == dark)
                ++end;
            if (dark)
                grid.fill(QRect(left + start * moduleSize, top + y * moduleSize,
                    (end - start) * moduleSize, moduleSize));
            start = end;
        }
    }
}

} // namespace

PrintBlock PrintBlock::text(QString id, QString text, QFont font, Qt::Alignment alignment)
{
    PrintBlock block;
    block.kind = Kind::Text;
    block.id = std::move(id);
    block.texts = {std::move(text)};
    block.font = std::move(font);
    block.alignment = alignment;
    return block;
}

PrintBlock PrintBlock::row(QString id, QString label, QString value, QFont font)
{
    PrintBlock block;
    block.kind = Kind::Row;
    block.id = std::move(id);
    block.texts = {std::move(label), std::move(value)};
    block.font = std::move(font);
    return block;
}

PrintBlock PrintBlock::columns(QString id, QStringList cells, QFont font)
{
    PrintBlock block;
    block.kind = Kind::Columns;
    block.id = std::move(id);
    block.texts = std::move(cells);
    // Pads missing cells with empty strings and drops any beyond the third.
    block.texts.resize(3);
    block.font = std::move(font);
    return block;
}

PrintBlock PrintBlock::rule(int thickness)
{
    PrintBlock block;
    block.kind = Kind::Rule;
    block.id = QStringLiteral("rule");
    // For a rule, `height` holds the line's thickness; place() still gives the block at least 16
    // pixels.
    block.height = thickness;
    return block;
}

PrintBlock PrintBlock::gap(int height)
{
    PrintBlock block;
    block.kind = Kind::Gap;
    block.id = QStringLiteral("gap");
    block.height = height;
    return block;
}

PrintBlock PrintBlock::barcode(QString id, QString code, QSize box, QFont captionFont)
{
    PrintBlock block;
    block.kind = Kind::Barcode;
    block.id = std::move(id);
    block.texts = {std::move(code)};
    block.font = std::move(captionFont);
    block.box = box;
    return block;
}

PrintBlock PrintBlock::qrCode(QString id, QString code, QSize box, QFont captionFont)
{
    // A QR block keeps the barcode's fields; only the kind differs, and place() makes its symbol
    // square.
    PrintBlock block = barcode(std::move(id), std::move(code), box, std::move(captionFont));
    block.kind = Kind::QrCode;
    return block;
}

BlockLayout::BlockLayout(std::vector<PrintBlock> blocks, int width)
    : m_blocks(std::move(blocks)), m_width(width)
{
    int top = 0;
    m_placed.reserve(m_blocks.size());
    for (const PrintBlock& block : m_blocks) {
        m_placed.push_back(place(block, top));
        // QRect::bottom() is top + height − 1, so adding 1 gives the next block's top. A block of
        // height 0 has bottom() = top − 1, so the next block starts at the same top and the empty
        // one takes no room.
        top = m_placed.back().rect.bottom() + 1;
    }
    m_height = top;
}

// Builds one block's cells at page coordinates starting at `top`; `height` grows to the lowest
// cell, and for rules, gaps and symbols it is set from the block.
BlockLayout::Placed BlockLayout::place(const PrintBlock& block, int top) const
{
    Placed placed;
    const qreal width = m_width;
    qreal height = 0;
    const auto addCell = [&](const QString& text, qreal left, qreal cellWidth,
                             Qt::Alignment alignment, qreal y = 0) {
        auto layout = layText(text, block.font, cellWidth, alignment);
        height = std::max(height, y + heightOf(*layout));
        placed.cells.push_back({std::move(layout), QPointF(left, top + y)});
    };

    switch (block.kind) {
    case PrintBlock::Kind::Text:
        addCell(block.texts.value(0), 0, width, block.alignment);
        break;
    case PrintBlock::Kind::Row: {
        const QString& value = block.texts.value(1);
        // The value keeps its natural width up to 60% of the page, rounded up. On a 384-pixel
        // page, a 100-pixel value keeps 100, and with a 24-pixel font the label gets 384 − 100 −
        // 12 = 272. A value wider than 230.4 is capped at 231 and wraps.
        const qreal valueWidth
            = std::ceil(std::min(naturalWidth(value, block.font), width * rowValueShare));
        const qreal spacing = block.font.pixelSize() / 2.0;
        addCell(block.texts.value(0), 0, width - valueWidth - spacing, Qt::AlignLeft);
        addCell(value, width - valueWidth, valueWidth, Qt::AlignRight);
        break;
    }
    case PrintBlock::Kind::Columns: {
        // The columns take half, a quarter and the remaining quarter of the page; only the first
        // is shortened by a padding, so it never runs into the second.
        const qreal first = width / 2;
        const qreal second = width / 4;
        const qreal padding = block.font.pixelSize() / 4.0;
        addCell(block.texts.value(0), 0, first - padding, Qt::AlignLeft);
        addCell(block.texts.value(1), first, second, Qt::AlignRight);
        addCell(block.texts.value(2), first + second, width - first - second, Qt::AlignRight);
        break;
    }
    case PrintBlock::Kind::Rule:
        // A divider takes 16 pixels, its line across the middle.
        height = std::max(16, block.height);
        break;
    case PrintBlock::Kind::Gap:
        height = block.height;
        break;
    case PrintBlock::Kind::Barcode:
    case PrintBlock::Kind::QrCode: {
        // The box is clipped to the page width. The symbol gets the box height less one caption
        // line and the spacing, at least 1 pixel, and is centred across the page. The block is at
        // least as tall as the box.
        const qreal boxWidth = std::min<qreal>(block.box.width(), width);
        const qreal captionLine = QFontMetricsF(block.font).height();
        qreal symbolHeight = std::max<qreal>(1, block.box.height() - captionLine - captionSpacing);
        qreal symbolWidth = boxWidth;
        if (block.kind == PrintBlock::Kind::QrCode)
            symbolWidth = symbolHeight = std::min(symbolWidth, symbolHeight);
        placed.symbol = QRectF((width - symbolWidth) / 2, top, symbolWidth, symbolHeight);
        // The caption may be wider than the box (a long uuid): it is centred on the page.
        addCell(block.texts.value(0), 0, width, Qt::AlignHCenter, symbolHeight + captionSpacing);
        height = std::max<qreal>(height, block.box.height());
        break;
    }
    }
    // Rounded up so the block's whole pixel rows include the last fraction of text.
    placed.rect = QRect(0, top, m_width, int(std::ceil(height)));
    return placed;
}

void BlockLayout::paint(QPainter& painter) const
{
    painter.save();
    painter.setPen(Qt::black);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        const PrintBlock& block = m_blocks[i];
        const Placed& placed = m_placed[i];
        for (const Cell& cell : placed.cells)
            cell.text->draw(&painter, cell.position);
        switch (block.kind) {
        case PrintBlock::Kind::Rule: {
            // The line is centred in the rule's rectangle and is at least 1 pixel thick.
            const qreal middle = placed.rect.top() + placed.rect.height() / 2.0;
            fillSnapped(painter,
                QRectF(0, middle - block.height / 2.0, m_width, std::max(1, block.height)));
            break;
        }
        case PrintBlock::Kind::Barcode:
        case PrintBlock::Kind::QrCode:
            paintSymbol(painter, block, placed.symbol);
            break;
        default:
            break;
        }
    }
    painter.restore();
}

// Encodes the code on every paint. When encoding fails or the module is missing, no symbol is
// drawn, but the caption, already among the cells, still is.
void BlockLayout::paintSymbol(QPainter& painter, const PrintBlock& block, const QRectF& area) const
{
    const QString& code = block.texts.value(0);
    if (block.kind == PrintBlock::Kind::Barcode) {
        if (const auto modules = barcodes::code128(code))
            paintBars(painter, area, *modules);
        return;
    }
    const QImage matrix = barcodes::qrCode(code);
    if (!matrix.isNull())
        paintMatrix(painter, area, matrix);
}

QImage BlockLayout::render(QMargins margins) const
{
    // A layout with no height or width, even with margins, gives a null image.
    const QSize full = size().grownBy(margins);
    if (full.isEmpty())
        return {};
    QImage image(full, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The margin offset becomes part of the painter's transform, which PixelGrid folds into its
    // mapping to device pixels.
    painter.translate(margins.left(), margins.top());
    paint(painter);
    return image;
}

QPicture BlockLayout::picture() const
{
    QPicture picture;
    QPainter painter(&picture);
    paint(painter);
    painter.end();
    // Sets the picture's bounds to the layout's full size, whatever was actually drawn.
    picture.setBoundingRect(QRect(QPoint(0, 0), size()));
    return picture;
}

// Counts glyph index 0, a font's missing-glyph entry, in every cell's layout, so a font that
// cannot show some text can be detected.
int BlockLayout::missingGlyphs() const
{
    int missing = 0;
    for (const Placed& placed : m_placed)
        for (const Cell& cell : placed.cells)
            for (const QGlyphRun& run : cell.text->glyphRuns())
                for (const quint32 glyph : run.glyphIndexes())
                    missing += glyph == 0;
    return missing;
}
