#pragma once

#include <memory>
#include <vector>

#include <QFont>
#include <QImage>
#include <QMargins>
#include <QPicture>
#include <QRect>
#include <QStringList>

#include "core/printing/printable_layout.h"

class QPainter;
class QTextLayout;

// One block of a paper document: a column of these, top to bottom, is a receipt, a kitchen
// ticket or a label. Blocks say what to show; BlockLayout decides where.
struct PrintBlock {
    enum class Kind {
        Text, // one text, wrapped to the width
        Row, // label at the left, value at the right
        Columns, // three cells in widths 2 : 1 : 1, the last two right aligned
        Rule, // a black line across
        Gap, // empty space
        Barcode, // a Code 128 symbol with its text under it
        QrCode, // a QR code with its text under it
    };

    Kind kind = Kind::Text;
    // What the block shows ("store_name", "subtotal", "item"...), for the code that builds
    // documents and for tests; never printed.
    QString id;
    // Text: the text; Row: label and value; Columns: the three cells; codes: the content.
    QStringList texts;
    QFont font; // of the texts; for codes, of the caption under the symbol
    Qt::Alignment alignment = Qt::AlignHCenter; // Text
    int height = 0; // Gap: its height; Rule: the line's thickness
    QSize box; // codes: the box that holds the symbol and its caption

    static PrintBlock text(
        QString id, QString text, QFont font, Qt::Alignment alignment = Qt::AlignHCenter);
    static PrintBlock row(QString id, QString label, QString value, QFont font);
    static PrintBlock columns(QString id, QStringList cells, QFont font);
    static PrintBlock rule(int thickness);
    static PrintBlock gap(int height);
    static PrintBlock barcode(QString id, QString code, QSize box, QFont captionFont);
    static PrintBlock qrCode(QString id, QString code, QSize box, QFont captionFont);
};

// Blocks laid out once at one width, then painted anywhere: a widget, an image for the
// printer, a PNG to share, a picture inside a PDF. Black on the painter's white background.
class BlockLayout {
public:
    BlockLayout() = default;
    BlockLayout(std::vector<PrintBlock> blocks, int width);

    const std::vector<PrintBlock>& blocks() const { return m_blocks; }
    QSize size() const { return {m_width, m_height}; }
    // Where the block at `index` sits.
    QRect blockRect(size_t index) const { return m_placed.at(index).rect; }

    // Paints at the painter's origin. Bars, modules and rules snap to whole device pixels, so
    // they stay sharp at any scale.
    void paint(QPainter& painter) const;
    // The blocks on white with margins around them, at one pixel per logical pixel.
    QImage render(QMargins margins = {}) const;
    // The paint commands, for drawing into a PDF at any size.
    QPicture picture() const;

    // How many characters no installed face covers (they would show as empty boxes).
    int missingGlyphs() const;

private:
    struct Cell {
        std::shared_ptr<QTextLayout> text;
        QPointF position;
    };
    struct Placed {
        QRect rect;
        std::vector<Cell> cells;
        QRectF symbol; // codes: where the symbol goes
    };

    Placed place(const PrintBlock& block, int top) const;
    void paintSymbol(QPainter& painter, const PrintBlock& block, const QRectF& area) const;

    std::vector<PrintBlock> m_blocks;
    std::vector<Placed> m_placed;
    int m_width = 0;
    int m_height = 0;
};

// A printable layout made of blocks, laid out at the print width. Documents build their
// blocks once, when they are made; an empty block list prints nothing.
class BlockPrintable : public PrintableLayout {
public:
    QSize size() const override { return m_layout.size(); }
    void paint(QPainter& painter) const override { m_layout.paint(painter); }

    const std::vector<PrintBlock>& blocks() const { return m_layout.blocks(); }
    const BlockLayout& layout() const { return m_layout; }
    // The same blocks laid out again at another width (a screen, a dialog, a shared picture).
    BlockLayout layoutAt(int width) const { return {blocks(), width}; }

protected:
    void setBlocks(std::vector<PrintBlock> blocks) { m_layout = {std::move(blocks), printWidth}; }

private:
    BlockLayout m_layout;
};
