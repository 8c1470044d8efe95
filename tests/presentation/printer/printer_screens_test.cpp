/*
 * Drives the printer list, printer form and printer test screens through the app's real widgets,
 * with fake USB, network and Bluetooth printers held by the object graph. The fixture's helpers
 * push routes, click table cells at their visual rectangles, type into fields after erasing them,
 * and read stored printers back through the printer store. The store's list only changes after an
 * awaited getPrinters. Tests check stored records, the saved printer preference, the banners shown
 * and the exact bytes each fake printer received, compared against the ticket bytes built at the
 * top. Every device list starts with the two rows lp0 and lp1 set in SetUp.
 */
#include "presentation/session_fixture.h"

#include <csignal>
#include <sys/resource.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "core/widgets/routes.h"
#include "core/widgets/screen.h"
#include "data/preferences/shared_preference_helper.h"
#include "fake_printer/fake_printer_server.h"
#include "platform/printing/esc_pos_generator.h"
#include "presentation/printer/printer_screen.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/printer/widgets/printer_device_picker.h"

namespace {

// The three lines of the test ticket as they reach the printer.
QByteArray ticketLines()
{
    // Jobs are compared byte for byte against this sequence, so any change in what the generator
    // writes around a line breaks every job comparison below.
    return QByteArray::fromHex("1b2400001b61311c2e") + "Test Print\n"
        + QByteArray::fromHex("1b2400001b61301c2e") + "Product 1\n"
        + QByteArray::fromHex("1b2400001c2e") + "Product 2\n";
}
// Follows the ticket lines in USB and network jobs.
const QByteArray feedAndCut = QByteArray::fromHex("1b64020a0a0a0a0a1d5630");
// Follows the ticket lines in the Bluetooth job instead of feedAndCut.
const QByteArray cutOnly = QByteArray::fromHex("0a0a0a0a0a1d5630");

} // namespace

class PrinterScreensTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The device names are set once the graph is built, so each test sees exactly two device
        // rows: lp0 at row 0 and lp1 at row 1.
        build();
        graph.usbPrinter().deviceNames = {QStringLiteral("lp0"), QStringLiteral("lp1")};
    }

    // Looked up from the locator on each call, so it is always the store the built graph holds.
    PrinterStore& store() const { return locator.get<PrinterStore>(); }

    // A printer as the form would have stored it.
    std::shared_ptr<PrinterModel> storePrinter(PrinterModel printer)
    {
        // A copy of the given printer becomes the store's current printer, and the awaited insert
        // must succeed before the list is read back.
        store().setPrinter(std::make_shared<PrinterModel>(printer));
        const ActionOutcome<qint64> outcome = test::await(store().insert());
        EXPECT_TRUE(outcome.ok());
        // Takes the newest record as the last of the reloaded list.
        return stored().back();
    }
    PrinterList stored() const
    {
        // Awaits the reload so printers() reflects the repository, and reads an unloaded list as
        // empty.
        test::await(store().getPrinters());
        return store().printers().value_or(PrinterList {});
    }

    void open(const QString& route)
    {
        // The app window is shown only on the first open; later opens push onto the same
        // navigator.
        if (!window)
            showApp();
        navigator()->push(route);
        // An ASSERT here ends only this helper, so callers go on even if the route was not
        // reached.
        ASSERT_TRUE(reaches(route));
    }
    RecordTableView* list(const char* name) const { return find<RecordTableView>(name); }
    void clickRow(RecordTableView* view, int row, int column = 1)
    {
        // Clicks the centre of the cell's visual rectangle. Column 1 is the default because column
        // 2 of the device list holds the row's test button.
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The rows of the device list that carry the check mark.
    QList<int> checkedRows() const
    {
        QList<int> rows;
        QAbstractItemModel* model = find<RecordTableView>("printerDevices")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::DecorationRole).isValid())
                rows << row;
        return rows;
    }
    RowActionDelegate* testAction() const
    {
        auto* view = find<RecordTableView>("printerDevices");
        // The test button is the delegate of column 2. qobject_cast returns null if that delegate
        // is of another type.
        return qobject_cast<RowActionDelegate*>(view->itemDelegateForColumn(2));
    }
    void chooseType(int index)
    {
        auto* box = find<QComboBox>("printerType");
        box->setFocus();
        // A single key press moves one step, so this works only when the wanted index is next to
        // the current one. The assert catches any larger jump.
        QTest::keyClick(box, index > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box->currentIndex(), index);
    }
    void typeInto(const char* field, const QString& text)
    {
        QLineEdit* edit = find<TextFieldWidget>(field)->lineEdit();
        edit->setFocus();
        // Select-all and backspace empty the field first. Passing an empty text therefore clears
        // it, which the "port cleared" case relies on.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    ConfirmDialog* openDialog() const
    {
        // Hidden dialogs from earlier prompts can still exist, so only a visible one is returned,
        // or null when none is shown.
        for (auto* dialog : window->findChildren<ConfirmDialog*>(QStringLiteral("confirmDialog")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    std::optional<PrinterModel> preference() const
    {
        // The saved preference is written when a device row is clicked, before any save.
        return test::await(locator.get<SharedPreferenceHelper>().getPrinter());
    }

    static PrinterModel networkPrinter(const char* name, const char* address, const char* port)
    {
        PrinterModel printer;
        printer.name = QString::fromLatin1(name);
        printer.typePrinter = PrinterModel::Type::Network;
        printer.deviceName = QString::fromLatin1(address);
        printer.address = QString::fromLatin1(address);
        printer.port = QString::fromLatin1(port);
        // The uuid comes from the name, so a test can recognise the same record after edits. Both
        // deviceName and address hold the address.
        printer.uuid = QStringLiteral("uuid-") + QString::fromLatin1(name);
        return printer;
    }
};

TEST_F(PrinterScreensTest, ListShowsThePrintersAndOpensTheFormToEditOrAdd)
{
    open(Routes::printerList);
    // With nothing stored, the title counts 0 and the empty label shows.
    EXPECT_EQ(qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Printers (0)"));
    EXPECT_TRUE(find<QLabel>("noRecordFound")->isVisible());
    // Popping the list makes the next open push a fresh list that loads the two printers stored
    // below.
    navigator()->pop();

    storePrinter(networkPrinter("Kitchen", "192.168.1.50", "9101"));
    PrinterModel usb;
    usb.name = QStringLiteral("Counter");
    usb.typePrinter = PrinterModel::Type::Usb;
    usb.deviceName = QStringLiteral("lp0");
    usb.uuid = QStringLiteral("uuid-counter");
    storePrinter(usb);
    open(Routes::printerList);
    auto* screen = qobject_cast<Screen*>(this->screen());
    ASSERT_TRUE(test::waitUntil([&] { return list("printerList")->isVisible(); }));
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Printers (2)"));
    QAbstractItemModel* rows = list("printerList")->model();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("Kitchen"));
    EXPECT_EQ(rows->index(0, 1).data().toString(), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(rows->index(0, 2).data().toString(), QStringLiteral("network"));
    // The USB printer has no address, so its column 1 is empty.
    EXPECT_EQ(rows->index(1, 1).data().toString(), QString());
    EXPECT_EQ(rows->index(1, 2).data().toString(), QStringLiteral("usb"));

    // Row 1 is the USB record, so the form opens in update mode on uuid-counter.
    clickRow(list("printerList"), 1);
    ASSERT_TRUE(reaches(Routes::printerCu));
    EXPECT_EQ(store().printerActionType(), QStringLiteral("update"));
    EXPECT_EQ(store().printer()->uuid, QStringLiteral("uuid-counter"));
    EXPECT_EQ(
        qobject_cast<Screen*>(this->screen())->appBar()->title(), QStringLiteral("Edit printer"));
    EXPECT_EQ(find<TextFieldWidget>("printerNameField")->text(), QStringLiteral("Counter"));
    // The stored deviceName lp0 matches row 0 of the fake devices, so that row is checked.
    EXPECT_EQ(checkedRows(), QList<int> {0}) << "the stored device is the chosen one";
    navigator()->pop();

    click("addPrinter");
    ASSERT_TRUE(reaches(Routes::printerCu));
    EXPECT_EQ(store().printerActionType(), QStringLiteral("create"));
    ASSERT_TRUE(store().printer());
    // A new printer gets a 36-character uuid, the length of the hyphenated text form of a UUID,
    // and defaults to Bluetooth.
    EXPECT_EQ(store().printer()->uuid->size(), 36);
    EXPECT_EQ(store().printer()->typePrinter, PrinterModel::Type::Bluetooth);
    EXPECT_EQ(
        qobject_cast<Screen*>(this->screen())->appBar()->title(), QStringLiteral("Add printer"));
}

TEST_F(PrinterScreensTest, DiscoveredRowsCheckTheChosenDeviceAndTheTypeSwitchDropsIt)
{
    open(Routes::printerList);
    click("addPrinter");
    ASSERT_TRUE(reaches(Routes::printerCu));
    auto* devices = list("printerDevices");
    // On a new printer no row is checked, and every test button stays disabled until a device is
    // chosen.
    ASSERT_EQ(devices->model()->rowCount(), 2);
    EXPECT_EQ(devices->model()->index(1, 1).data().toString(), QStringLiteral("lp1"));
    EXPECT_TRUE(checkedRows().isEmpty());
    EXPECT_FALSE(testAction()->isEnabledAt(0));
    EXPECT_FALSE(find<QWidget>("ipAddressField")->isVisible());

    typeInto("printerNameField", QStringLiteral("Front desk"));
    // Clicking a row checks it and saves the preference at once, including the name typed just
    // before.
    clickRow(devices, 1);
    EXPECT_EQ(checkedRows(), QList<int> {1});
    EXPECT_FALSE(testAction()->isEnabledAt(0));
    // Only the checked row's test button is enabled.
    EXPECT_TRUE(testAction()->isEnabledAt(1));
    std::optional<PrinterModel> saved = preference();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->deviceName, QStringLiteral("lp1"));
    EXPECT_EQ(saved->name, QStringLiteral("Front desk"));

    // The row's test button prints the ticket on that USB printer.
    clickRow(devices, 1, 2);
    ASSERT_TRUE(test::waitUntil([&] { return graph.usbPrinter().jobs.size() == 1; }));
    EXPECT_EQ(graph.usbPrinter().jobs.front().target, QStringLiteral("lp1"));
    EXPECT_EQ(graph.usbPrinter().jobs.front().bytes, ticketLines() + feedAndCut);
    // Row 0's button is disabled and should start no job. The wait for at least two jobs, followed
    // by processPending, gives any stray job time to arrive before the count is asserted as
    // exactly 2.
    clickRow(devices, 0, 2);
    // The chosen row's button again: its job comes after whatever the first tap started.
    clickRow(devices, 1, 2);
    ASSERT_TRUE(test::waitUntil([&] { return graph.usbPrinter().jobs.size() >= 2; }));
    test::processPending();
    ASSERT_EQ(graph.usbPrinter().jobs.size(), 2) << "only the chosen device's row prints";
    EXPECT_EQ(graph.usbPrinter().jobs.back().target, QStringLiteral("lp1"));

    // Index 1 is the network type, which shows the IP and port fields, drops the chosen device and
    // fills in port 9100.
    chooseType(1);
    auto* picker = find<PrinterDevicePicker>("devicePicker");
    EXPECT_EQ(picker->selectedDevice(), nullptr);
    EXPECT_FALSE(devices->isVisible());
    EXPECT_TRUE(find<QWidget>("ipAddressField")->isVisible());
    EXPECT_TRUE(find<QWidget>("portField")->isVisible());
    EXPECT_EQ(find<TextFieldWidget>("portField")->text(), QStringLiteral("9100"));

    // Nothing chosen: the save stores nothing, says what is missing and the form stays.
    click("savePrinter");
    EXPECT_TRUE(showsBanner(QStringLiteral("Type the printer's IP address before saving.")));
    EXPECT_EQ(navigator()->currentRoute(), Routes::printerCu);
    EXPECT_TRUE(stored().empty()) << "the earlier USB choice is not stored";
}

TEST_F(PrinterScreensTest, SaveStoresTheChosenDeviceUnderTheFormsValuesAndCloses)
{
    open(Routes::printerList);
    click("addPrinter");
    ASSERT_TRUE(reaches(Routes::printerCu));
    // Captured so the save can be shown to keep the uuid generated when the form opened.
    const QString uuid = *store().printer()->uuid;
    typeInto("printerNameField", QStringLiteral("Bar printer"));
    auto* paper = find<QComboBox>("paperSize");
    paper->setFocus();
    // End selects the last paper size, 58mm.
    QTest::keyClick(paper, Qt::Key_End);
    EXPECT_EQ(paper->currentText(), QStringLiteral("58mm"));
    // A fresh printer starts with automatic receipt printing on, so this click turns it off.
    QTest::mouseClick(find<QCheckBox>("autoPrintReceipt"), Qt::LeftButton);
    // Choosing a device row makes the printer USB on lp0.
    clickRow(list("printerDevices"), 0);
    // The chosen device is remembered with the printer's own paper, not a found row's 80 mm.
    ASSERT_TRUE(preference());
    EXPECT_EQ(preference()->paperSize, PrinterModel::PaperSize::Mm58);

    click("savePrinter");
    ASSERT_TRUE(reaches(Routes::printerList));
    const PrinterList printers = stored();
    ASSERT_EQ(printers.size(), 1u);
    const PrinterModel& printer = *printers.front();
    EXPECT_EQ(printer.name, QStringLiteral("Bar printer"));
    EXPECT_EQ(printer.typePrinter, PrinterModel::Type::Usb);
    EXPECT_EQ(printer.deviceName, QStringLiteral("lp0"));
    EXPECT_EQ(printer.paperSize, PrinterModel::PaperSize::Mm58);
    EXPECT_EQ(printer.autoPrintReceipt, false);
    EXPECT_EQ(printer.uuid, uuid);
    // The list already counts the new record without a manual reload.
    EXPECT_EQ(list("printerList")->model()->rowCount(), 1) << "the list follows the store";
}

TEST_F(PrinterScreensTest, EditingANetworkPrinterKeepsItsOwnPort)
{
    storePrinter(networkPrinter("Kitchen", "192.168.1.50", "9101"));
    open(Routes::printerList);
    ASSERT_TRUE(test::waitUntil([&] { return list("printerList")->model()->rowCount() == 1; }));

    // The cases run in order on the same record, so each one starts from what the previous case
    // saved.
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* address;
        const char* port;
    };
    const Case cases[] = {
        {"name only", [&] { typeInto("printerNameField", QStringLiteral("Hot kitchen")); },
            "192.168.1.50", "9101"},
        {"new address", [&] { typeInto("ipAddressField", QStringLiteral("192.168.1.51")); },
            "192.168.1.51", "9101"},
        {"port cleared", [&] { typeInto("portField", QString()); }, "192.168.1.51", "9100"},
        {"new port", [&] { typeInto("portField", QStringLiteral("9102")); }, "192.168.1.51",
            "9102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickRow(list("printerList"), 0);
        ASSERT_TRUE(reaches(Routes::printerCu));
        EXPECT_TRUE(find<QWidget>("portField")->isVisible());
        c.edit();
        click("savePrinter");
        ASSERT_TRUE(reaches(Routes::printerList));
        const PrinterList printers = stored();
        ASSERT_EQ(printers.size(), 1u);
        EXPECT_EQ(printers.front()->address, QString::fromLatin1(c.address));
        EXPECT_EQ(printers.front()->port, QString::fromLatin1(c.port));
        // The uuid is unchanged by every save, so each update hits the one record and none is
        // added.
        EXPECT_EQ(printers.front()->uuid, QStringLiteral("uuid-Kitchen"));
    }
}

// Switching a network printer to USB and back shows its address and port again, and save
// stores them.
TEST_F(PrinterScreensTest, ANetworkPrinterSwitchedToUsbAndBackSavesWhatItShows)
{
    storePrinter(networkPrinter("Kitchen", "192.168.1.50", "9101"));
    open(Routes::printerList);
    ASSERT_TRUE(test::waitUntil([&] { return list("printerList")->model()->rowCount() == 1; }));
    clickRow(list("printerList"), 0);
    ASSERT_TRUE(reaches(Routes::printerCu));
    // Index 0 is USB. Going back to network refills the IP and port fields from the record.
    chooseType(0);
    chooseType(1);
    EXPECT_EQ(find<TextFieldWidget>("ipAddressField")->text(), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(find<TextFieldWidget>("portField")->text(), QStringLiteral("9101"));
    click("savePrinter");
    ASSERT_TRUE(reaches(Routes::printerList));
    const PrinterList printers = stored();
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers.front()->typePrinter, PrinterModel::Type::Network);
    EXPECT_EQ(printers.front()->address, QStringLiteral("192.168.1.50"));
    EXPECT_EQ(printers.front()->port, QStringLiteral("9101"));
    EXPECT_EQ(printers.front()->uuid, QStringLiteral("uuid-Kitchen"));
}

TEST_F(PrinterScreensTest, DeleteAsksFirstAndCancelKeepsTheRecordAndTheForm)
{
    storePrinter(networkPrinter("Kitchen", "192.168.1.50", "9100"));
    storePrinter(networkPrinter("Bar", "192.168.1.60", "9100"));
    open(Routes::printerList);
    ASSERT_TRUE(test::waitUntil([&] { return list("printerList")->model()->rowCount() == 2; }));
    clickRow(list("printerList"), 0);
    ASSERT_TRUE(reaches(Routes::printerCu));

    click("deletePrinter");
    ConfirmDialog* dialog = nullptr;
    // The wait stores the found dialog in the outer pointer as a side effect.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
    EXPECT_EQ(dialog->titleText(), QStringLiteral("Are you sure?"));
    EXPECT_TRUE(dialog->findChild<QLabel*>()); // the question
    // Cancel leaves the form open and both records stored.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !openDialog(); }));
    EXPECT_EQ(navigator()->currentRoute(), Routes::printerCu);
    EXPECT_EQ(stored().size(), 2u);

    click("deletePrinter");
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
    // Confirm deletes the opened record, Kitchen, and returns to the list, whose title then counts
    // 1.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(Routes::printerList));
    const PrinterList left = stored();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front()->name, QStringLiteral("Bar"));
    EXPECT_EQ(qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Printers (1)"));
}

#ifdef __linux__
TEST_F(PrinterScreensTest, ASaveThatCannotBeStoredKeepsTheFormOpenWithTheError)
{
    open(Routes::printerList);
    click("addPrinter");
    ASSERT_TRUE(reaches(Routes::printerCu));
    clickRow(list("printerDevices"), 0);

    // No room left in the database file.
    const QString file = QDir(graph.databaseFolder()).filePath(QStringLiteral("svl_pos.db"));
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit lowered = before;
    // A limit equal to the file's current size makes any growth of the database file fail.
    lowered.rlim_cur = rlim_t(QFileInfo(file).size());
    setrlimit(RLIMIT_FSIZE, &lowered);
    click("savePrinter");
    const bool shown = test::waitUntil([&] { return !bannerText().isEmpty(); });
    // The limit is restored before any ASSERT, so an early return cannot leave it lowered for
    // later tests.
    setrlimit(RLIMIT_FSIZE, &before);

    ASSERT_TRUE(shown);
    // Lets any navigation that follows the error run before the route is checked.
    test::processPending();
    EXPECT_EQ(navigator()->currentRoute(), Routes::printerCu);
    EXPECT_TRUE(stored().empty());
}
#endif

TEST_F(PrinterScreensTest, TestTicketBytesReachANetworkPrinterOnTheTypedPort)
{
    AppGraph::Options options;
    options.baseUrl = backend.baseUrl();
    options.tcpPrinters = true;
    // The graph is rebuilt with tcpPrinters set, so the network test job reaches the local
    // FakePrinterServer.
    graph.build(options);
    test::FakePrinterServer printer;
    open(Routes::printerList);
    click("addPrinter");
    ASSERT_TRUE(reaches(Routes::printerCu));
    chooseType(1);
    typeInto("ipAddressField", QStringLiteral("127.0.0.1"));
    // Typing the server's own port means no fixed port is needed.
    typeInto("portField", QString::number(printer.port()));

    click("networkTestButton");
    ASSERT_TRUE(test::waitUntil([&] { return printer.jobs().size() == 1; }));
    EXPECT_EQ(printer.jobs().front(), ticketLines() + feedAndCut);
}

// A test ticket that does not reach its printer says so: a USB printer unplugged after it was
// chosen, and a network printer that does not answer.
TEST_F(PrinterScreensTest, ATestTicketThatIsNotPrintedSaysSo)
{
    const QString notPrinted = QStringLiteral(
        "The test ticket was not printed. Check that the printer is on and connected.");
    open(Routes::printerList);
    click("addPrinter");
    ASSERT_TRUE(reaches(Routes::printerCu));
    clickRow(list("printerDevices"), 1);
    // lp1 is removed after being chosen, so the test on row 1 finds no device, prints nothing and
    // shows the banner.
    graph.usbPrinter().deviceNames = {QStringLiteral("lp0")};
    clickRow(list("printerDevices"), 1, 2);
    EXPECT_TRUE(showsBanner(notPrinted)) << "usb: " << bannerText().toStdString();
    EXPECT_TRUE(graph.usbPrinter().jobs.isEmpty());

    chooseType(1);
    typeInto("ipAddressField", QStringLiteral("127.0.0.1"));
    // The network fake is set to fail on connect.
    graph.networkPrinter().result = PrintJobResult::connectFailed;
    // The USB banner is dismissed so showsBanner checks the one raised by the network test.
    NotificationBanner::current(window.get())->dismiss();
    click("networkTestButton");
    EXPECT_TRUE(showsBanner(notPrinted)) << "network: " << bannerText().toStdString();
}

// A USB printer plugged in and out writes nothing to the default log, also while a screen that
// picks a printer device is open.
TEST_F(PrinterScreensTest, UsbStatusChangesStayOutOfTheDefaultLog)
{
    for (const QString& route : {Routes::printerList, Routes::printer}) {
        SCOPED_TRACE(route.toStdString());
        open(route);
        // Static because the handler lambda captures nothing, which lets it convert to the
        // QtMessageHandler function pointer. Such a lambda can only reach static storage.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                         const QString& message) { logged << message; });
        graph.usbPrinter().reportStatus(PrinterStatus::connecting);
        graph.usbPrinter().reportStatus(PrinterStatus::connected);
        graph.usbPrinter().reportStatus(PrinterStatus::none);
        test::processPending();
        // The previous handler is restored before the check, so a failing expectation still logs
        // normally.
        qInstallMessageHandler(previous);
        // Only messages mentioning "status" are counted.
        EXPECT_EQ(logged.filter(QStringLiteral("status")), QStringList {});
    }
}

TEST_F(PrinterScreensTest, BluetoothTestTicketGoesOnlyOverALinkThatIsUp)
{
    PrinterModel bluetooth;
    bluetooth.name = QStringLiteral("Handheld");
    bluetooth.typePrinter = PrinterModel::Type::Bluetooth;
    bluetooth.address = QStringLiteral("00:11:22:33:44:55");
    bluetooth.uuid = QStringLiteral("uuid-bt");
    storePrinter(bluetooth);
    graph.bluetoothPrinter().reachable = {QStringLiteral("00:11:22:33:44:55")};
    open(Routes::printerList);
    ASSERT_TRUE(test::waitUntil([&] { return list("printerList")->model()->rowCount() == 1; }));
    clickRow(list("printerList"), 0);
    ASSERT_TRUE(reaches(Routes::printerCu));
    auto* picker = find<PrinterDevicePicker>("devicePicker");
    // A stored Bluetooth printer leaves the type box with no selection.
    EXPECT_EQ(find<QComboBox>("printerType")->currentIndex(), -1);

    // The address is reachable but no connected status has been reported, so the test prints
    // nothing.
    picker->printReceiveTest();
    test::processPending();
    EXPECT_TRUE(graph.bluetoothPrinter().jobs.isEmpty()) << "no link reported yet";

    // Once the link is up a test prints, and only that one.
    graph.bluetoothPrinter().reportStatus(PrinterStatus::connected);
    picker->printReceiveTest();
    ASSERT_TRUE(test::waitUntil([&] { return graph.bluetoothPrinter().jobs.size() == 1; }));
    // processPending runs after the first job arrives, so a second queued job would show up in the
    // count below.
    test::processPending();
    EXPECT_EQ(graph.bluetoothPrinter().jobs.size(), 1);
    // Bluetooth jobs end with cutOnly.
    EXPECT_EQ(graph.bluetoothPrinter().jobs.front().bytes, ticketLines() + cutOnly);
}

TEST_F(PrinterScreensTest, TestPageButtonsFollowTheChoiceAndAFailedConnect)
{
    open(Routes::printer);
    auto* connect = find<QPushButton>("connectButton");
    auto* disconnect = find<QPushButton>("disconnectButton");
    EXPECT_EQ(qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Printer"));
    // With no device chosen, neither button is enabled.
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_FALSE(disconnect->isEnabled());

    // A USB printer: connect, then disconnect closes it.
    clickRow(list("printerDevices"), 1);
    EXPECT_EQ(preference()->deviceName, QStringLiteral("lp1"));
    EXPECT_TRUE(connect->isEnabled());
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return disconnect->isEnabled(); }));
    EXPECT_EQ(graph.usbPrinter().status(), PrinterStatus::connected);
    QTest::mouseClick(disconnect, Qt::LeftButton);
    // Disconnect takes effect at once: the status is none right after the click, with no wait.
    EXPECT_EQ(graph.usbPrinter().status(), PrinterStatus::none);
    EXPECT_TRUE(connect->isEnabled());

    chooseType(1);
    // On the network type with an empty IP, connect is disabled until an address is typed.
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_FALSE(disconnect->isEnabled());
    typeInto("ipAddressField", QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(disconnect->isEnabled());

    // The printer is set not to answer. The page still enables disconnect after the attempt, and
    // the fake records one reach at the typed address on the default port 9100.
    graph.networkPrinter().answers = false;
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return disconnect->isEnabled(); }));
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_EQ(graph.networkPrinter().reached, QStringList {QStringLiteral("10.0.0.9:9100")});
    // Connecting saved the typed address in the preference.
    EXPECT_EQ(preference()->address, QStringLiteral("10.0.0.9"));
}
