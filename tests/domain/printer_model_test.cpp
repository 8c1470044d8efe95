/*
 * Checks how PrinterModel reads its JSON form. The cases cover defaults for absent members, the
 * choice between type_printer and type, how port and paper size are read, which wrong kinds throw
 * JsonReadError, and how state and paper size behave when written back.
 */
#include <gtest/gtest.h>

#include "domain/entities/printer_model.h"

namespace {

// Parses the text and reads it with fromJson, so each case is a single JSON string.
PrinterModel read(const char* text)
{
    return PrinterModel::fromJson(json::parse(std::string_view(text)));
}

TEST(PrinterModelRecord, EmptyObjectReadsWithoutStartValues)
{
    // Reading "{}" does not start from the constructor's values: autoPrintReceipt comes out false
    // here but true on a fresh object.
    const PrinterModel p = read("{}");
    EXPECT_EQ(p.typePrinter, PrinterModel::Type::Bluetooth);
    EXPECT_EQ(p.paperSize, PrinterModel::PaperSize::Mm80);
    // An absent port reads as the four-letter text "null", not as an empty string.
    EXPECT_EQ(p.port, QStringLiteral("null"));
    EXPECT_FALSE(p.autoPrintReceipt);
    EXPECT_FALSE(p.isBle);
    EXPECT_FALSE(p.id || p.name || p.state || p.uuid || p.address);

    const PrinterModel fresh;
    EXPECT_EQ(fresh.autoPrintReceipt, true);
    EXPECT_EQ(fresh.isBle, false);
    EXPECT_EQ(fresh.paperSize, PrinterModel::PaperSize::Mm80);
}

TEST(PrinterModelRecord, KindPortPaperAndState)
{
    struct Case {
        const char* json;
        PrinterModel::Type type;
        PrinterModel::PaperSize paper;
        const char* port;
    };
    using T = PrinterModel::Type;
    using P = PrinterModel::PaperSize;
    // type_printer decides the kind when it is present and not null; otherwise type is used. An
    // empty type_printer and "wifi" both give Network. A numeric port is read as text ("9100"),
    // and an unknown paper size such as "76mm" gives Mm80.
    for (const Case& c : std::vector<Case> {
             {R"({"type":"network","port":9100})", T::Network, P::Mm80, "9100"},
             {R"({"type_printer":"usb","type":"network"})", T::Usb, P::Mm80, "null"},
             {R"({"type_printer":null,"type":"usb","port":"9100"})", T::Usb, P::Mm80, "9100"},
             {R"({"type_printer":"","paper_size":"72mm"})", T::Network, P::Mm72, "null"},
             {R"({"type_printer":"wifi","paper_size":"58mm"})", T::Network, P::Mm58, "null"},
             {R"({"type_printer":"bluetooth","paper_size":"76mm"})", T::Bluetooth, P::Mm80, "null"},
         }) {
        SCOPED_TRACE(c.json);
        const PrinterModel p = read(c.json);
        EXPECT_EQ(p.typePrinter, c.type);
        EXPECT_EQ(p.paperSize, c.paper);
        EXPECT_EQ(p.port, QString::fromUtf8(c.port));
    }
    // A member of the wrong JSON kind throws instead of taking its default: a number for is_ble,
    // type_printer or type, text for id, text for status.
    for (const char* bad : {R"({"is_ble":1})", R"({"id":"1"})", R"({"type_printer":2})",
             R"({"type":1})", R"({"status":"on"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(read(bad), json::JsonReadError);
    }

    PrinterModel on;
    on.state = true;
    // toJson writes the flag under "state", but reading that back leaves state false; only a
    // "status" member sets it.
    const Json written = on.toJson();
    EXPECT_EQ(written["state"], true);
    EXPECT_FALSE(PrinterModel::fromJson(written).state);
    EXPECT_EQ(read(R"({"status":true})").state, true);
    // An unknown paper size read as Mm80 is written back as "80mm".
    EXPECT_EQ(read(R"({"paper_size":"76mm"})").toJson()["paper_size"], "80mm");
}

} // namespace
