/*
 * Checks the till's printable documents: receipts, kitchen tickets and product labels are built
 * from order JSON as ordered lists of blocks, each with an id, texts, a font and sometimes a code
 * box. The tests compare those lists, render the layouts and read the painted barcode or QR code
 * back. Shared helpers build a receipt with a fixed demo store and dollar currency, patching
 * chosen fields of a paid order. The print-request builders are checked for how a kitchen order
 * splits by printer and how many label copies a count field gives, and the receipt dialog for
 * fitting or scrolling inside its window.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "core/printing/barcodes.h"
#include "core/theme/font_provider.h"
#include "fake_printer/barcode_reader.h"
#include "fake_printer/raster_decoder.h"
#include "presentation/order/printables_fixture.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "presentation/printing/order_task.h"
#include "presentation/printing/print_requests.h"
#include "presentation/printing/product_label.h"
#include "presentation/printing/receipt.h"

namespace {

using test::blockOf;
using test::idsOf;
using test::textsOf;

// Language code given to every printable unless a test checks another one.
const QString english = QStringLiteral("en");

// Builds a receipt with the demo store and the dollar currency, each built once on first call and
// shared by every receipt in this file; size is the base pixel size that the fonts and code boxes
// follow (24 by default, 14 also tested).
std::unique_ptr<Receipt> receiptOf(const Json& j, const QString& lang = english, int size = 24)
{
    static const StoreModel store = test::demoStore();
    static const Currency currency = test::dollar();
    const Order order = Order::fromJson(j);
    // The receipt is handed pointers to the store, order and currency, along with the language and
    // base size.
    return std::make_unique<Receipt>(&store, &order, &currency, lang, size);
}

// The receipt of the paid order with some of its fields replaced.
std::unique_ptr<Receipt> paidReceiptWith(const Json& changes, const QString& lang = english)
{
    Json j = test::paidOrderJson();
    // Each top-level key replaces the whole value, so nested objects such as customer are swapped
    // rather than merged, and a null value turns the field into null.
    for (const auto& [key, value] : changes.items())
        j[key] = value;
    return receiptOf(j, lang);
}

TEST(ReceiptTest, PaidOrderShowsEveryBlockInOrder)
{
    const auto receipt = receiptOf(test::paidOrderJson());
    const auto& blocks = receipt->blocks();

    // The ids fix the print order; item and payment appear once per row, so two items and two
    // payment methods give two of each.
    EXPECT_EQ(idsOf(blocks),
        QString::fromLatin1("store_name contact customer employee rule column_heads item item rule "
                            "subtotal discount tax total payment payment change thanks date gap "
                            "order_barcode")
            .split(QLatin1Char(' ')));
    const std::vector<QStringList> items {
        {QStringLiteral("1. Latte - less sugar"), QStringLiteral("2 x $2.5"), QStringLiteral("$5")},
        {QStringLiteral("2. Bagel"), QStringLiteral("1 x $40"), QStringLiteral("$40")}};
    EXPECT_EQ(textsOf(blocks, "item"), items);
    EXPECT_EQ(blockOf(blocks, "store_name")->texts.front(), QStringLiteral("Corner Cafe"));
    EXPECT_EQ(blockOf(blocks, "contact")->texts.front(),
        QStringLiteral("012 345 678 \n St. 51, Phnom Penh"));
    // Worked totals from these rows: subtotal 5 + 40 = 45, a 10% discount of 4.5, and tax 2 give a
    // total of 45 − 4.5 + 2 = 42.5; the payments 40 + 10 = 50 less 42.5 leave change of 7.5.
    const std::vector<std::pair<const char*, QStringList>> rows {
        {"customer", {QStringLiteral("Customer"), QStringLiteral("Dara")}},
        {"employee", {QStringLiteral("Employee"), QStringLiteral("Sokha")}},
        {"column_heads",
            {QStringLiteral("Description"), QStringLiteral("Qty"), QStringLiteral("Total")}},
        {"subtotal", {QStringLiteral("Subtotal"), QStringLiteral("$45")}},
        {"discount", {QStringLiteral("Discount(10%)"), QStringLiteral("$4.5")}},
        {"tax", {QStringLiteral("VAT(10%)"), QStringLiteral("$2")}},
        {"total", {QStringLiteral("Total"), QStringLiteral("$42.5")}},
        {"change", {QStringLiteral("Change"), QStringLiteral("$7.5")}},
        {"thanks", {QStringLiteral("Thank you for coming!")}},
        {"date", {QStringLiteral("05/03/2024 14:07:09")}},
        {"order_barcode", {QStringLiteral("ORD-0042")}},
    };
    for (const auto& [id, texts] : rows)
        EXPECT_EQ(blockOf(blocks, id)->texts, texts) << id;
    // Cash first (its first payment came first), its two payments summed.
    const std::vector<QStringList> payments {
        {QStringLiteral("Received / Cash"), QStringLiteral("$40")},
        {QStringLiteral("Received / ABA"), QStringLiteral("$10")}};
    EXPECT_EQ(textsOf(blocks, "payment"), payments);
}

TEST(ReceiptTest, ConditionalBlocks)
{
    struct Case {
        const char* name;
        const char* changes;
        QStringList present;
        QStringList absent;
    };
    // Splits a space-separated id list; SkipEmptyParts turns an empty string into an empty list.
    const auto list = [](const char* ids) {
        return QString::fromLatin1(ids).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    // Each case patches the paid order and lists ids that must and must not appear; ids in neither
    // list are not checked. A received amount of 42.5 equals the total, so there is no change row.
    const Case cases[] = {
        {"no discount or tax, total equals subtotal",
            R"({"discount_type": null, "discount_percentage": null, "discount": 0.0,
                "tax_amount": 0.0, "total": 45.0, "received_amount": 45.0})",
            list("total payment"), list("subtotal discount tax change")},
        {"received equals total", R"({"received_amount": 42.5})", list("total"), list("change")},
        {"no payments", R"({"payments": null})", list("total change"), list("payment")},
        {"pending order", R"({"status": "P"})", list("date gap"),
            list("thanks order_barcode order_qr")},
        {"offline order without number", R"({"order_number": null})", list("thanks order_qr"),
            list("order_barcode")},
        {"waiting number and note shown", R"({"waiting_number": 7, "note": "to go",
            "show_note_in_receipt": true})",
            list("waiting_number note"), {}},
        {"note not to be shown", R"({"waiting_number": null, "note": "to go",
            "show_note_in_receipt": false})",
            {}, list("waiting_number note")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList ids
            = idsOf(paidReceiptWith(json::parse(std::string_view(c.changes)))->blocks());
        for (const QString& id : c.present)
            EXPECT_TRUE(ids.contains(id)) << id.toStdString();
        for (const QString& id : c.absent)
            EXPECT_FALSE(ids.contains(id)) << id.toStdString();
    }
}

TEST(ReceiptTest, RowTextsOfTheConditionalRows)
{
    const auto flat
        = paidReceiptWith(json::parse(std::string_view(R"({"discount_type": "flat"})")));
    // A flat discount drops the percentage from the label, unlike "Discount(10%)" in the paid
    // order.
    EXPECT_EQ(blockOf(flat->blocks(), "discount")->texts.front(), QStringLiteral("Discount"));

    const auto waiting = paidReceiptWith(json::parse(std::string_view(
        R"({"waiting_number": 7, "note": "to go", "show_note_in_receipt": true})")));
    const PrintBlock* number = blockOf(waiting->blocks(), "waiting_number");
    EXPECT_EQ(number->texts.front(), QStringLiteral("7"));
    // The waiting number is drawn bold at 72 px for base 24, three times the base.
    EXPECT_EQ(number->font.pixelSize(), 72);
    EXPECT_TRUE(number->font.bold());
    EXPECT_EQ(blockOf(waiting->blocks(), "note")->texts.front(), QStringLiteral("Note: to go"));

    const auto offline
        = paidReceiptWith(json::parse(std::string_view(R"({"order_number": null})")));
    // With no order number, the QR block carries the order's uuid taken from the paid order JSON.
    EXPECT_EQ(blockOf(offline->blocks(), "order_qr")->texts.front(),
        QStringLiteral("3f2c8d4e-1b7a-4c55-9e0f-2a6b8c9d0e11"));
}

TEST(ReceiptTest, WalkInCustomerAndMissingStoreOrUser)
{
    // A missing customer and a customer with a null name both fall back to the walk-in label.
    for (const char* customer : {R"({"customer": null})", R"({"customer": {"name": null}})"}) {
        const auto receipt = paidReceiptWith(json::parse(std::string_view(customer)));
        EXPECT_EQ(blockOf(receipt->blocks(), "customer")->texts.back(),
            QStringLiteral("Walk-in customer"));
    }
    const Order order = Order::fromJson(json::parse(std::string_view(R"({"status": "P"})")));
    // With a null store and currency at base 14, the receipt still builds its blocks: store fields
    // are empty, and the total is "0" with no currency sign.
    const Receipt bare(nullptr, &order, nullptr, english, 14);
    EXPECT_EQ(blockOf(bare.blocks(), "store_name")->texts.front(), QString());
    // The contact text joins phone and address with " \n ", so when both are empty only the
    // separator is left.
    EXPECT_EQ(blockOf(bare.blocks(), "contact")->texts.front(), QStringLiteral(" \n "));
    EXPECT_EQ(blockOf(bare.blocks(), "employee")->texts.back(), QString());
    EXPECT_EQ(blockOf(bare.blocks(), "total")->texts.back(), QStringLiteral("0"));
}

TEST(ReceiptTest, EmptyOrderAndNoOrder)
{
    const auto empty = receiptOf(json::parse(std::string_view(R"({"status": "P", "items": []})")));
    const QStringList ids = idsOf(empty->blocks());
    // With no items, the column heads sit directly between two rules; ASSERT_GT ensures heads − 1
    // is a valid index.
    const qsizetype heads = ids.indexOf(QStringLiteral("column_heads"));
    ASSERT_GT(heads, 0);
    EXPECT_EQ(ids[heads - 1], QStringLiteral("rule"));
    EXPECT_EQ(ids[heads + 1], QStringLiteral("rule"));

    // With no order there is nothing to lay out: no blocks, an empty size and a null rendered
    // image.
    const Receipt none(nullptr, nullptr, nullptr, english, 24);
    EXPECT_TRUE(none.blocks().empty());
    EXPECT_TRUE(none.size().isEmpty());
    EXPECT_TRUE(renderLayout(none).isNull());
}

TEST(ReceiptTest, UnknownLanguageShowsTheKeys)
{
    // "xx" has no translations, so labels fall back to their keys, including the key inside the
    // combined payment label.
    const auto receipt = receiptOf(test::paidOrderJson(), QStringLiteral("xx"));
    EXPECT_EQ(blockOf(receipt->blocks(), "customer")->texts.front(), QStringLiteral("customer"));
    EXPECT_EQ(
        blockOf(receipt->blocks(), "thanks")->texts.front(), QStringLiteral("thanks_for_coming"));
    EXPECT_EQ(textsOf(receipt->blocks(), "payment").front().front(),
        QStringLiteral("received_amount / Cash"));
}

TEST(ReceiptTest, FontsAndSizesFollowTheBaseSizeAndLanguage)
{
    struct Case {
        int base;
        int storeName;
        int total;
        QSize barcode;
        QSize qr;
    };
    // At base 24 and base 14 the expected store name is about 1.8 × base (43, 25), the total is
    // 1.5 × base (36, 21), the barcode box is 16 × 4 bases and the QR box is 10 × 10 bases.
    for (const Case& c :
        {Case {24, 43, 36, {384, 96}, {240, 240}}, Case {14, 25, 21, {224, 56}, {140, 140}}}) {
        SCOPED_TRACE(c.base);
        const auto receipt = receiptOf(test::paidOrderJson(), english, c.base);
        const auto& blocks = receipt->blocks();
        EXPECT_EQ(blockOf(blocks, "store_name")->font.pixelSize(), c.storeName);
        EXPECT_TRUE(blockOf(blocks, "store_name")->font.bold());
        EXPECT_EQ(blockOf(blocks, "total")->font.pixelSize(), c.total);
        EXPECT_EQ(blockOf(blocks, "customer")->font.pixelSize(), c.base);
        EXPECT_EQ(blockOf(blocks, "order_barcode")->box, c.barcode);
        // The QR block only exists when the order number is null, so a second receipt is built to
        // measure it.
        Json j = test::paidOrderJson();
        j["order_number"] = nullptr;
        const auto offline = receiptOf(j, english, c.base);
        EXPECT_EQ(blockOf(offline->blocks(), "order_qr")->box, c.qr);
    }

    // Khmer text is set in the Battambang face and Chinese in the Akshar face, while the date and
    // the barcode text keep the Latin face in both languages.
    const QString khmerFace = FontProvider::family(QStringLiteral("Battambang"));
    const QString latinFace = FontProvider::family(QStringLiteral("Akshar"));
    EXPECT_NE(khmerFace, latinFace);
    const auto khmer = receiptOf(test::paidOrderJson(), QStringLiteral("km"));
    const auto chinese = receiptOf(test::paidOrderJson(), QStringLiteral("zh"));
    EXPECT_EQ(blockOf(khmer->blocks(), "customer")->font.family(), khmerFace);
    EXPECT_EQ(blockOf(chinese->blocks(), "customer")->font.family(), latinFace);
    for (const auto* receipt : {khmer.get(), chinese.get()}) {
        EXPECT_EQ(blockOf(receipt->blocks(), "date")->font.family(), latinFace);
        EXPECT_EQ(blockOf(receipt->blocks(), "order_barcode")->font.family(), latinFace);
    }
}

TEST(ReceiptTest, PaintedCodeReadsBackAsTheOrder)
{
    struct Case {
        const char* name;
        Json orderNumber;
        test::ReadCode::Format format;
        QString text;
    };
    // Each case is rendered at bases 24 and 14 and the painted image is decoded; the format shows
    // which code the receipt chose.
    const Case cases[] = {
        {"order number", "ORD-0042", test::ReadCode::Format::code128, QStringLiteral("ORD-0042")},
        {"offline order: the uuid", nullptr, test::ReadCode::Format::qrCode,
            QStringLiteral("3f2c8d4e-1b7a-4c55-9e0f-2a6b8c9d0e11")},
        // Outside Code 128: the receipt falls back to a QR code of the number.
        {"number outside Code 128", "N\u00BA 42-\u17E1", test::ReadCode::Format::qrCode,
            QStringLiteral("N\u00BA 42-\u17E1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json j = test::paidOrderJson();
        j["order_number"] = c.orderNumber;
        for (const int size : {24, 14}) {
            const auto receipt = receiptOf(j, english, size);
            // readCode returns empty when nothing decodes, and the ASSERT stops the test before
            // code is dereferenced.
            const auto code = test::readCode(renderLayout(*receipt));
            ASSERT_TRUE(code) << size;
            EXPECT_EQ(code->format, c.format);
            EXPECT_EQ(code->text, c.text);
        }
    }
}

TEST(ReceiptTest, KhmerAndChineseReceiptsHaveEveryGlyph)
{
    Json j = test::paidOrderJson();
    // Non-Latin customer and item names make the fonts of every language cover this text too.
    j["customer"]["name"] = "\u179F\u17BB\u1781\u17B6";
    j["items"][0]["name"]
        = "\u1780\u17B6\u17A0\u17D2\u179C\u17C1\u1791\u17B9\u1780\u178A\u17C4\u17C7\u1782\u17C4";
    j["items"][1]["name"] = "\u5496\u5561 \u70ED\u996E";
    for (const char* lang : {"km", "zh", "en"}) {
        SCOPED_TRACE(lang);
        const auto receipt = receiptOf(j, QString::fromLatin1(lang));
        // missingGlyphs counts characters the chosen fonts cannot draw; zero is expected for all
        // three languages.
        EXPECT_EQ(receipt->layout().missingGlyphs(), 0);
    }
    // Confirms Khmer has a real translation, so the glyph check above covered translated labels
    // and not just keys.
    EXPECT_NE(blockOf(receiptOf(j, QStringLiteral("km"))->blocks(), "thanks")->texts.front(),
        QStringLiteral("thanks_for_coming"));

    // The check itself sees a character no face has.
    const BlockLayout tofu({PrintBlock::text(QStringLiteral("x"), QStringLiteral("A\U0010FFFD"),
                               FontProvider::font(QStringLiteral("Akshar"), 24))},
        560);
    // A 560-wide layout holding a character no face has must report a missing glyph, which shows
    // the zero results above come from a counter that does move.
    EXPECT_GT(tofu.missingGlyphs(), 0);
}

TEST(OrderTaskTest, TitleLinesAndQuantities)
{
    struct Case {
        const char* name;
        const char* order;
        QString title;
    };
    // The table name wins over the order title; with neither, the title block is still present but
    // empty, and at base 24 it is 43 px bold.
    const Case cases[] = {
        {"table", R"({"table": {"name": "T5"}, "title": "Window"})", QStringLiteral("T5")},
        {"title", R"({"table": {"name": null}, "title": "Window"})", QStringLiteral("Window")},
        {"neither", R"({})", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Order order = Order::fromJson(json::parse(std::string_view(c.order)));
        const OrderTask ticket(&order, {}, english, 24);
        const PrintBlock* title = blockOf(ticket.blocks(), "title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->texts.front(), c.title);
        EXPECT_EQ(title->font.pixelSize(), 43);
        EXPECT_TRUE(title->font.bold());
    }

    const Order order = Order::fromJson(json::parse(std::string_view(R"({
        "user": {"name": "Sokha"}, "created_at": "2024-03-05 14:07:09",
        "items": [{"name": "Latte", "new_quantity": 2.5, "price": 9.0},
                  {"name": "Bagel", "new_quantity": 3.0, "note": "warm"}]})")));
    // The ticket prints the items passed to it. Quantities come from new_quantity, so 2.5 prints
    // as "x2.5" and 3.0 as "x3"; price and note add no blocks.
    const OrderTask ticket(&order, *order.items, english, 24);
    EXPECT_EQ(idsOf(ticket.blocks()),
        QString::fromLatin1("title who_and_when rule line line").split(QLatin1Char(' ')));
    EXPECT_EQ(blockOf(ticket.blocks(), "who_and_when")->texts,
        (QStringList {QStringLiteral("Sokha"), QStringLiteral("05/03/2024 14:07:09")}));
    const std::vector<QStringList> lines {{QStringLiteral("1. Latte"), QStringLiteral("x2.5")},
        {QStringLiteral("2. Bagel"), QStringLiteral("x3")}};
    EXPECT_EQ(textsOf(ticket.blocks(), "line"), lines);

    // A null order gives an empty size even when items are passed.
    const OrderTask none(nullptr, *order.items, english, 24);
    EXPECT_TRUE(none.size().isEmpty());
}

// Messages of every level while it lives.
class CapturedLog {
public:
    // Installs keep as the Qt message handler and saves the previous one for the destructor to
    // restore; messages are stored but not passed on while it lives.
    CapturedLog() { s_previous = qInstallMessageHandler(&CapturedLog::keep); }
    ~CapturedLog() { qInstallMessageHandler(s_previous); }
    // Static so the free handler function can reach it, which means it outlives each use and must
    // be cleared first.
    static inline QStringList lines;

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines << message;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

TEST(OrderTaskTest, TheLogNamesTheOrderButNotTheCustomer)
{
    const Order order = Order::fromJson(json::parse(std::string_view(R"({
        "uuid": "3f1c9a52-7b7e-4d2b-9a41-5a0d3c1e2f60", "order_number": "K00042",
        "customer": {"name": "Chan Sophea", "phone": "012 987 654",
                     "address": "House 12, Street 271"},
        "items": [{"name": "Latte", "new_quantity": 1.0}]})")));
    // Drops lines left over from any earlier capture.
    CapturedLog::lines.clear();
    {
        // The inner scope restores the previous handler before the log is read.
        const CapturedLog log;
        const OrderTask ticket(&order, *order.items, english, 24);
    }
    const QString logged = CapturedLog::lines.join(u'\n');
    EXPECT_TRUE(logged.contains(QStringLiteral("K00042"))) << logged.toStdString();
    // The ticket's construction must log the order number but none of the customer's name, phone
    // or address.
    for (const char* personal : {"012 987 654", "House 12", "Chan Sophea"})
        EXPECT_FALSE(logged.contains(QString::fromLatin1(personal))) << personal;
}

TEST(ProductLabelTest, BarcodeOnlyWhenThereIsOne)
{
    // An absent barcode and an empty one both leave only the name and price blocks and no readable
    // code.
    for (const std::optional<QString>& barcode :
        {std::optional<QString>(), std::optional(QString())}) {
        const ProductLabel label(
            QStringLiteral("Latte"), QStringLiteral("$2.5"), barcode, english, 24);
        EXPECT_EQ(
            idsOf(label.blocks()), (QStringList {QStringLiteral("name"), QStringLiteral("price")}));
        EXPECT_FALSE(test::readCode(renderLayout(label)));
    }
    // A missing name still yields a name block, with empty text.
    const ProductLabel nameless(std::nullopt, QStringLiteral("$0"), std::nullopt, english, 24);
    EXPECT_EQ(blockOf(nameless.blocks(), "name")->texts.front(), QString());

    const ProductLabel label(QStringLiteral("Latte(Large)"), QStringLiteral("$3"),
        QStringLiteral("8851234567890"), english, 24);
    const PrintBlock* barcode = blockOf(label.blocks(), "barcode");
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->kind, PrintBlock::Kind::Barcode);
    // 384 × 96 at base 24, the same box as the receipt's order barcode.
    EXPECT_EQ(barcode->box, QSize(384, 96));
    const auto code = test::readCode(renderLayout(label));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->format, test::ReadCode::Format::code128);
    EXPECT_EQ(code->text, QStringLiteral("8851234567890"));
}

TEST(PrintRequestsTest, LabelCopiesFromTheCountField)
{
    // Count text to copies: surrounding spaces are accepted, non-numbers, empty text and decimals
    // give 1, zero and negatives give 0, and large counts are capped at maxLabelCopies.
    const std::pair<const char*, int> cases[] = {{"3", 3}, {" 2 ", 2}, {"abc", 1}, {"", 1},
        {"2.5", 1}, {"0", 0}, {"-4", 0}, {"100000", maxLabelCopies}};
    for (const auto& [text, copies] : cases)
        EXPECT_EQ(labelCopies(QString::fromLatin1(text)), copies) << text;

    PrinterModel printer;
    printer.name = QStringLiteral("shelf");
    const auto requests = labelRequests(QStringLiteral("Latte"), QStringLiteral("$2.5"),
        QStringLiteral("885"), english, 3, printer);
    ASSERT_EQ(requests.size(), 3u);
    // One request per copy, each a label for the given printer with a laid-out view of non-empty
    // size.
    for (const auto& request : requests) {
        EXPECT_EQ(request.kind, PrintKind::label);
        EXPECT_EQ(request.printer->name, QStringLiteral("shelf"));
        EXPECT_FALSE(request.view->size().isEmpty());
    }
    // Zero copies yields no requests at all.
    EXPECT_TRUE(labelRequests(QStringLiteral("Latte"), {}, {}, english, 0, {}).empty());
}

TEST(PrintRequestsTest, OneKitchenTicketPerPrinterGroup)
{
    const Order order = Order::fromJson(json::parse(std::string_view(R"({
        "table": {"name": "T5"},
        "items": [
            {"name": "Latte", "new_quantity": 1.0, "printer_address": "10.0.0.7", "printer_port": 9101},
            {"name": "Soup", "new_quantity": 2.0, "printer_address": "10.0.0.8"},
            {"name": "Water", "new_quantity": 0.0, "printer_address": "10.0.0.9"},
            {"name": "Mocha", "new_quantity": 1.0, "printer_address": "10.0.0.7", "printer_port": 9200},
            {"name": "Bread", "printer_address": "10.0.0.9"},
            {"name": "Cake", "new_quantity": 1.0}
        ]})")));
    const auto requests = orderTaskRequests(order, english);
    ASSERT_EQ(requests.size(), 3u);
    const std::tuple<QString, QString, std::vector<QStringList>> expected[] = {
        {QStringLiteral("10.0.0.7"), QStringLiteral("9101"),
            {{QStringLiteral("1. Latte"), QStringLiteral("x1")},
                {QStringLiteral("2. Mocha"), QStringLiteral("x1")}}},
        {QStringLiteral("10.0.0.8"), QStringLiteral("9100"),
            {{QStringLiteral("1. Soup"), QStringLiteral("x2")}}},
        {QString(), QStringLiteral("9100"), {{QStringLiteral("1. Cake"), QStringLiteral("x1")}}},
    };
    // Each ticket numbers its lines from 1 and takes the order's table as its title; every printer
    // is a network printer with 80 mm paper, sent with the receipt kind.
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto& [address, port, lines] = expected[i];
        const PrintRequest& request = requests[i];
        EXPECT_EQ(request.kind, PrintKind::receipt);
        ASSERT_TRUE(request.printer);
        EXPECT_EQ(request.printer->typePrinter, PrinterModel::Type::Network);
        EXPECT_EQ(request.printer->address, address);
        EXPECT_EQ(request.printer->port, port);
        EXPECT_EQ(request.printer->paperSize, PrinterModel::PaperSize::Mm80);
        const auto* ticket = dynamic_cast<const OrderTask*>(request.view.get());
        ASSERT_TRUE(ticket);
        EXPECT_EQ(textsOf(ticket->blocks(), "line"), lines);
        EXPECT_EQ(blockOf(ticket->blocks(), "title")->texts.front(), QStringLiteral("T5"));
    }
}

} // namespace

// The receipt dialog is as tall as the whole receipt, waiting number and code included, where
// the window has the room; in a lower window it stays inside it and scrolls.
TEST(ReceiptDialogTest, ShowsTheWholeReceiptOrScrollsWithinTheWindow)
{
    const StoreModel store = test::demoStore();
    const Currency currency = test::dollar();
    Json j = test::paidOrderJson();
    // The waiting number and the shown note make the receipt tall enough that a 500-high window
    // cannot hold all of it.
    j["waiting_number"] = 7;
    j["note"] = "to go";
    j["show_note_in_receipt"] = true;
    const Order order = Order::fromJson(j);
    for (const int windowHeight : {1000, 500}) {
        SCOPED_TRACE(windowHeight);
        QWidget window;
        window.resize(1000, windowHeight);
        window.show();
        // The dialog is a child of the window and is deleted explicitly at the end of each round.
        auto* dialog = new ReceiptDialog(&store, order, &currency, english, {}, &window);
        dialog->show();
        auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("receiptScroll"));
        ASSERT_NE(scroll, nullptr);
        // Lets the dialog lay out and resize before its height and the scroll range are read.
        QCoreApplication::processEvents();
        EXPECT_LE(dialog->height(), windowHeight);
        // A scroll maximum of 0 means the whole receipt fits; above 0 the remainder is reached by
        // scrolling.
        if (windowHeight == 1000)
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing hidden";
        else
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the rest scrolls";
        delete dialog;
    }
}
