/*
 * Checks the invoice PDF builder by reading its output back with QPdfDocument through ReadPdf:
 * page count, page size, extracted text and where text sits on the page. Tests cover page formats,
 * the roll layout versus the paged one, pagination with repeated headers, header and table
 * spacing, amounts that must not wrap, totals lines, Khmer and Chinese text, the payment block
 * chosen by InvoiceSettings, and safe invoice file names. InvoiceSettings is process-wide, so
 * TearDown resets it after every test.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>

#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"
#include "presentation/order/printables_fixture.h"
#include "presentation/printing/invoice.h"
#include "support/await.h"

namespace {

// A generated PDF read back as a reader sees it.
class ReadPdf {
public:
    // m_bytes is declared before m_buffer, so the buffer is given the address of bytes that are
    // already constructed.
    explicit ReadPdf(QByteArray bytes) : m_bytes(std::move(bytes)), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }
    int pages() const { return m_document.pageCount(); }
    QSizeF size(int page = 0) const { return m_document.pagePointSize(page); }
    QString text(int page) { return m_document.getAllText(page).text(); }
    QString text()
    {
        QString all;
        for (int page = 0; page < pages(); ++page)
            all += text(page) + u'\n';
        return all;
    }
    // Where the first occurrence of a text stands on a page, in points from the top left.
    QRectF where(int page, const QString& needle)
    {
        // The offset of the match in the extracted text is used as a selection index. An empty
        // rectangle, with top 0, means the text was not found.
        const qsizetype at = text(page).indexOf(needle);
        if (at < 0)
            return {};
        return m_document.getSelectionAtIndex(page, int(at), int(needle.size()))
            .boundingRectangle();
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
};

PdfPageFormat format(const char* name)
{
    // Expects a known format name; the optional is dereferenced unchecked.
    return *PdfPageFormat::byName(QString::fromLatin1(name));
}

Order orderOfLines(int lines)
{
    Json order = test::paidOrderJson();
    Json items = Json::array();
    // Each line costs 1 at quantity 1, so only the number of lines varies.
    for (int i = 1; i <= lines; ++i)
        items.push_back(Json {{"name", "Line " + std::to_string(i)}, {"price", 1.0},
            {"quantity", 1.0}, {"total", 1.0}});
    order["items"] = items;
    return Order::fromJson(order);
}

class InvoicePdfTest : public ::testing::Test {
protected:
    // Resets the process-wide settings so a special configuration cannot leak into the next test.
    void TearDown() override { InvoiceSettings::setCurrent({}); }

    ReadPdf build(const Order& order, const PdfPageFormat& page = format("A4"),
        const QString& lang = QStringLiteral("en"), const StoreModel* store = nullptr)
    {
        QByteArray bytes = buildInvoicePdf(page, order, &dollar, store ? store : &shop, lang);
        // QBuffer and QPdfDocument cannot be copied, so this return relies on guaranteed copy
        // elision of the prvalue.
        return ReadPdf(bytes);
    }

    Currency dollar = test::dollar();
    StoreModel shop = test::demoStore();
    Order paid = Order::fromJson(test::paidOrderJson());
};

TEST_F(InvoicePdfTest, EachFormatHasItsPageSizeAndRollsAreOnePage)
{
    struct Case {
        const char* name;
        double width;
        double height; // 0: a roll, as tall as its content
    };
    // The order matches PdfPageFormat::all(). Sizes are millimetres times 72/25.4: for example,
    // 80mm gives 80 × 72 / 25.4 = 226.77 points, and A4's 210 mm gives 595.28.
    const Case cases[] = {
        {"Matrix 9.5\"x11\"", 683.15, 793.70},
        {"Letter", 612, 792},
        {"A4", 595.28, 841.89},
        {"A5", 419.53, 595.28},
        {"80mm", 226.77, 0},
        {"72mm", 204.09, 0},
        {"58mm", 164.41, 0},
    };
    ASSERT_EQ(PdfPageFormat::all().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& expected = cases[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(PdfPageFormat::all()[i].name, QString::fromUtf8(expected.name));
        ReadPdf pdf = build(paid, format(expected.name));
        // The writer stores whole points.
        EXPECT_NEAR(pdf.size().width(), expected.width, 0.5);
        if (expected.height > 0) {
            EXPECT_NEAR(pdf.size().height(), expected.height, 0.5);
        } else {
            EXPECT_EQ(pdf.pages(), 1);
            // A roll is as tall as its content, so its height is only bounded: taller than it is
            // wide and under 5000 points.
            EXPECT_GT(pdf.size().height(), pdf.size().width());
            EXPECT_LT(pdf.size().height(), 5000);
            // The receipt's own texts, drawn into the page.
            EXPECT_TRUE(pdf.text().contains(QStringLiteral("Corner Cafe")));
        }
    }
}

TEST_F(InvoicePdfTest, EightyMillimetresIsTheLastRollWidth)
{
    PdfPageFormat eighty = format("80mm");
    EXPECT_TRUE(eighty.isRoll());
    // Turning a roll to landscape leaves it unchanged.
    EXPECT_EQ(eighty.landscape(), eighty);
    PdfPageFormat wider = eighty;
    // Just 0.01 points wider than 80mm is no longer a roll; with a fixed height it gets the paged
    // layout and its page footer.
    wider.width += 0.01;
    wider.height = 600;
    EXPECT_FALSE(wider.isRoll());
    // The wider page is the paged invoice, with its table and footer.
    EXPECT_TRUE(build(paid, wider).text().contains(QStringLiteral("Page 1/")));
    EXPECT_FALSE(build(paid, eighty).text().contains(QStringLiteral("Page 1/")));

    const PdfPageFormat a4 = format("A4");
    // Landscape swaps width and height.
    EXPECT_EQ(a4.landscape().width, a4.height);
    ReadPdf turned = build(paid, a4.landscape());
    EXPECT_GT(turned.size().width(), turned.size().height());
}

TEST_F(InvoicePdfTest, LongTableRepeatsItsHeaderAndNumbersThePages)
{
    // Too long for one A4 page, short enough for two.
    ReadPdf pdf = build(orderOfLines(28));
    ASSERT_EQ(pdf.pages(), 2);
    const QString first = pdf.text(0);
    const QString second = pdf.text(1);
    // The column headers and the order number repeat on both pages.
    for (const QString& page : {first, second}) {
        EXPECT_TRUE(page.contains(QStringLiteral("Barcode"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Amount")));
        EXPECT_TRUE(page.contains(QStringLiteral("NO:")));
        EXPECT_TRUE(page.contains(QStringLiteral("ORD-0042")));
    }
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1/2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2/2")));
    EXPECT_TRUE(first.contains(QStringLiteral("Line 1")));
    EXPECT_TRUE(second.contains(QStringLiteral("Line 28")));
    EXPECT_FALSE(first.contains(QStringLiteral("Line 28")));
    // The signatures close the document, on its last page.
    EXPECT_TRUE(second.contains(QStringLiteral("Consignee")));
    EXPECT_FALSE(first.contains(QStringLiteral("Consignee")));
}

// A short order is one page in every paged format, its signatures included, and no label of
// the totals is broken.
TEST_F(InvoicePdfTest, AThreeLineOrderIsOnePageWithItsTotalsLabelsWhole)
{
    for (const PdfPageFormat& page : PdfPageFormat::all()) {
        // Rolls are skipped because they are always one page.
        if (page.isRoll())
            continue;
        for (const QString& lang :
            {QStringLiteral("en"), QStringLiteral("km"), QStringLiteral("zh")}) {
            SCOPED_TRACE((page.name + u' ' + lang).toStdString());
            ReadPdf pdf = build(orderOfLines(3), page, lang);
            EXPECT_EQ(pdf.pages(), 1);
            // Other languages are checked for page count only.
            if (lang != QStringLiteral("en"))
                continue;
            const QString text = pdf.text();
            EXPECT_TRUE(text.contains(QStringLiteral("Received:"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Consignee")));
            EXPECT_TRUE(text.contains(QStringLiteral("Line 3")));
        }
    }
}

TEST_F(InvoicePdfTest, HeaderShowsNumberBillToOnlyWithACustomerAndTheDate)
{
    const QString text = build(paid).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Corner Cafe")));
    EXPECT_TRUE(text.contains(QStringLiteral("St. 51, Phnom Penh")));
    EXPECT_TRUE(text.contains(QStringLiteral("NO:")));
    EXPECT_TRUE(text.contains(QStringLiteral("ORD-0042")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bill To:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Dara")));
    EXPECT_TRUE(text.contains(QStringLiteral("2024-03-05")));

    Order anonymous = paid;
    anonymous.customer.reset();
    anonymous.orderNumber.reset();
    const QString plain = build(anonymous).text();
    EXPECT_FALSE(plain.contains(QStringLiteral("Bill To")));
    // A missing order number prints as a dash.
    EXPECT_TRUE(plain.contains(QStringLiteral("NO: -"))) << plain.toStdString();

    StoreModel unnamed;
    // A default-constructed store still gets the payment block.
    EXPECT_TRUE(build(paid, format("A5"), QStringLiteral("en"), &unnamed)
                    .text()
                    .contains(QStringLiteral("Payment Info")));
}

// The header keeps both of its 10-point gaps without a customer, and the first page has its
// 10 points above the item table while a continuation page has its 20 under the header.
TEST_F(InvoicePdfTest, HeaderAndTableGapsHoldWithAndWithoutACustomer)
{
    Order full = paid;
    full.customer->phone = QStringLiteral("012 999 000");
    full.customer->address = QStringLiteral("Street 7");
    ReadPdf withCustomer = build(full);
    // The line height is measured between two consecutive customer lines.
    const double lineHeight = withCustomer.where(0, QStringLiteral("012 999 000")).top()
        - withCustomer.where(0, QStringLiteral("Dara")).top();
    ASSERT_GT(lineHeight, 10);

    Order anonymous = orderOfLines(28);
    anonymous.customer.reset();
    ReadPdf plain = build(anonymous);
    ASSERT_EQ(plain.pages(), 2);
    const double numberTop = plain.where(0, QStringLiteral("NO:")).top();
    const double dateTop = plain.where(0, QStringLiteral("Date:")).top();
    // Without a customer, the distance from the number to the date is one line plus both 10-point
    // gaps.
    EXPECT_NEAR(dateTop - numberTop, lineHeight + 20, 0.6);

    const double firstTable = plain.where(0, QStringLiteral("Barcode")).top();
    const double secondTable = plain.where(1, QStringLiteral("Barcode")).top();
    EXPECT_NEAR(plain.where(1, QStringLiteral("Date:")).top(), dateTop, 0.1);
    // The header sits at the same height on both pages, and the continuation table is 10 points
    // lower: 20 points under the header there against 10 points on the first page.
    EXPECT_NEAR(secondTable - firstTable, 10, 0.6);
}

// A seven-digit amount stays on one line in every page format: the column or the totals get
// the room. Headings break between words only.
TEST_F(InvoicePdfTest, ANumberNeverBreaksInAnyFormatNorAHeadingWithinAWord)
{
    Json big = test::paidOrderJson();
    // One item at 1001338.37, with the totals equal to it and no discount or tax, so every amount
    // reads $1,001,338.37.
    big["items"] = Json::array({Json {{"name", "Espresso machine"}, {"price", 1001338.37},
        {"quantity", 1.0}, {"total", 1001338.37}}});
    big["subtotal"] = 1001338.37;
    big["discount"] = 0.0;
    big["discount_percentage"] = 0;
    big["tax_amount"] = 0.0;
    big["total"] = 1001338.37;
    big["received_amount"] = 1001338.37;
    const Order order = Order::fromJson(big);
    for (const PdfPageFormat& page : PdfPageFormat::all()) {
        for (const QString& lang : {QStringLiteral("en"), QStringLiteral("km")}) {
            SCOPED_TRACE((page.name + u' ' + lang).toStdString());
            const QString text = build(order, page, lang).text();
            // A wrapped amount would be split in the extracted text and fail this search.
            EXPECT_TRUE(text.contains(QStringLiteral("$1,001,338.37"))) << text.toStdString();
        }
        if (page.isRoll())
            continue;
        const QString english = build(order, page).text();
        for (const char* heading : {"Barcode", "Description", "Quantity", "Price", "Amount"})
            EXPECT_TRUE(english.contains(QString::fromLatin1(heading)))
                << page.name.toStdString() << ": " << heading << "\n"
                << english.toStdString();
    }
}

TEST_F(InvoicePdfTest, NoteLineAndTotalsFollowTheOrder)
{
    const QString full = build(paid).text();
    // With no note, an underscore line is printed in its place.
    EXPECT_TRUE(full.contains(QStringLiteral("Note: ___________________________")));
    EXPECT_TRUE(full.contains(QStringLiteral("Subtotal:")));
    EXPECT_TRUE(full.contains(QStringLiteral("Discount(10%):")));
    EXPECT_TRUE(full.contains(QStringLiteral("VAT:")));
    EXPECT_TRUE(full.contains(QStringLiteral("$42.5")));
    EXPECT_TRUE(full.contains(QStringLiteral("Received:")));
    EXPECT_TRUE(full.contains(QStringLiteral("less sugar")));

    Order plain = paid;
    plain.note = QStringLiteral("Deliver after 5pm");
    // A flat discount drops the percentage from the label. Missing tax and received amounts drop
    // their lines.
    plain.discountType = QStringLiteral("flat");
    plain.discount = 2.0;
    plain.taxAmount.reset();
    plain.receivedAmount.reset();
    const QString flat = build(plain).text();
    EXPECT_TRUE(flat.contains(QStringLiteral("Note: Deliver after 5pm")));
    EXPECT_FALSE(flat.contains(QStringLiteral("_____")));
    EXPECT_TRUE(flat.contains(QStringLiteral("Discount:")));
    EXPECT_FALSE(flat.contains(QStringLiteral("%)")));
    EXPECT_FALSE(flat.contains(QStringLiteral("VAT")));
    EXPECT_FALSE(flat.contains(QStringLiteral("Received")));

    Order even = paid;
    // With no discount or tax and a total equal to the subtotal, the subtotal line is left out.
    even.total = even.subtotal;
    even.discount = 0.0;
    even.discountPercentage = 0;
    even.taxAmount = 0.0;
    EXPECT_FALSE(build(even).text().contains(QStringLiteral("Subtotal")));
}

TEST_F(InvoicePdfTest, KhmerAndChineseTextCanBeExtracted)
{
    // The writer maps each glyph back to the first character the face draws with it, so
    // glyphs made by shaping (Khmer subscripts) and ideographs that share a glyph with a
    // radical do not read back; these words have neither.
    const QString khmer = build(paid, format("A4"), QStringLiteral("km")).text();
    EXPECT_TRUE(khmer.contains(QString::fromUtf8("ទំព័រ 1/1"))) << khmer.toStdString();
    const QString chinese = build(paid, format("A4"), QStringLiteral("zh")).text();
    EXPECT_TRUE(chinese.contains(QString::fromUtf8("账单寄往"))) << chinese.toStdString();
    EXPECT_TRUE(chinese.contains(QString::fromUtf8("条形码")));
    // A Chinese product name in an English invoice still prints as text.
    Order mixed = paid;
    (*mixed.items)[0]->name = QString::fromUtf8("热拿铁");
    EXPECT_TRUE(build(mixed).text().contains(QString::fromUtf8("热拿铁")));
}

TEST_F(InvoicePdfTest, PaymentBlockIsTheBankOrTheConfiguredLines)
{
    // This id matches specialInvoiceStoreId below, which decides whether the bank details or the
    // configured lines are printed.
    shop.id = 7;
    shop.bankName = QStringLiteral("River Bank");
    shop.bankAccountNumber = QStringLiteral("000 111 222");
    const QString bank = build(paid).text();
    EXPECT_TRUE(bank.contains(QStringLiteral("River Bank")));
    EXPECT_TRUE(bank.contains(QStringLiteral("000 111 222")));

    InvoiceSettings settings;
    settings.specialInvoiceStoreId = 7;
    settings.specialPaymentLines
        = InvoiceSettings::parseLines(QStringLiteral("Bank|Lotus Bank; Account|123-456"));
    ASSERT_EQ(settings.specialPaymentLines.size(), 2u);
    EXPECT_EQ(settings.specialPaymentLines[1].second, QStringLiteral("123-456"));
    // With settings for store 7, the configured lines replace the store's bank details.
    InvoiceSettings::setCurrent(settings);
    const QString special = build(paid).text();
    EXPECT_TRUE(special.contains(QStringLiteral("Lotus Bank")));
    EXPECT_TRUE(special.contains(QStringLiteral("123-456")));
    EXPECT_FALSE(special.contains(QStringLiteral("River Bank")));

    // Nothing is special unless configured.
    EXPECT_FALSE(InvoiceSettings::fromBuild().specialInvoiceStoreId.has_value());
    EXPECT_TRUE(InvoiceSettings::fromBuild().specialPaymentLines.empty());
}

TEST_F(InvoicePdfTest, AMissingLanguageTableFailsWithoutADocument)
{
    const PdfPageFormat a4 = format("A4");
    // The unknown language "xx" makes the awaited generation throw instead of yielding bytes;
    // English yields a document starting with %PDF.
    EXPECT_THROW(
        test::await(generateInvoice(a4, paid, dollar, shop, QStringLiteral("xx"))), std::exception);
    const QByteArray bytes
        = test::await(generateInvoice(a4, paid, dollar, shop, QStringLiteral("en")));
    EXPECT_TRUE(bytes.startsWith("%PDF"));
}

TEST_F(InvoicePdfTest, FileNamesStayBareNamesInTheirFolder)
{
    struct Case {
        const char* number;
        const char* expected;
    };
    const Case cases[] = {
        {"123", "invoice-123"},
        {"ORD/2024/7", "invoice-ORD_2024_7"},
        {"../../etc/passwd", "invoice-.._.._etc_passwd"},
        {"a\\b:c*d", "invoice-a_b_c_d"},
    };
    for (const Case& c : cases) {
        Order order;
        order.orderNumber = QString::fromUtf8(c.number);
        const QString name = invoiceFileName(order);
        EXPECT_EQ(name, QString::fromUtf8(c.expected));
        // Joined to a folder, the name's path is still that folder.
        EXPECT_EQ(QFileInfo(QStringLiteral("/docs/") + name).path(), QStringLiteral("/docs"));
    }
    Order unnumbered;
    unnumbered.uuid = QStringLiteral("3f2c8d4e-1b7a");
    // Without an order number, the uuid names the file.
    EXPECT_EQ(invoiceFileName(unnumbered), QStringLiteral("invoice-3f2c8d4e-1b7a"));
    // A bare ".." becomes "document", and a leading dot is dropped.
    EXPECT_EQ(safeFileName(QStringLiteral("..")), QStringLiteral("document"));
    EXPECT_EQ(safeFileName(QStringLiteral(".hidden")), QStringLiteral("hidden"));
}

} // namespace
