/*
 * Tests PrintDispatcher, which takes a printable layout with a kind, an optional printer and a
 * document name, renders it to raster bytes, and sends them over fake USB, Bluetooth or network
 * connectors or to a local fake printer server. The fixture wires the fakes, a fake printer
 * repository and a PrinterStore over it. loadPrinters fills the repository and awaits the store,
 * so jobs without a printer can pick one from it. Tests check the exact bytes per connection, the
 * choice of printer and paper width, ordering within each kind, reloads on status changes,
 * dot-for-dot text rendering, failure notices and the port fallback.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>

#include "core/i18n/app_localizations.h"
#include "fake_printer/barcode_reader.h"
#include "fake_printer/fake_connectors.h"
#include "fake_printer/fake_printer_repository.h"
#include "fake_printer/fake_printer_server.h"
#include "fake_printer/raster_decoder.h"
#include "presentation/order/printables_fixture.h"
#include "presentation/printer/printer_store_fixture.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/printing/receipt.h"
#include "support/await.h"

namespace {

// Tail bytes expected at the end of each job. The Bluetooth tail equals this one without its first
// three bytes.
const QByteArray usbAndNetworkClosing = QByteArray::fromHex("1B6402"
                                                            "0A0A0A0A0A"
                                                            "1D5630");
const QByteArray bluetoothClosing = QByteArray::fromHex("0A0A0A0A0A"
                                                        "1D5630");

// A plain block of a given height with one black bar, enough to follow a job through; given a
// latch, it gets ready only once the latch is open, as a receipt loading its texts takes a while.
class BarLayout : public PrintableLayout {
public:
    // The latch is not owned; the test that passes one keeps it alive until every job has printed.
    explicit BarLayout(int height, test::Latch* latch = nullptr) : m_height(height), m_latch(latch)
    { }
    // Without a latch the layout is ready at once. With one, the job waits until the test calls
    // open().
    QCoro::Task<void> prepare() override
    {
        if (m_latch)
            co_await m_latch->opened();
    }
    QSize size() const override { return {printWidth, m_height}; }
    void paint(QPainter& painter) const override
    {
        // The bar is at most 8 rows high, so a 1000-row block is 8 black rows followed by white;
        // the byte test reads row 0 and row 8 to see both.
        painter.fillRect(0, 0, printWidth, std::min(m_height, 8), Qt::black);
    }

private:
    int m_height;
    test::Latch* m_latch;
};

// Lines of text in the fonts the till prints Khmer and Chinese with.
class TextLayout : public PrintableLayout {
public:
    struct Line {
        QString text;
        QString family;
        int pixelSize;
    };
    explicit TextLayout(std::vector<Line> lines) : m_lines(std::move(lines)) { }

    static QFont fontOf(const Line& line)
    {
        QFont font(line.family);
        font.setPixelSize(line.pixelSize);
        return font;
    }
    QRect lineRect(size_t index) const
    {
        int top = 10;
        for (size_t i = 0; i < index; ++i)
            top += QFontMetrics(fontOf(m_lines[i])).height() + 10;
        return {0, top, printWidth, QFontMetrics(fontOf(m_lines[index])).height()};
    }
    // The block ends 20 pixels below the last line's rectangle.
    QSize size() const override { return {printWidth, lineRect(m_lines.size() - 1).bottom() + 20}; }
    void paint(QPainter& painter) const override
    {
        painter.setPen(Qt::black);
        for (size_t i = 0; i < m_lines.size(); ++i) {
            painter.setFont(fontOf(m_lines[i]));
            painter.drawText(lineRect(i), Qt::AlignHCenter | Qt::AlignVCenter, m_lines[i].text);
        }
    }
    const std::vector<Line>& lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

// A loopback network printer on the given port; automatic sets autoPrintReceipt, which makes it a
// candidate for jobs submitted without a printer.
PrinterModel networkPrinter(quint16 port, bool automatic = true)
{
    PrinterModel printer;
    printer.typePrinter = PrinterModel::Type::Network;
    printer.address = QStringLiteral("127.0.0.1");
    printer.port = QString::number(port);
    printer.autoPrintReceipt = automatic;
    return printer;
}

PrinterModel usbPrinter(const char* device, bool automatic)
{
    PrinterModel printer;
    printer.typePrinter = PrinterModel::Type::Usb;
    printer.deviceName = QString::fromLatin1(device);
    printer.autoPrintReceipt = automatic;
    return printer;
}

class PrintDispatcherTest : public testing::Test {
protected:
    // Loopback networking lets network jobs reach a real FakePrinterServer. lp0 and lp1 exist as
    // USB devices, and one Bluetooth address is reachable; jobs sent to any other address fail.
    PrintDispatcherTest()
        : fakes(test::FakePrinters::Network::loopback), dispatcher(fakes.manager, store)
    {
        fakes.usb->deviceNames = {QStringLiteral("lp0"), QStringLiteral("lp1")};
        fakes.bluetooth->reachable = {QStringLiteral("00:11:22:33:44:55")};
    }

    void loadPrinters(std::vector<PrinterModel> printers)
    {
        for (auto& printer : printers)
            repository.records.push_back(std::make_shared<PrinterModel>(printer));
        // Awaits the store's load, so the printers are in the store before the next submit.
        test::await(store.getPrinters());
    }

    void submit(int height, PrintKind kind, std::optional<PrinterModel> printer = std::nullopt)
    {
        // The document name is left empty.
        dispatcher.submit({std::make_shared<BarLayout>(height), kind, std::move(printer), {}});
    }

    test::FakePrinters fakes;
    test::FakePrinterRepository repository;
    test::PrinterStoreOver parts {repository};
    PrinterStore& store = parts.store;
    // Declared last, so the connectors and the store it is built over already exist when it is
    // constructed.
    PrintDispatcher dispatcher;
};

// Each job is a 13-byte header, then 70 bytes per row for 560 dots at 8 dots a byte, times 1000
// rows = 70000 bytes, then the closing tail of its connection.
TEST_F(PrintDispatcherTest, ReceiptRasterAndClosingBytesPerConnection)
{
    const QByteArray header = QByteArray::fromHex("1B61311C2E1D763000"
                                                  "4600"
                                                  "E803");
    PrinterModel bluetooth;
    bluetooth.address = QStringLiteral("00:11:22:33:44:55");
    // The USB printer is not automatic, but a printer passed with the job is used as given.
    submit(1000, PrintKind::receipt, usbPrinter("lp1", false));
    // A model with only an address set is sent through the Bluetooth connector here.
    submit(1000, PrintKind::receipt, bluetooth);
    test::FakePrinterServer server;
    submit(1000, PrintKind::receipt, networkPrinter(server.port()));

    // The network job arrives asynchronously and is awaited; the USB and Bluetooth jobs are
    // checked once it has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return server.jobs().size() == 1; }));
    ASSERT_EQ(fakes.usb->jobs.size(), 1);
    ASSERT_EQ(fakes.bluetooth->jobs.size(), 1);
    for (const auto& [name, job, closing] :
        {std::tuple {"usb", fakes.usb->jobs.front().bytes, usbAndNetworkClosing},
            std::tuple {"bluetooth", fakes.bluetooth->jobs.front().bytes, bluetoothClosing},
            std::tuple {"network", server.jobs().front(), usbAndNetworkClosing}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(job.size(), 13 + 70000 + closing.size());
        EXPECT_EQ(job.left(13), header);
        EXPECT_EQ(job.mid(13, 70), QByteArray(70, '\xFF')); // the black bar
        // Offset 13 + 8 * 70 is the first row below the 8-row bar, so it must be white.
        EXPECT_EQ(job.mid(13 + 8 * 70, 70), QByteArray(70, '\0'));
        EXPECT_TRUE(job.endsWith(closing));
    }
    EXPECT_EQ(fakes.usb->jobs.front().target, QStringLiteral("lp1"));
}

TEST_F(PrintDispatcherTest, WithoutAPrinterTheFirstAutomaticOneIsUsed)
{
    // Before the first load there are no printers: the job is dropped quietly.
    submit(16, PrintKind::receipt);
    // lp0 is not automatic, so lp1, the first automatic record in repository order, takes both the
    // receipt and the label.
    loadPrinters({usbPrinter("lp0", false), usbPrinter("lp1", true), usbPrinter("lp0", true)});
    submit(16, PrintKind::receipt);
    submit(16, PrintKind::label);

    ASSERT_TRUE(test::waitUntil([&] { return fakes.usb->jobs.size() == 2; }));
    for (const auto& job : fakes.usb->jobs)
        EXPECT_EQ(job.target, QStringLiteral("lp1"));
}

TEST_F(PrintDispatcherTest, JobsThatCannotBeSentAreDroppedQuietly)
{
    test::FakePrinterServer server;
    PrinterModel unlinked;
    // This Bluetooth address is not among the reachable ones.
    unlinked.address = QStringLiteral("66:77:88:99:AA:BB");
    PrinterModel noAddress = networkPrinter(server.port());
    noAddress.address.reset();

    // Three of the four jobs fail for different reasons: an unreachable address, no address, and
    // zero height. Only the last is sent.
    submit(16, PrintKind::receipt, unlinked);
    submit(16, PrintKind::receipt, noAddress);
    submit(0, PrintKind::receipt, networkPrinter(server.port())); // nothing to capture
    submit(16, PrintKind::receipt, networkPrinter(server.port()));

    ASSERT_TRUE(test::waitUntil([&] { return server.jobs().size() == 1; }));
    EXPECT_TRUE(fakes.bluetooth->jobs.isEmpty());
    // A single connection shows that the failing jobs never even opened one to the server.
    EXPECT_EQ(server.connectionCount(), 1);
    // The header bytes at offset 11 identify the 16-row job rather than the empty one.
    EXPECT_EQ(server.jobs().front().mid(11, 2), QByteArray::fromHex("1000"));
}

// A printer handed in with the job (a kitchen printer made at 80 mm from its category, a copy
// kept since a screen opened) prints at the paper width of this terminal's own record of it.
TEST_F(PrintDispatcherTest, ThePrintersOwnRecordDecidesThePaperWidth)
{
    test::FakePrinterServer narrowRoll;
    test::FakePrinterServer wideRoll;
    // The terminal's own record: uuid kitchen-58, 58 mm, on the narrow roll's port.
    PrinterModel record = networkPrinter(narrowRoll.port(), false);
    record.uuid = QStringLiteral("kitchen-58");
    record.paperSize = PrinterModel::PaperSize::Mm58;
    loadPrinters({record});

    // kitchen carries no uuid but has the record's address and port, and still prints at 384 dots
    // rather than its own 80 mm. kept shares the record's uuid. other matches no record and keeps
    // its 80 mm, 560 dots.
    PrinterModel kitchen = networkPrinter(narrowRoll.port());
    kitchen.paperSize = PrinterModel::PaperSize::Mm80;
    PrinterModel kept = record;
    kept.paperSize = PrinterModel::PaperSize::Mm80;
    PrinterModel other = networkPrinter(wideRoll.port());
    other.paperSize = PrinterModel::PaperSize::Mm80;
    submit(16, PrintKind::receipt, kitchen);
    submit(16, PrintKind::receipt, kept);
    submit(16, PrintKind::receipt, other);

    ASSERT_TRUE(test::waitUntil(
        [&] { return narrowRoll.jobs().size() == 2 && wideRoll.jobs().size() == 1; }));
    for (const QByteArray& job : narrowRoll.jobs())
        EXPECT_EQ(test::decodeRaster(job).width(), 384);
    EXPECT_EQ(test::decodeRaster(wideRoll.jobs().front()).width(), 560)
        << "a printer this terminal has no record of keeps the paper it came with";
}

TEST_F(PrintDispatcherTest, EachKindIsRenderedInOrderOfArrivalWithoutWaitingForTheOther)
{
    loadPrinters({usbPrinter("lp0", true)});
    test::Latch slowFirst, slowThird, label;
    // Reads the byte at offset 11 of each USB job as the block height, so the heights 10, 20, 30
    // and 40 tell the four jobs apart.
    const auto heights = [this] {
        QList<int> printed;
        for (const auto& job : fakes.usb->jobs)
            printed << uchar(job.bytes[11]);
        return printed;
    };
    dispatcher.submit({std::make_shared<BarLayout>(10, &slowFirst), PrintKind::receipt, {}, {}});
    dispatcher.submit({std::make_shared<BarLayout>(20), PrintKind::receipt, {}, {}});
    dispatcher.submit({std::make_shared<BarLayout>(30, &slowThird), PrintKind::receipt, {}, {}});
    dispatcher.submit({std::make_shared<BarLayout>(40, &label), PrintKind::label, {}, {}});

    // The label prints while the first receipt is still getting ready.
    label.open();
    ASSERT_TRUE(test::waitUntil([&] { return fakes.usb->jobs.size() == 1; }));
    EXPECT_EQ(heights(), (QList<int> {40}));
    // A later receipt that is ready waits for the ones before it.
    slowThird.open();
    test::processPending();
    test::processPending();
    EXPECT_EQ(heights(), (QList<int> {40}));
    // Opening the first latch releases the three receipts in order, after the label.
    slowFirst.open();
    ASSERT_TRUE(test::waitUntil([&] { return fakes.usb->jobs.size() == 4; }));
    EXPECT_EQ(heights(), (QList<int> {40, 10, 20, 30}));
}

TEST_F(PrintDispatcherTest, StatusStreamsReloadPrintersAndRebuildTheRoot)
{
    // Subscribes the dispatcher to the connectors' status streams. Each check below runs right
    // after reportStatus, so the last status and the signal are updated synchronously.
    dispatcher.initPrinter();
    QSignalSpy rebuild(&dispatcher, &PrintDispatcher::rootRebuildRequested);
    EXPECT_FALSE(dispatcher.lastBluetoothStatus());

    repository.records = {std::make_shared<PrinterModel>(usbPrinter("lp0", true))};
    fakes.bluetooth->reportStatus(PrinterStatus::connected);
    EXPECT_EQ(dispatcher.lastBluetoothStatus(), PrinterStatus::connected);
    // A Bluetooth status change requests one root rebuild and reloads the printers from the
    // repository.
    EXPECT_EQ(rebuild.size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return store.printers().has_value(); }));

    fakes.bluetooth->reportStatus(PrinterStatus::none);
    EXPECT_EQ(rebuild.size(), 2);

    repository.records.clear();
    fakes.usb->reportStatus(PrinterStatus::connected);
    EXPECT_EQ(dispatcher.lastUsbStatus(), PrinterStatus::connected);
    ASSERT_TRUE(test::waitUntil([&] { return store.printers()->empty(); }));
    // A USB status change reloads the printers, here to an empty list, but requests no root
    // rebuild, so the count stays at 2.
    EXPECT_EQ(rebuild.size(), 2);
}

// Khmer and Chinese are drawn as shaped glyphs and reach the paper as the image that was
// rendered, dot for dot.
TEST_F(PrintDispatcherTest, KhmerAndChineseTextPrintAsRendered)
{
    const QString khmer = QStringLiteral("Noto Sans Khmer");
    const QString chinese = QStringLiteral("Noto Sans CJK SC");
    const QString coffee = QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1");
    const auto label = std::make_shared<TextLayout>(std::vector<TextLayout::Line> {
        {coffee, khmer, 24}, {QStringLiteral("\u5496\u5561 \u70ED\u996E"), chinese, 24},
        {QStringLiteral("$ 2.50"), chinese, 36}});
    const auto receipt = std::make_shared<TextLayout>(
        std::vector<TextLayout::Line> {{QStringLiteral("\u17A0\u17B6\u1784") + coffee, khmer, 43},
            {QStringLiteral("\u6536\u94F6\u5458: \u738B\u5C0F\u660E"), chinese, 24},
            {QStringLiteral("\u5408\u8BA1 Total $12,500"), chinese, 36},
            {QStringLiteral("\u179F\u17BC\u1798\u17A2\u179A\u1782\u17BB\u178E"), khmer, 24}});

    test::FakePrinterServer server;
    // Every character must have a glyph in its font before the job is sent, so a missing font
    // fails with its family and code point rather than as a blank print.
    for (const auto& layout : {label, receipt}) {
        for (const auto& line : layout->lines()) {
            const QRawFont font = QRawFont::fromFont(TextLayout::fontOf(line));
            for (const char32_t c : line.text.toUcs4())
                ASSERT_TRUE(c == U' ' || font.supportsCharacter(c))
                    << line.family.toStdString() << " lacks U+" << std::hex << unsigned(c);
        }
        dispatcher.submit({layout, PrintKind::label, networkPrinter(server.port()), {}});
    }
    ASSERT_TRUE(test::waitUntil([&] { return server.jobs().size() == 2; }));

    for (size_t i = 0; i < 2; ++i) {
        const TextLayout& layout = i == 0 ? *label : *receipt;
        const QImage decoded = test::decodeRaster(server.jobs()[qsizetype(i)]);
        ASSERT_FALSE(decoded.isNull());
        // The printed raster must equal the layout's own rendering after thresholding, dot for
        // dot.
        EXPECT_EQ(decoded, test::thresholded(renderLayout(layout)));
        for (size_t line = 0; line < layout.lines().size(); ++line) {
            const QRect rect = layout.lineRect(line);
            // Each line's band must hold more than 100 black dots, so no line printed empty.
            int ink = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = 0; x < decoded.width(); ++x)
                    ink += decoded.pixel(x, y) == qRgb(0, 0, 0);
            EXPECT_GT(ink, 100) << "line " << line;
        }
    }
}

// A paid receipt reaches each paper width whole: 560 dots on 80 mm, scaled down to the dots of
// narrower rolls so the right-aligned amounts are not cut off, and its barcode still scans.
TEST_F(PrintDispatcherTest, ReceiptFitsEachPaperWidthAndItsBarcodeScans)
{
    const StoreModel store = test::demoStore();
    const Currency currency = test::dollar();
    const Order order = Order::fromJson(test::paidOrderJson());
    const auto receipt
        = std::make_shared<Receipt>(&store, &order, &currency, QStringLiteral("en"), 24);
    const auto& blocks = receipt->blocks();
    // Index of the block with id "total", used to find its row in the layout.
    const size_t total = size_t(std::find_if(blocks.begin(), blocks.end(), [](const PrintBlock& b) {
        return b.id == QStringLiteral("total");
    }) - blocks.begin());
    const QRect totalRow = receipt->layout().blockRect(total);

    test::FakePrinterServer server;
    // Dots across per paper width; the receipt must come out at exactly this width on each.
    const std::pair<PrinterModel::PaperSize, int> papers[] = {{PrinterModel::PaperSize::Mm80, 560},
        {PrinterModel::PaperSize::Mm72, 512}, {PrinterModel::PaperSize::Mm58, 384}};
    for (const auto& [paper, dots] : papers) {
        PrinterModel printer = networkPrinter(server.port());
        printer.paperSize = paper;
        dispatcher.submit({receipt, PrintKind::receipt, printer, {}});
    }
    ASSERT_TRUE(test::waitUntil([&] { return server.jobs().size() == 3; }));

    for (qsizetype i = 0; i < 3; ++i) {
        const int dots = papers[i].second;
        SCOPED_TRACE(dots);
        const QImage printed = test::decodeRaster(server.jobs()[i]);
        ASSERT_EQ(printed.width(), dots);
        EXPECT_EQ(printed, test::thresholded(renderLayout(*receipt, dots)));
        const auto code = test::readCode(printed);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->text, QStringLiteral("ORD-0042"));

        // The total's amount sits in the right quarter of its row.
        const double scale = double(dots) / PrintableLayout::printWidth;
        int ink = 0;
        // Counts black dots in the right quarter of the scaled total row, where the right-aligned
        // amount must still appear.
        for (int y = int(totalRow.top() * scale); y < int(totalRow.bottom() * scale); ++y)
            for (int x = dots * 3 / 4; x < dots; ++x)
                ink += printed.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_GT(ink, 50);
    }
}

} // namespace

// A named printout (a kitchen ticket, a receipt) that cannot reach its printer is told once,
// naming the printout and the printer; one that prints, one without a name and one whose
// printer is named nowhere go to the log only.
TEST(PrintDispatcherNotice, ANamedPrintoutThatMissesItsPrinterIsToldOnceWithBothNames)
{
    // Installs English localisation for the exact message texts; the deleter of restore puts the
    // previous one back when the test leaves scope, even through a failed ASSERT.
    const auto previous = std::make_shared<AppLocalizations>(AppLocalizations::current());
    auto english = std::make_shared<AppLocalizations>(QLocale(QLocale::English));
    english->load();
    AppLocalizations::install(english);
    const std::shared_ptr<void> restore(
        nullptr, [&](void*) { AppLocalizations::install(previous); });
    test::FakePrinters fakes(test::FakePrinters::Network::fake);
    // Every network job fails to connect, and only lp0 exists as a USB device.
    fakes.network->result = PrintJobResult::connectFailed;
    fakes.usb->deviceNames = {QStringLiteral("lp0")};
    test::FakePrinterRepository repository;
    test::PrinterStoreOver parts {repository};
    PrintDispatcher dispatcher(fakes.manager, parts.store);
    QSignalSpy told(&dispatcher, &PrintDispatcher::notPrinted);
    const auto send = [&](PrinterModel printer, const char* document) {
        dispatcher.submit({std::make_shared<BarLayout>(16), PrintKind::receipt, std::move(printer),
            QString::fromUtf8(document)});
    };
    PrinterModel counter = networkPrinter(9101);
    counter.name = QStringLiteral("Counter");
    PrinterModel nowhere = networkPrinter(9101);
    // nowhere has an empty address and no name, so its failure goes to the log only.
    nowhere.address = QString();

    // Of the five jobs, only Counter's and lp9's failures are told. The first has no document
    // name, nowhere names no printer, and lp0 prints.
    send(networkPrinter(9101), "");
    send(nowhere, "Kitchen ticket for Bar");
    send(counter, "Receipt of order #000042");
    send(usbPrinter("lp9", false), "Receipt of order #000043");
    send(usbPrinter("lp0", false), "Receipt of order #000044");

    // The last job prints: every one before it has ended.
    ASSERT_TRUE(test::waitUntil([&] { return fakes.usb->jobs.size() == 1; }));
    // One more pass lets any queued notPrinted signals arrive before counting.
    test::processPending();
    ASSERT_EQ(told.size(), 2);
    QStringList messages {told[0][0].toString(), told[1][0].toString()};
    // Sorted, so the check does not depend on the order in which the failures were told.
    messages.sort();
    EXPECT_EQ(messages,
        (QStringList {QStringLiteral("Receipt of order #000042 was not printed: the printer "
                                     "Counter (127.0.0.1:9101) could not be reached."),
            QStringLiteral("Receipt of order #000043 was not printed: the printer lp9 could not "
                           "be reached.")}));
}

TEST(PrintDispatcherPort, ANetworkPrinterWithoutAUsablePortPrintsToTheRawPort)
{
    test::FakePrinters fakes(test::FakePrinters::Network::fake);
    test::FakePrinterRepository repository;
    test::PrinterStoreOver parts {repository};
    PrintDispatcher dispatcher(fakes.manager, parts.store);
    // "null", an empty string, no value, "70000" (above 65535) and "0" all fall back to port 9100;
    // only "9101" is kept.
    const std::optional<QString> ports[] = {QStringLiteral("null"), QString(), std::nullopt,
        QStringLiteral("70000"), QStringLiteral("0"), QStringLiteral("9101")};
    for (const auto& port : ports) {
        PrinterModel printer = networkPrinter(9101);
        printer.port = port;
        dispatcher.submit({std::make_shared<BarLayout>(16), PrintKind::receipt, printer, {}});
    }
    ASSERT_TRUE(test::waitUntil([&] { return fakes.network->jobs.size() == 6; }));
    QStringList targets;
    for (const auto& job : fakes.network->jobs)
        targets << job.target;
    const QString raw = QStringLiteral("127.0.0.1:9100");
    EXPECT_EQ(targets, QStringList({raw, raw, raw, raw, raw, QStringLiteral("127.0.0.1:9101")}));
}
