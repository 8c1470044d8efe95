/*
 * Turns an order into PDF bytes for the invoice. A roll format gets one tall page showing the
 * receipt picture, scaled and centred. A sheet format gets a list of pieces: the item table,
 * totals, payment and signatures. A first pass places these pieces on pages, and a second pass
 * paints them, with the store header and a numbered footer carrying a barcode or QR code on every
 * page. Page formats come from a fixed static list. Invoice settings come from build constants,
 * and setCurrent can replace them while the program runs. Each text is laid out once into a Text;
 * numbers and heading words shrink their font rather than break.
 */
#include "presentation/printing/invoice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include <QBuffer>
#include <QDate>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include "build_settings.h"
#include "core/i18n/app_localizations.h"
#include "core/printing/barcodes.h"
#include "core/theme/font_provider.h"
#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/product.h"
#include "domain/entities/store.h"
#include "presentation/printing/receipt.h"
#include "utils/helpers.h"

// ---------------------------------------------------------------------------------------------
// Page formats and settings

PdfPageFormat PdfPageFormat::landscape() const
{
    // A roll stays as it is, because turning it would make its endless length the width; a sheet
    // only swaps width and height.
    if (isRoll())
        return *this;
    PdfPageFormat turned = *this;
    std::swap(turned.width, turned.height);
    return turned;
}

const std::vector<PdfPageFormat>& PdfPageFormat::all()
{
    using pdfUnits::fromMillimetres;
    // Built once, on the first call. matrix() and letter() take entries 0 and 1 by position, so
    // reordering this list changes what they return. Sizes are in points: Letter is 8.5 by 11
    // inches at 72 points an inch, with a one-inch margin.
    static const std::vector<PdfPageFormat> formats {
        {QStringLiteral("Matrix 9.5\"x11\""), fromMillimetres(241), fromMillimetres(280),
            fromMillimetres(10)},
        {QStringLiteral("Letter"), 8.5 * 72, 11 * 72, 72},
        {QStringLiteral("A4"), fromMillimetres(210), fromMillimetres(297), fromMillimetres(15)},
        {QStringLiteral("A5"), fromMillimetres(148), fromMillimetres(210), fromMillimetres(12)},
        {QStringLiteral("80mm"), pdfUnits::rollWidth, pdfUnits::endless, fromMillimetres(1)},
        {QStringLiteral("72mm"), fromMillimetres(72), pdfUnits::endless, fromMillimetres(1)},
        {QStringLiteral("58mm"), fromMillimetres(58), pdfUnits::endless, fromMillimetres(1)},
    };
    return formats;
}

// Exact, case-sensitive match on the name; the first match wins, and an unknown name gives
// nullopt.
std::optional<PdfPageFormat> PdfPageFormat::byName(const QString& name)
{
    for (const PdfPageFormat& format : all())
        if (format.name == name)
            return format;
    return std::nullopt;
}

const PdfPageFormat& PdfPageFormat::matrix()
{
    return all()[0];
}

const PdfPageFormat& PdfPageFormat::letter()
{
    return all()[1];
}

// True only when there is a store, it has an id, a special store id is configured, and the two are
// equal; a null store is never special.
bool InvoiceSettings::isSpecial(const StoreModel* store) const
{
    return store && store->id && specialInvoiceStoreId && *store->id == *specialInvoiceStoreId;
}

// Splits on ';', dropping empty segments, then splits each segment at its first '|' only. For
// example, "Bank|X; Acc | 1|2;;Note" gives ("Bank","X"), ("Acc","1|2") and ("Note",""). A segment
// made only of blanks is kept as two empty strings.
std::vector<std::pair<QString, QString>> InvoiceSettings::parseLines(const QString& text)
{
    std::vector<std::pair<QString, QString>> lines;
    for (const QString& line : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0)
            lines.emplace_back(line.trimmed(), QString());
        else
            lines.emplace_back(line.left(bar).trimmed(), line.mid(bar + 1).trimmed());
    }
    return lines;
}

InvoiceSettings InvoiceSettings::fromBuild()
{
    InvoiceSettings settings;
    bool ok = false;
    // The special store id is set only when the build constant reads as a whole number; otherwise
    // it stays unset, and isSpecial() is false for every store.
    const qint64 id = QStringLiteral(POS_SPECIAL_INVOICE_STORE_ID).toLongLong(&ok);
    if (ok)
        settings.specialInvoiceStoreId = id;
    settings.specialPaymentLines = parseLines(QStringLiteral(POS_SPECIAL_PAYMENT_LINES));
    return settings;
}

namespace {

InvoiceSettings& settingsInUse()
{
    // A function-local static, made from the build settings on first use and shared by current()
    // and setCurrent().
    static InvoiceSettings settings = InvoiceSettings::fromBuild();
    return settings;
}

} // namespace

const InvoiceSettings& InvoiceSettings::current()
{
    return settingsInUse();
}

void InvoiceSettings::setCurrent(InvoiceSettings settings)
{
    // Assigns into that same object, so a reference that current() returned earlier sees the new
    // values too.
    settingsInUse() = std::move(settings);
}

QString safeFileName(const QString& name)
{
    // Each run of characters outside letters, digits, '.', '_' and '-' becomes a single '_'. For
    // example, "../a b" becomes ".._a_b", and the loop below turns it into "_a_b".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    QString safe = name;
    safe.replace(unsafe, QStringLiteral("_"));
    // No hidden file, no "." or "..".
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    // Only a name that was empty, or made only of dots, gets here empty.
    if (safe.isEmpty())
        safe = QStringLiteral("document");
    // The name is cut to 120 characters after cleaning.
    return safe.left(120);
}

QString invoiceFileName(const Order& order)
{
    // Uses the order number when present and non-empty, else the uuid, else nothing. For example,
    // "A/12" gives "invoice-A_12", and an order with neither gives "invoice-".
    const QString id = order.orderNumber && !order.orderNumber->isEmpty()
        ? *order.orderNumber
        : order.uuid.value_or(QString());
    return safeFileName(QStringLiteral("invoice-") + id);
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

QColor accentColor()
{
    return QColor::fromRgbF(0.149f, 0.196f, 0.220f);
}

QColor noteColor()
{
    return QColor(0x45, 0x5A, 0x64); // dark blue-grey
}

QString invoiceTextOf(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// The faces of one document language, each followed by the faces of the other scripts.
class InvoiceFonts {
public:
    explicit InvoiceFonts(const QString& lang)
    {
        QString base = QStringLiteral("Roboto-Regular");
        QString bold = QStringLiteral("Roboto-Bold");
        QString italic = QStringLiteral("Roboto-Italic");
        // Khmer uses one face for regular, bold and italic; Chinese uses a serif face with its own
        // bold. Every other language uses the Roboto set.
        if (lang == QLatin1String("km")) {
            base = bold = italic = QStringLiteral("NotoSansKhmer-Regular");
        } else if (lang == QLatin1String("zh")) {
            base = italic = QStringLiteral("NotoSerifSC-Regular");
            bold = QStringLiteral("NotoSerifSC-Bold");
        }
        m_base = FontProvider::requireFace(base);
        m_bold = FontProvider::requireFace(bold);
        m_italic = FontProvider::requireFace(italic);
        // Every font lists these families after its own, so glyphs its main face lacks can come
        // from the others, such as Chinese text in a Roboto document.
        for (const char* fallback :
            {"NotoSerifSC-Regular", "Roboto-Regular", "NotoSansKhmer-Regular"})
            m_fallbacks << FontProvider::requireFace(QString::fromLatin1(fallback)).family;
    }

    QFont regular(int size) const { return make(m_base, size); }
    QFont bold(int size) const { return make(m_bold, size); }

private:
    QFont make(const FontProvider::Face& face, int size) const
    {
        // The main family comes first. A fallback equal to it is skipped, so no family appears
        // twice.
        QStringList families {face.family};
        for (const QString& family : m_fallbacks)
            if (!families.contains(family))
                families << family;
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(size); // the painter draws in points: one pixel is one point
        font.setWeight(face.weight);
        font.setStyle(face.style);
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }

    FontProvider::Face m_base;
    FontProvider::Face m_bold;
    FontProvider::Face m_italic;
    QStringList m_fallbacks;
};

// How a text may break into lines: a number never breaks; a heading breaks between words only;
// other text breaks between words and, where a word (Khmer, Chinese) is wider than the room,
// anywhere.
enum class Breaks { never, betweenWords, anywhere };

// The width of a text on one line.
double widthOnOneLine(const QString& text, const QFont& font)
{
    // Newlines become line separators so the layout breaks there. Each line then gets a huge width
    // so nothing wraps, and the result is the widest line. For "ab\ncdef" that is the width of
    // "cdef".
    QTextLayout layout(QString(text).replace(u'\n', QChar::LineSeparator), font);
    layout.setTextOption(QTextOption(Qt::AlignLeft));
    double width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return width;
}

// The width of the widest word of a text, the least room it needs to break only between words.
double widestWord(const QString& text, const QFont& font)
{
    double width = 0;
    // Splits on runs of whitespace; an empty or all-blank text gives 0.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        width = std::max(width, widthOnOneLine(word, font));
    return width;
}

// The font made smaller, a whole size at a time (sizes are whole points), until `measure` of
// it fits in `room`; never below 4 points.
QFont shrunkToFit(QFont font, double room, const std::function<double(const QFont&)>& measure)
{
    // Measures again at each size. For example, a 12-point font whose text needs 40 points in a
    // room of 30 drops to 11, then 10, and so on, stopping at the first size that fits or at 4.
    while (font.pixelSize() > 4 && measure(font) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// A text laid out once in a width, painted later.
class Text {
public:
    Text() = default;
    Text(QString text, const QFont& font, double width, Qt::Alignment alignment = Qt::AlignLeft,
        QColor color = Qt::black, Breaks breaks = Breaks::anywhere)
        : m_color(color)
    {
        // Hard newlines become line separators so QTextLayout breaks there rather than drawing a
        // glyph.
        text.replace(u'\n', QChar::LineSeparator);
        QFont used = font;
        // A number or a heading word wider than the room shrinks rather than breaks.
        if (breaks == Breaks::never)
            used
                = shrunkToFit(font, width, [&](const QFont& f) { return widthOnOneLine(text, f); });
        else if (breaks == Breaks::betweenWords)
            used = shrunkToFit(font, width, [&](const QFont& f) { return widestWord(text, f); });
        // The layout is held by a shared pointer, so copying a Text into a paint lambda shares one
        // layout instead of laying the text out again.
        m_layout = std::make_shared<QTextLayout>(text, used);
        QTextOption option(alignment);
        // Never means no wrap, betweenWords means word wrap, and anywhere lets a word wider than
        // the line break inside itself.
        option.setWrapMode(breaks == Breaks::never ? QTextOption::NoWrap
                : breaks == Breaks::betweenWords   ? QTextOption::WordWrap
                                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        for (QTextLine line = m_layout->createLine(); line.isValid();
             line = m_layout->createLine()) {
            // At least 1 point, so a cell whose padding leaves no room still lays out and the text
            // overflows instead of failing.
            line.setLineWidth(std::max(width, 1.0));
            // Lines stack from the top; the Text's height is the sum of its line heights.
            line.setPosition({0, m_height});
            m_height += line.height();
        }
        m_layout->endLayout();
    }

    double height() const { return m_height; }
    // The widest laid-out line, not the given width; the header and payment blocks use it to place
    // a value just after its label. A default Text gives 0.
    double naturalWidth() const
    {
        double width = 0;
        for (int i = 0; m_layout && i < m_layout->lineCount(); ++i)
            width = std::max(width, m_layout->lineAt(i).naturalTextWidth());
        return width;
    }
    void paint(QPainter& painter, QPointF at) const
    {
        // A default-made Text, such as a divider line's, paints nothing.
        if (!m_layout)
            return;
        painter.setPen(m_color);
        m_layout->draw(&painter, at);
    }

private:
    std::shared_ptr<QTextLayout> m_layout;
    QColor m_color = Qt::black;
    double m_height = 0;
};

// Something drawn in the flow of a page at a given top, across the content width.
struct Piece {
    // Gap only adds space in the first pass. A TableRow that moves to a new page brings the last
    // TableHeader with it. Block is placed as it is.
    enum class Kind { Gap, Block, TableHeader, TableRow };
    Kind kind = Kind::Block;
    double height = 0;
    std::function<void(QPainter&, double top)> paint;
};

class InvoiceBuilder {
public:
    // Keeps references to the order and the settings, so the builder must not outlive them. The
    // translation table is loaded for the document language.
    InvoiceBuilder(const PdfPageFormat& format, const Order& order, const Currency* currency,
        const StoreModel* store, const QString& lang, const InvoiceSettings& settings)
        : m_format(format), m_order(order), m_currency(currency), m_store(store),
          m_settings(settings), m_fonts(lang), m_table(AppLocalizations::loadCustomLocale(lang)),
          m_lang(lang)
    { }

    QByteArray build()
    {
        if (m_format.isRoll())
            return buildRoll();
        // A page narrower than A4 (A5) holds the A4 invoice reduced to its width, as the A sizes
        // are made to be: laid out at A4's measures, an order that fits one A4 page fits one
        // page of it, signatures included, and no label or amount is squeezed.
        const double a4Width = pdfUnits::fromMillimetres(210);
        // For example, on A5 (148 mm wide) the scale is 148/210, about 0.705. The layout then gets
        // A4's width, a height of about 298 mm and a margin of about 17 mm, and write() multiplies
        // everything back by the scale. Letter and the matrix format are wider than A4 and are not
        // scaled.
        if (m_format.width < a4Width) {
            m_scale = m_format.width / a4Width;
            m_format.width = a4Width;
            m_format.height /= m_scale;
            m_format.margin /= m_scale;
        }
        return buildPaged();
    }

private:
    // A key missing from the table is shown as the key itself.
    QString translate(const QString& key) const { return m_table.value(key, key); }
    QString translate(const char* key) const { return translate(QString::fromLatin1(key)); }

    double left() const { return m_format.margin; }
    double contentWidth() const { return m_format.width - 2 * m_format.margin; }

    // Writes pages of `height` points with the painter in points.
    template <class Paint> QByteArray write(double height, int pages, Paint paintPage) const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("sarvelinto_pos"));
        writer.setTitle(QStringLiteral("Invoice"));
        // The page size in the PDF is the layout size times m_scale. ExactMatch keeps that size
        // rather than snapping it to a standard paper.
        const QSizeF size(m_format.width * m_scale, height * m_scale);
        writer.setPageLayout(
            QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        QPainter painter(&writer);
        if (!painter.isActive())
            throw std::runtime_error("the PDF writer could not start");
        // Converts points to the writer's device units and applies m_scale, so every paint
        // function draws in layout points.
        const double scale = writer.resolution() / pdfUnits::pointsPerInch * m_scale;
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int page = 0; page < pages; ++page) {
            // The writer already has its first page, so a new page is started only before the
            // second and later ones.
            if (page > 0)
                writer.newPage();
            paintPage(painter, page);
        }
        painter.end();
        return bytes;
    }

    // ---- roll paper: the receipt's picture ------------------------------------------------

    QByteArray buildRoll() const
    {
        // The receipt is laid out by its own code; its picture size decides the page length.
        const Receipt receipt(m_store, &m_order, m_currency, m_lang, 24);
        const QSize picture = receipt.layout().size();
        if (picture.isEmpty())
            throw std::runtime_error("the receipt could not be drawn");
        constexpr int space = 10; // white above and below the receipt
        // The picture takes 90% of the roll width and is centred. For example, a picture 400 wide
        // and 1000 tall gets a scale of 0.9·width/400, and the page is (1000 + 20)·scale points
        // plus both margins, rounded up.
        const double shown = m_format.width * 0.9;
        const double scale = shown / picture.width();
        const double height = (picture.height() + 2 * space) * scale;
        const double pageHeight = std::ceil(height + 2 * m_format.margin);
        return write(pageHeight, 1, [&](QPainter& painter, int) {
            painter.save();
            painter.translate((m_format.width - shown) / 2, m_format.margin);
            painter.scale(scale, scale);
            // White behind the picture and its spacing, from its top edge to 10 points below it.
            painter.fillRect(
                QRectF(0, 0, picture.width(), picture.height() + 2 * space), Qt::white);
            painter.translate(0, space);
            receipt.layout().paint(painter);
            painter.restore();
        });
    }

    // ---- paged invoice --------------------------------------------------------------------

    QByteArray buildPaged()
    {
        const double pageHeight = m_format.height;
        const Piece header = makeHeader();
        // Built with "1/1" only to learn the footer's height, which sets the bottom of the body.
        // The footers actually painted are rebuilt below with their real page numbers.
        const Piece footerShape = makeFooter(1, 1);
        const std::vector<Piece> body = makeBody();

        // First pass: which piece goes on which page, at which height.
        const double bottom = pageHeight - m_format.margin - footerShape.height;
        auto bodyTop
            = [&](int page) { return m_format.margin + header.height + (page > 0 ? 20.0 : 0.0); };
        struct Placed {
            const Piece* piece;
            double top;
        };
        std::vector<std::vector<Placed>> pages(1);
        double y = bodyTop(0);
        const Piece* tableHeader = nullptr;
        for (size_t i = 0; i < body.size(); ++i) {
            const Piece& piece = body[i];
            if (piece.kind == Piece::Kind::TableHeader)
                tableHeader = &piece;
            if (piece.kind == Piece::Kind::Gap) {
                // A gap at the top of a continuation page is dropped: that page has its own.
                if (pages.size() == 1 || y > bodyTop(int(pages.size()) - 1))
                    y += piece.height;
                continue;
            }
            double needed = piece.height;
            // A table header never stands alone at the foot of a page.
            if (piece.kind == Piece::Kind::TableHeader && i + 1 < body.size()
                && body[i + 1].kind == Piece::Kind::TableRow)
                needed += body[i + 1].height;
            const bool pageIsEmpty = pages.back().empty();
            // A new page starts only when this one already holds something, so a piece taller than
            // the room still goes onto an empty page and is cut by the clip when painted.
            if (y + needed > bottom && !pageIsEmpty) {
                pages.emplace_back();
                y = bodyTop(int(pages.size()) - 1);
                // When a row spills, the last header seen is placed first on the new page. For
                // example, a table that breaks after row 30 repeats its column headings above row
                // 31.
                if (piece.kind == Piece::Kind::TableRow && tableHeader) {
                    pages.back().push_back({tableHeader, y});
                    y += tableHeader->height;
                }
            }
            pages.back().push_back({&piece, y});
            y += piece.height;
        }

        // Second pass: paint, now that the page count is known.
        const int count = int(pages.size());
        // The page count is known only now, and each footer shows "page n/count".
        return write(pageHeight, count, [&](QPainter& painter, int page) {
            header.paint(painter, m_format.margin);
            for (const Placed& placed : pages[size_t(page)]) {
                painter.save();
                // A piece taller than a page is cut at the footer rather than drawn over it.
                painter.setClipRect(QRectF(0, 0, m_format.width, bottom));
                placed.piece->paint(painter, placed.top);
                painter.restore();
            }
            const Piece footer = makeFooter(page + 1, count);
            // The footer's bottom sits on the bottom margin.
            footer.paint(painter, pageHeight - m_format.margin - footer.height);
        });
    }

    Piece makeHeader() const
    {
        const double width = contentWidth();
        // The texts are shared with the paint lambda, which keeps them after this function
        // returns.
        auto texts = std::make_shared<std::vector<std::pair<Text, QPointF>>>();
        double y = 0;
        auto add = [&](const Text& text, double x = 0) {
            texts->emplace_back(text, QPointF(x, y));
            y += text.height();
        };
        // A missing or empty store name is shown as "-".
        const QString name = m_store && m_store->name && !m_store->name->isEmpty()
            ? *m_store->name
            : QStringLiteral("-");
        add(Text(name, m_fonts.regular(24), width, Qt::AlignHCenter));
        const QString address = m_store ? invoiceTextOf(m_store->address) : QString();
        if (!address.isEmpty())
            add(Text(address, m_fonts.regular(12), width, Qt::AlignHCenter));

        const QFont base = m_fonts.regular(12);
        // The value starts 10 points after the label's laid-out width, and the row is as tall as
        // the taller of the two.
        auto labelled = [&](const QString& label, const QString& value) {
            const Text labelText(label, base, width);
            const double valueLeft = labelText.naturalWidth() + 10;
            const Text valueText(value, base, std::max(1.0, width - valueLeft));
            texts->emplace_back(labelText, QPointF(0, y));
            texts->emplace_back(valueText, QPointF(valueLeft, y));
            y += std::max(labelText.height(), valueText.height());
        };
        const QString number = m_order.orderNumber && !m_order.orderNumber->isEmpty()
            ? *m_order.orderNumber
            : QStringLiteral("-");
        labelled(QStringLiteral("NO:"), number);
        y += 10;
        // The customer's name, phone and address follow the bill-to heading only when the order
        // has a customer.
        if (m_order.customer) {
            add(Text(translate("bill_to") + u':', m_fonts.bold(18), width));
            add(Text(invoiceTextOf(m_order.customer->name), base, width));
            add(Text(invoiceTextOf(m_order.customer->phone), base, width));
            add(Text(invoiceTextOf(m_order.customer->address), base, width));
        }
        // The date keeps its gap with or without the bill-to block.
        y += 10;
        labelled(translate("date") + u':', orderDate());

        const double left = this->left();
        return {Piece::Kind::Block, y, [texts, left](QPainter& painter, double top) {
                    for (const auto& [text, at] : *texts)
                        text.paint(painter, at + QPointF(left, top));
                }};
    }

    QString orderDate() const
    {
        // A missing or unreadable creation time is shown as the current date and time.
        std::optional<QDateTime> created;
        if (m_order.createdAt)
            created = helpers::parseDateTime(*m_order.createdAt);
        if (!created || !created->isValid())
            created = QDateTime::currentDateTime();
        return helpers::getFormattedDate(created).value_or(QString());
    }

    Piece makeFooter(int page, int count) const
    {
        const Text pageText(
            translate("page") + u' ' + QString::number(page) + u'/' + QString::number(count),
            m_fonts.regular(12), contentWidth(), Qt::AlignRight);
        const QString number = invoiceTextOf(m_order.orderNumber);
        // A non-empty order number that Code 128 can hold is drawn as a 100×20 barcode. Otherwise
        // a 50×50 QR code holds the number, or the uuid when there is no number; when both are
        // empty the square is left blank but its space stays.
        const bool bars = !number.isEmpty() && barcodes::fitsCode128(number);
        const QString qrText = number.isEmpty() ? invoiceTextOf(m_order.uuid) : number;
        const QSizeF codeSize = bars ? QSizeF(100, 20) : QSizeF(50, 50);
        const double height = std::max(codeSize.height(), pageText.height());
        const double left = this->left();
        return {Piece::Kind::Block, height, [=](QPainter& painter, double top) {
                    // The code and the page label share a bottom edge; the code is on the left and
                    // the label is right-aligned.
                    const QRectF code(QPointF(left, top + height - codeSize.height()), codeSize);
                    if (bars)
                        paintBars(painter, code, number);
                    else
                        paintQr(painter, code, qrText);
                    pageText.paint(painter, QPointF(left, top + height - pageText.height()));
                }};
    }

    static void paintBars(QPainter& painter, const QRectF& area, const QString& text)
    {
        const auto modules = barcodes::code128(text);
        if (!modules || modules->empty())
            return;
        // Each module gets an equal share of the area's width. Runs of equal modules are merged
        // into one rectangle, so 1,1,0,1 in 100 points paints black over 0–50 and 75–100.
        const double module = area.width() / double(modules->size());
        for (size_t start = 0; start < modules->size();) {
            size_t end = start;
            while (end < modules->size() && (*modules)[end] == (*modules)[start])
                ++end;
            if ((*modules)[start])
                painter.fillRect(QRectF(area.left() + double(start) * module, area.top(),
                                     double(end - start) * module, area.height()),
                    Qt::black);
            start = end;
        }
    }

    static void paintQr(QPainter& painter, const QRectF& area, const QString& text)
    {
        if (text.isEmpty())
            return;
        const QImage matrix = barcodes::qrCode(text);
        if (matrix.isNull())
            return;
        // Square modules fit the smaller side. For example, a 25-module code in 50 points gets
        // 2-point modules. Colour index 1 is drawn as a black module.
        const double module = std::min(area.width(), area.height()) / matrix.width();
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                if (matrix.pixelIndex(x, y) == 1)
                    painter.fillRect(
                        QRectF(area.left() + x * module, area.top() + y * module, module, module),
                        Qt::black);
    }

    static Piece gap(double height) { return {Piece::Kind::Gap, height, {}}; }

    std::vector<Piece> makeBody() const
    {
        // The gaps go into the first pass. Only the 10-point gap above the table can fall at a
        // page top, where the rule above drops it.
        std::vector<Piece> body;
        body.push_back(gap(10));
        addTable(body);
        body.push_back(gap(20));
        body.push_back(makeTotals());
        body.push_back(gap(20));
        body.push_back(makePayment());
        body.push_back(gap(30));
        body.push_back(makeSignatures());
        return body;
    }

    // ---- item table -----------------------------------------------------------------------

    struct Column {
        double share;
        Qt::Alignment alignment;
    };
    static const std::vector<Column>& columns()
    {
        // Shares of the content width for number, barcode, description, quantity, price and
        // amount; they add up to 1.
        static const std::vector<Column> list {
            {0.07, Qt::AlignLeft},
            {0.19, Qt::AlignLeft},
            {0.34, Qt::AlignLeft},
            {0.12, Qt::AlignHCenter},
            {0.14, Qt::AlignRight},
            {0.14, Qt::AlignRight},
        };
        return list;
    }

    // The text of one cell of the item table.
    QString cellText(size_t row, size_t column) const
    {
        // Indexes the items directly; addTable calls this only for items that are present. The row
        // number is the item's position plus one.
        const auto& item = (*m_order.items)[row];
        switch (column) {
        case 0:
            return QString::number(row + 1);
        case 1:
            return item->product ? invoiceTextOf(item->product->barcode) : QString();
        case 2: {
            QString text = invoiceTextOf(item->name);
            if (item->note && !item->note->isEmpty())
                text += QStringLiteral(" - ") + *item->note;
            return text;
        }
        case 3:
            return item->getFormatedQuantity();
        case 4:
            return item->getFormatedPrice(m_currency);
        default:
            return helpers::getAmountWithCurrency(item->total, m_currency);
        }
    }

    static constexpr double cellPadding = 5;
    static constexpr size_t descriptionColumn = 2;

    // A number, a barcode or a quantity never breaks; a description may break anywhere.
    static Breaks cellBreaks(size_t column)
    {
        // Used only for body cells; the header row always breaks between words.
        return column == descriptionColumn ? Breaks::anywhere : Breaks::never;
    }

    // The columns' widths: their shares of the page, except that a column whose numbers or
    // heading words need more gets that room from the columns with room to spare. When the
    // page cannot hold them all, every column gets its part and the texts shrink to fit.
    std::vector<double> columnWidths(const QStringList& heads, const std::vector<QStringList>& rows,
        const QFont& headFont, const QFont& font) const
    {
        const double width = contentWidth();
        const size_t count = columns().size();
        std::vector<double> need(count);
        std::vector<double> widths(count);
        for (size_t i = 0; i < count; ++i) {
            // Each column needs room for its widest heading word. A column that never breaks also
            // needs its widest cell on one line. Padding on both sides and half a point are then
            // added.
            need[i] = widestWord(heads.value(qsizetype(i)), headFont);
            if (cellBreaks(i) == Breaks::never)
                for (const QStringList& cells : rows)
                    need[i] = std::max(need[i], widthOnOneLine(cells.value(qsizetype(i)), font));
            need[i] += 2 * cellPadding + 0.5;
            widths[i] = columns()[i].share * width;
        }
        double needed = 0;
        for (double n : need)
            needed += n;
        // The needs fill the page, so each column gets the width in proportion to its need, and
        // the Texts shrink their fonts to fit.
        if (needed >= width) {
            for (size_t i = 0; i < count; ++i)
                widths[i] = need[i] * width / needed;
            return widths;
        }
        double missing = 0;
        double spare = 0;
        for (size_t i = 0; i < count; ++i) {
            if (widths[i] < need[i])
                missing += need[i] - widths[i];
            else
                spare += widths[i] - need[i];
        }
        if (missing <= 0)
            return widths;
        // Each short column gets exactly its need, and each column with room gives up a part of
        // its spare in proportion. For example, with a 500-point width and only amount short by 20
        // of 230 spare points, the description (110 spare) gives about 9.6 points. The total width
        // stays 500.
        for (size_t i = 0; i < count; ++i) {
            if (widths[i] < need[i])
                widths[i] = need[i];
            else
                widths[i] -= (widths[i] - need[i]) * missing / spare;
        }
        return widths;
    }

    Piece tableRow(const QStringList& cells,
        const std::shared_ptr<const std::vector<double>>& widths, const QFont& font,
        double minHeight, bool framed) const
    {
        const double width = contentWidth();
        auto texts = std::make_shared<std::vector<std::pair<Text, double>>>();
        double height = minHeight;
        double x = 0;
        for (size_t i = 0; i < columns().size(); ++i) {
            const double cellWidth = (*widths)[i];
            // A cell's text gets the column width less the padding on both sides.
            Text text(cells.value(qsizetype(i)), font, cellWidth - 2 * cellPadding,
                columns()[i].alignment, Qt::black, framed ? cellBreaks(i) : Breaks::betweenWords);
            // The row is as tall as its tallest cell plus padding, or the minimum height given (25
            // for the header). Each cell is centred vertically in it.
            height = std::max(height, text.height() + 2 * cellPadding);
            texts->emplace_back(std::move(text), x + cellPadding);
            x += cellWidth;
        }
        const double left = this->left();
        // An unframed row is the table header; only body rows get borders.
        return {framed ? Piece::Kind::TableRow : Piece::Kind::TableHeader, height,
            [=](QPainter& painter, double top) {
                for (const auto& [text, x] : *texts)
                    text.paint(painter, QPointF(left + x, top + (height - text.height()) / 2));
                if (!framed)
                    return;
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(left, top, width, height));
                double edge = left;
                // Inner lines fall at the running sum of the widths, one fewer than the number of
                // columns.
                for (size_t i = 0; i + 1 < widths->size(); ++i) {
                    edge += (*widths)[i];
                    painter.drawLine(QPointF(edge, top), QPointF(edge, top + height));
                }
            }};
    }

    void addTable(std::vector<Piece>& body) const
    {
        const QStringList heads {translate("n_o"), translate("barcode"), translate("description"),
            translate("quantity"), translate("price"), translate("amount")};
        std::vector<QStringList> rows;
        if (m_order.items) {
            for (size_t row = 0; row < m_order.items->size(); ++row) {
                // Items that are absent get no row.
                if (!(*m_order.items)[row])
                    continue;
                QStringList cells;
                for (size_t column = 0; column < columns().size(); ++column)
                    cells << cellText(row, column);
                rows.push_back(std::move(cells));
            }
        }
        const QFont headFont = m_fonts.bold(10);
        const QFont font = m_fonts.regular(10);
        // One width list is shared by the header and every row, so the columns line up across
        // pages.
        const auto widths = std::make_shared<const std::vector<double>>(
            columnWidths(heads, rows, headFont, font));
        body.push_back(tableRow(heads, widths, headFont, 25, false));
        for (const QStringList& cells : rows)
            body.push_back(tableRow(cells, widths, font, 0, true));
    }

    // ---- totals, payment, signatures ------------------------------------------------------

    Piece makeTotals() const
    {
        const double width = contentWidth();
        struct Entry {
            QString label;
            QString value;
            QFont font;
            bool divider = false;
        };
        std::vector<Entry> entries;
        const QFont small = m_fonts.regular(10);
        // Compared as stored: two absent values are equal, absent and present differ.
        const bool totalDiffers = m_order.total != m_order.subtotal;
        // Subtotal and the divider appear together, only when the total differs from the subtotal.
        if (totalDiffers)
            entries.push_back(
                {translate("subtotal") + u':', m_order.getFormatedSubtotal(m_currency), small});
        if (m_order.getDiscountPrice() > 0) {
            QString label = translate("discount");
            // A percentage discount shows its rate in the label, such as "discount(10%):".
            if (m_order.discountType == QStringLiteral("percentage"))
                label += QStringLiteral("(%1%)").arg(m_order.discountPercentage.value_or(0));
            entries.push_back({label + u':', m_order.getDisplayDiscount(m_currency), small});
        }
        if (m_order.taxAmount.value_or(0.0) > 0)
            entries.push_back({invoiceTextOf(m_order.taxName) + u':',
                m_order.getFormatedTaxAmount(m_currency), small});
        if (totalDiffers)
            entries.push_back({QString(), QString(), small, true});
        entries.push_back(
            {translate("total") + u':', m_order.getFormatedTotal(m_currency), m_fonts.bold(16)});
        if (m_order.receivedAmount.value_or(0.0) > 0)
            entries.push_back({translate("received_amount") + u':',
                m_order.getFormatedReceivedAmount(m_currency), m_fonts.bold(14)});

        // The totals take a third of the width, or more (up to two thirds) where an amount
        // beside the widest word of its label needs it; the note has the rest.
        constexpr double labelGap = 6;
        // For example, with a 510-point width the totals take 170 to 340 points. A label whose
        // widest word is 60 points next to a 120-point amount needs 186, which leaves 324 for the
        // note.
        double needed = width / 3;
        for (const Entry& entry : entries)
            if (!entry.divider)
                needed = std::max(needed,
                    widestWord(entry.label, entry.font) + labelGap
                        + widthOnOneLine(entry.value, entry.font));
        const double totalsWidth = std::min(needed, width * 2 / 3);
        const double noteWidth = width - totalsWidth;
        const bool hasNote = m_order.note && !m_order.note->isEmpty();
        // Without a note, a blank line to write on is printed in black; a real note is printed in
        // the note colour.
        const Text note(hasNote
                ? translate("note") + QStringLiteral(": ") + *m_order.note
                : translate("note") + QStringLiteral(": ___________________________"),
            m_fonts.bold(12), noteWidth - 10, Qt::AlignLeft, hasNote ? noteColor() : Qt::black);

        struct Line {
            Text label;
            Text value;
            double valueLeft = 0;
            bool divider = false;
        };
        auto lines = std::make_shared<std::vector<Line>>();
        for (const Entry& entry : entries) {
            if (entry.divider) {
                lines->push_back({Text(), Text(), 0, true});
                continue;
            }
            // The amount keeps its width (shrinking only when even the widest totals cannot
            // hold it) and gives up the rest of its share where the label's widest word needs
            // it ("Received:" is never broken before its colon); the label has what is left.
            const double amount = widthOnOneLine(entry.value, entry.font);
            const double labelNeeds = widestWord(entry.label, entry.font) + labelGap;
            // The value width is at least the amount's width, at most the totals' width, and
            // otherwise 45% of the totals or whatever the label's widest word leaves, whichever is
            // smaller. With 186 points, an amount of 120 and a label needing 66, the value gets
            // 120 and the label 60. With an amount of 40, the value gets about 83.7.
            const double valueWidth
                = std::min(std::max(amount, std::min(totalsWidth * 0.45, totalsWidth - labelNeeds)),
                    totalsWidth);
            // The label keeps at least 1 point even when the amount takes the whole width.
            const double labelWidth = std::max(1.0, totalsWidth - valueWidth - labelGap);
            lines->push_back({Text(entry.label, entry.font, labelWidth),
                Text(entry.value, entry.font, valueWidth, Qt::AlignRight, Qt::black, Breaks::never),
                totalsWidth - valueWidth});
        }

        constexpr double dividerSpace = 6;
        double totalsHeight = 0;
        for (const Line& line : *lines)
            totalsHeight
                += line.divider ? dividerSpace : std::max(line.label.height(), line.value.height());
        // The note on the left and the totals on the right start at the same top; the piece is as
        // tall as the taller of the two.
        const double height = std::max(note.height(), totalsHeight);
        const double left = this->left();
        return {Piece::Kind::Block, height, [=](QPainter& painter, double top) {
                    note.paint(painter, QPointF(left, top));
                    double y = top;
                    const double x = left + noteWidth;
                    for (const Line& line : *lines) {
                        if (line.divider) {
                            // A 1-point bar centred in the 6 points the divider takes.
                            painter.fillRect(QRectF(x, y + dividerSpace / 2 - 0.5, totalsWidth, 1),
                                accentColor());
                            y += dividerSpace;
                            continue;
                        }
                        line.label.paint(painter, QPointF(x, y));
                        line.value.paint(painter, QPointF(x + line.valueLeft, y));
                        y += std::max(line.label.height(), line.value.height());
                    }
                }};
    }

    Piece makePayment() const
    {
        const double half = contentWidth() / 2;
        auto texts = std::make_shared<std::vector<std::pair<Text, QPointF>>>();
        double leftHeight = 0;
        const QFont small = m_fonts.regular(10);
        // For the configured store, the title and the configured label/value lines are shown.
        // Labels are at most a quarter of the content width, and values start 5 points after the
        // widest label.
        if (m_settings.isSpecial(m_store)) {
            Text title(translate("payment_info"), m_fonts.bold(18), half);
            texts->emplace_back(title, QPointF(0, 0));
            double y = title.height();
            double labelWidth = 0;
            std::vector<std::pair<Text, Text>> lines;
            for (const auto& [label, value] : m_settings.specialPaymentLines) {
                Text labelText(label, small, half / 2);
                labelWidth = std::max(labelWidth, labelText.naturalWidth());
                lines.emplace_back(std::move(labelText), Text());
            }
            const double valueLeft = labelWidth + 5;
            for (size_t i = 0; i < lines.size(); ++i) {
                Text value(m_settings.specialPaymentLines[i].second, small,
                    std::max(1.0, half - valueLeft));
                texts->emplace_back(lines[i].first, QPointF(0, y));
                texts->emplace_back(value, QPointF(valueLeft, y));
                y += std::max(lines[i].first.height(), value.height());
            }
            leftHeight = y;
        } else {
            QStringList lines {translate("payment_info") + QStringLiteral(": ")};
            // A missing store or field gives an empty line.
            lines << (m_store ? invoiceTextOf(m_store->bankName) : QString())
                  << (m_store ? invoiceTextOf(m_store->bankAccountName) : QString())
                  << (m_store ? invoiceTextOf(m_store->bankAccountNumber) : QString());
            for (const QString& line : lines) {
                Text text(line, small, half, Qt::AlignHCenter);
                texts->emplace_back(text, QPointF(0, leftHeight));
                leftHeight += text.height();
            }
        }
        const Text thanks(
            translate("thank_for_support"), m_fonts.regular(16), half, Qt::AlignRight);
        // The thanks always sits 60 points down on the right half; the piece's height covers it
        // even when the left column is shorter.
        texts->emplace_back(thanks, QPointF(half, 60));
        const double height = std::max(leftHeight, 60 + thanks.height());
        const double left = this->left();
        return {Piece::Kind::Block, height, [texts, left](QPainter& painter, double top) {
                    for (const auto& [text, at] : *texts)
                        text.paint(painter, at + QPointF(left, top));
                }};
    }

    Piece makeSignatures() const
    {
        // 30 points are kept clear on each side of the signature line.
        const double inner = contentWidth() - 60;
        const QFont small = m_fonts.regular(10);
        // Right-aligned in the right half of the inner width, so it ends at the inner right edge.
        // The delivered-by text on the left may use everything that consignee's text leaves.
        const Text consignee(translate("consignee"), small, inner / 2, Qt::AlignRight);
        const double consigneeWidth = consignee.naturalWidth();
        const Text delivered(
            translate("delivered_by"), small, std::max(1.0, inner - consigneeWidth));
        const double height = std::max(delivered.height(), consignee.height());
        const double left = this->left() + 30;
        return {Piece::Kind::Block, height, [=](QPainter& painter, double top) {
                    delivered.paint(painter, QPointF(left, top));
                    consignee.paint(painter, QPointF(left + inner / 2, top));
                }};
    }

    // A copy of the format, which build() changes for pages narrower than A4.
    PdfPageFormat m_format;
    // Page points per laid-out point: below 1 where the page is smaller than the layout.
    double m_scale = 1.0;
    const Order& m_order;
    const Currency* m_currency;
    const StoreModel* m_store;
    const InvoiceSettings& m_settings;
    InvoiceFonts m_fonts;
    QHash<QString, QString> m_table;
    QString m_lang;
};

} // namespace

QByteArray buildInvoicePdf(const PdfPageFormat& format, const Order& order,
    const Currency* currency, const StoreModel* store, const QString& lang,
    const InvoiceSettings& settings)
{
    // The !(x > 0) form also rejects NaN sizes. Margins that would leave no content width are
    // refused; drawing can still throw runtime_error.
    if (!(format.width > 0) || !(format.height > 0) || format.margin * 2 >= format.width)
        throw std::invalid_argument("invalid page format");
    InvoiceBuilder builder(format, order, currency, store, lang, settings);
    return builder.build();
}

QCoro::Task<QByteArray> generateInvoice(PdfPageFormat format, Order order,
    std::optional<Currency> currency, std::optional<StoreModel> store, QString lang)
{
    // The arguments are held by value in the coroutine, so the pointers passed here stay valid for
    // the build. There is no await point, so the PDF is built in one step.
    QByteArray bytes = buildInvoicePdf(
        format, order, currency ? &*currency : nullptr, store ? &*store : nullptr, lang);
    co_return bytes;
}
