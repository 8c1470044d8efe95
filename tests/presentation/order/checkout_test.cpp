/*
 * Checks the payment arithmetic on its own, then the sale screen's checkout from end to end: the
 * payment dialog's fields and layout, receipts printed or shown, saving with a title or a table,
 * saved orders, and sales made while the back end is away. Most tests use CheckoutTest, which
 * installs a DocumentServices that records opened files under the test database folder, and which
 * has a helper that registers an automatic network printer through the printer store. Printed jobs
 * land in the fixture's fake network connector. Tests drive the screen by object names and then
 * read the fake back end's recorded POSTs to /api/orders. OfflineCheckoutTest starts with the back
 * end out of reach and later rebuilds the service graph against it to send the sales kept here.
 */
#include <QApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include "core/printing/printable_layout.h"
#include "core/store/error_store.h"
#include "core/widgets/text_field_widget.h"
#include "fake_printer/raster_decoder.h"
#include "platform/document_services.h"
#include "presentation/context/current_context.h"
#include "presentation/order/payment_math.h"
#include "presentation/order/pos_fixture.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "presentation/order/widgets/saved_orders_dialog.h"
#include "presentation/order/widgets/select_table_and_person.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/printing/pdf_viewer.h"
#include "presentation/printing/receipt.h"
#include "presentation/setting/store/language_store.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/window_input.h"

namespace {

// A secondary currency written after the amount; the rate is optional so that tests can pass none,
// 0 or 4100.
std::shared_ptr<Currency> riel(std::optional<double> rate)
{
    auto currency = std::make_shared<Currency>();
    currency->name = QStringLiteral("Khmer Riel");
    currency->symbol = QStringLiteral("R");
    currency->rate = rate;
    currency->position = QStringLiteral("after");
    return currency;
}

TEST(PaymentMathTest, ConvertsChangesAndPrefills)
{
    // convert(amount, from rate, to rate) multiplies by the target rate over the source rate: 12.5
    // × 4100 / 1 = 51250, and 60000 / 4100 ≈ 14.634.
    EXPECT_EQ(paymentMath::convert(12.5, 1, 4100), 51250.0);
    EXPECT_NEAR(*paymentMath::convert(60000, 4100, 1), 14.6341, 1e-4);
    EXPECT_EQ(paymentMath::convert(82000, 4100, 1), 20.0);
    EXPECT_EQ(paymentMath::convert(10, std::nullopt, std::nullopt), 10.0) << "no rate counts 1";
    EXPECT_EQ(paymentMath::convert(10, 1, 0), std::nullopt) << "a rate of 0 gives nothing";
    EXPECT_EQ(paymentMath::convert(10, 0, 4100), std::nullopt);
    EXPECT_EQ(paymentMath::convert(10, -4100, 1), std::nullopt) << "nor does a negative rate";
    EXPECT_EQ(paymentMath::convert(10, 1, -1), std::nullopt);
    // change(paid, due) compares the two amounts as shown to the cent and gives their difference
    // only when paid is higher: 14.63 - 12.5 = 2.13.
    EXPECT_EQ(paymentMath::change(14.63, 12.5), 2.13);
    EXPECT_EQ(paymentMath::change(20, 15), 5.0);
    // 3724.875 shows as 3724.88, the same as the amount paid, so there is no change.
    EXPECT_EQ(paymentMath::change(3724.88, 3724.875), std::nullopt)
        << "the total as shown, to the cent, is paid";
    EXPECT_EQ(paymentMath::change(12.5, 12.5), std::nullopt);
    EXPECT_EQ(paymentMath::change(10, 12.5), std::nullopt) << "no line for what is still due";
    EXPECT_EQ(paymentMath::change(10, std::nullopt), std::nullopt) << "nothing due to compare";
    // receivable(16.34, 10) is 6.34, and paying exactly that gives no change.
    EXPECT_EQ(paymentMath::change(6.34, paymentMath::receivable(16.34, 10)), std::nullopt)
        << "the same shown cents owe nothing back";
    // The change is what the shown amounts differ by, itself to the cent.
    EXPECT_EQ(paymentMath::change(10.005, 10), 0.01) << "10.01 shown against 10.00";
    // Each side is rounded to the cent before the difference is taken: 10.006 and 10.005 both show
    // as 10.01, while 10.004 and 10.001 both show as 10.00.
    EXPECT_EQ(paymentMath::change(10.006, 10.004), 0.01) << "10.01 shown against 10.00";
    EXPECT_EQ(paymentMath::change(10.004, 10.001), std::nullopt) << "10.00 against 10.00";
    // receivable(total, received) is the total less what was received, rounded to the cent; with
    // nothing received it is the rounded total, so 3724.875 becomes 3724.88.
    EXPECT_EQ(paymentMath::receivable(16.34, 10), 6.34);
    EXPECT_EQ(paymentMath::receivable(12.5, 20), -7.5) << "overpaid";
    EXPECT_EQ(paymentMath::receivable(3724.875, std::nullopt), 3724.88);
    // amountToPrefill gives 0 without a second value, 12.5 - 2.5 = 10 with one, and 0 rather than
    // a negative when the second value is larger.
    EXPECT_EQ(paymentMath::amountToPrefill(12.5, std::nullopt), 0.0);
    EXPECT_EQ(paymentMath::amountToPrefill(12.5, 2.5), 10.0);
    EXPECT_EQ(paymentMath::amountToPrefill(12.5, 20), 0.0);
}

// Records what the documents folder gets instead of opening it.
class RecordingDocuments final : public DocumentServices {
public:
    // Keeps the folder to hand back as the documents folder; the fixture passes its database
    // folder.
    explicit RecordingDocuments(QString folder) : m_folder(std::move(folder)) { }
    QString documentsFolder() const override { return m_folder; }
    // Records the path and reports success instead of opening anything.
    bool open(const QString& path) override
    {
        opened.push_back(path);
        return true;
    }
    // Sharing is always offered and always reports success, without doing anything.
    bool canShare() const override { return true; }
    bool share(const QString&) override { return true; }
    // Static, so the list is reachable after install takes the instance; SetUp clears it for each
    // test.
    static inline QStringList opened;

private:
    QString m_folder;
};

class CheckoutTest : public SaleScreenTest {
protected:
    void SetUp() override
    {
        SaleScreenTest::SetUp();
        // The list is static and would otherwise still hold paths from an earlier test.
        RecordingDocuments::opened.clear();
        // From here on, file opens go to the recorder, rooted at the fixture's database folder.
        DocumentServices::install(std::make_unique<RecordingDocuments>(graph.databaseFolder()));
    }
    void TearDown() override
    {
        // The recorder is removed before the base fixture is torn down.
        DocumentServices::install(nullptr);
        SaleScreenTest::TearDown();
    }

    // 25 waters: a total of 12.5.
    void fillTwelveFifty(PosScreen* pos) { sale().addToCart(product(pos, "Water"), {}, 25); }
    // Clicks the pay button and returns the payment dialog that dialogOf finds, or null.
    PaymentDialog* openPayment(PosScreen* pos)
    {
        click(pos, "payOrder");
        return dialogOf<PaymentDialog>(pos);
    }
    std::vector<test::RecordedRequest> postedOrders() { return requestsTo("POST", "/api/orders"); }
    // Registers a network printer at the loopback address, port 9100, on 80 mm paper with
    // automatic receipts, through the printer store's create path, then reloads the store's list
    // so the rest of the program sees it.
    void addAutomaticPrinter()
    {
        auto& printers = locator.get<PrinterStore>();
        auto printer = std::make_shared<PrinterModel>();
        printer->name = QStringLiteral("Counter");
        printer->address = QStringLiteral("127.0.0.1");
        printer->port = QStringLiteral("9100");
        printer->typePrinter = PrinterModel::Type::Network;
        printer->paperSize = PrinterModel::PaperSize::Mm80;
        printer->autoPrintReceipt = true;
        printers.setPrinter(printer);
        printers.setPrinterActionType(QStringLiteral("create"));
        // The insert must succeed, or the test stops here.
        ASSERT_TRUE(test::await(printers.insert()).ok());
        test::await(printers.getPrinters());
    }
    test::FakeNetworkPrinterConnector& network() { return graph.networkPrinter(); }
};

TEST_F(CheckoutTest, PaymentFieldsConvertBetweenTheTwoCurrencies)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) {
        store.secondaryCurrency = riel(4100);
        auto bank = std::make_shared<PaymentMethod>();
        bank->id = 1;
        bank->title = QStringLiteral("ABA Bank");
        // CASH is not among the store's methods: the dialog puts it first, so the bank becomes
        // method_1.
        store.paymentMethods.emplace({bank});
    });
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    QLineEdit* primary = child<QLineEdit>(dialog, "primaryAmount");
    QLineEdit* secondary = child<QLineEdit>(dialog, "secondaryAmount");
    // Prefilled with the 12.5 due, and 12.5 × 4100 = 51250 in riel.
    EXPECT_EQ(primary->text(), QStringLiteral("12.5"));
    EXPECT_EQ(secondary->text(), QStringLiteral("51250"));
    // The total line groups thousands and places the symbol after the amount, as the currency's
    // position says.
    EXPECT_EQ(text(dialog, "secondary_total"), QStringLiteral("51,250R"));
    EXPECT_EQ(text(dialog, "primaryChange"), QString()) << "paid exactly: no change";

    secondary->selectAll();
    // Typing 60000 riel converts back to 60000 / 4100 ≈ 14.634, shown as 14.63; the change is
    // 2.13, and in riel it is 60000 - 51250 = 8750.
    QTest::keyClicks(secondary, QStringLiteral("60000"));
    EXPECT_EQ(primary->text(), QStringLiteral("14.63"));
    EXPECT_EQ(text(dialog, "primaryChange"), QStringLiteral("Change: $2.13"));
    EXPECT_EQ(text(dialog, "secondaryChange"), QStringLiteral("Change: 8,750R"));
    // The amount paid is the primary field's converted value, not the riel text.
    EXPECT_EQ(dialog->entry().amount, 14.63) << "the first field, as converted, is paid";

    // The first field mirrors into the second and is what is paid.
    primary->selectAll();
    // 5 × 4100 = 20500 mirrors the other way; 5 is less than 12.5, so no change shows.
    QTest::keyClicks(primary, QStringLiteral("5"));
    EXPECT_EQ(secondary->text(), QStringLiteral("20500"));
    EXPECT_EQ(dialog->entry().amount, 5.0);
    EXPECT_EQ(text(dialog, "primaryChange"), QString()) << "nothing shows what is still due";

    // The "CASH" method is first and marked on a fresh payment.
    EXPECT_EQ(child<QRadioButton>(dialog, "method_0")->text(), QStringLiteral("CASH"));
    EXPECT_TRUE(child<QRadioButton>(dialog, "method_0")->isChecked());

    // No method object stands for cash.
    EXPECT_FALSE(dialog->entry().method) << "cash";
    auto* bank = child<QRadioButton>(dialog, "method_1");
    ASSERT_TRUE(bank);
    QTest::mouseClick(bank, Qt::LeftButton, {}, QPoint(8, bank->height() / 2));
    EXPECT_TRUE(bank->isChecked());
    ASSERT_TRUE(dialog->entry().method);
    EXPECT_EQ(dialog->entry().method->id, 1);

    // Closing without paying writes nothing: opened again, the dialog starts afresh.
    QTest::keyClicks(child<QPlainTextEdit>(dialog, "paymentNote"), QStringLiteral("tip"));
    EXPECT_EQ(dialog->entry().note, QStringLiteral("tip"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<PaymentDialog*>(); }));
    // Cancel leaves the sale store without a payment and sends nothing.
    EXPECT_FALSE(sale().salePayment());
    EXPECT_TRUE(postedOrders().empty());
    dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // Reopened, the dialog shows the 12.5 due again and leaves the note unset.
    EXPECT_EQ(dialog->entry().amount, 12.5);
    EXPECT_FALSE(dialog->entry().note);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<PaymentDialog*>(); }));
}

// A total between two cents (22.77 waters at 0.5: 11.385) shows to the cent; the riel column
// and the riel field both come from that amount, so the riel field as filled pays the total
// exactly.
TEST_F(CheckoutTest, TheRielFieldIsFilledWithTheRielTotalShown)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) { store.secondaryCurrency = riel(4100); });
    auto pos = openPos();
    // 22.77 × 0.5 = 11.385, shown as 11.39; the riel field holds 11.39 × 4100 = 46699 rather than
    // 11.385 × 4100 = 46678.5.
    sale().addToCart(product(pos.get(), "Water"), {}, 22.77);
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    const QString primary = child<QLineEdit>(dialog, "primaryAmount")->text();
    const QString secondary = child<QLineEdit>(dialog, "secondaryAmount")->text();
    // The totals and the fields are compared as texts, so both columns and both fields agree on
    // one figure.
    EXPECT_EQ(text(dialog, "primary_total"), QStringLiteral("$") + primary);
    EXPECT_EQ(
        text(dialog, "secondary_total").remove(QLatin1Char(',')), secondary + QStringLiteral("R"));
    // With the fields as filled, neither column shows change.
    EXPECT_EQ(text(dialog, "secondaryChange"), QString()) << "paid exactly: no change";
    EXPECT_EQ(text(dialog, "primaryChange"), QString());
    dialog->reject();
}

// The riel amounts end in "៛", drawn from a Khmer font that stands higher and reaches lower
// than the digits' font; the two columns still sit on one baseline: the last digit of each
// total ends on the same pixel row.
TEST_F(CheckoutTest, TheTwoCurrencyColumnsShareABaseline)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) {
        store.secondaryCurrency = riel(4100);
        store.secondaryCurrency->symbol = QStringLiteral("៛");
    });
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // The grab below needs the dialog laid out and on screen.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    // The lowest row of ink of the digit before the last `after` characters of a label, in the
    // dialog's coordinates.
    const auto digitBottom = [&](const char* name, int after) {
        auto* label = child<QLabel>(dialog, name);
        const QImage image = label->grab().toImage();
        const QString text = label->text();
        const QFontMetrics metrics(label->font());
        // Counts columns from the right edge of the label's contents, as for right-aligned text:
        // the last `after` characters are measured off, and the character before them spans from
        // start to end.
        const int end
            = label->contentsRect().right() + 1 - metrics.horizontalAdvance(text.right(after));
        const int start = end - metrics.horizontalAdvance(text.at(text.size() - 1 - after));
        int bottom = -1;
        // Every pixel darker than a lightness of 110 in those columns counts as ink, and the
        // lowest such row is kept.
        for (int y = 0; y < image.height(); ++y)
            for (int x = std::max(start, 0); x < std::min(end, image.width()); ++x)
                if (image.pixelColor(x, y).lightness() < 110)
                    bottom = y;
        // A bottom of -1 means no ink was found in the range, which would make the comparison
        // meaningless.
        EXPECT_GE(bottom, 0) << name << " " << text.toStdString();
        // Mapped into the dialog so that rows of two different labels can be compared.
        return label->mapTo(dialog, QPoint(0, bottom)).y();
    };
    EXPECT_EQ(text(dialog, "primary_total"), QStringLiteral("$12.5"));
    EXPECT_EQ(text(dialog, "secondary_total"), QStringLiteral("51,250៛"));
    // The primary total's last digit (after 0) and the riel total's digit before the sign (after
    // 1) must end within one pixel of each other.
    EXPECT_NEAR(digitBottom("primary_total", 0), digitBottom("secondary_total", 1), 1);
    dialog->reject();
}

// A window 400 px high is shorter than the payment dialog: the dialog stays inside the window
// and its body scrolls; its buttons stay within reach and pay.
TEST_F(CheckoutTest, ThePaymentDialogFitsAShortWindowAndScrolls)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) { store.secondaryCurrency = riel(4100); });
    auto pos = openPos(1000);
    // Setting the window handle's geometry makes the screen 400 high; the wait lets the resize
    // reach the widget.
    pos->windowHandle()->setGeometry(QRect(50, 40, 1000, 400));
    ASSERT_TRUE(test::waitUntil([&] { return pos->height() == 400; }));
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    const QRect window = pos->geometry();
    const QRect shown = dialog->geometry();
    // The dialog must lie inside the window rather than run past its bottom.
    EXPECT_TRUE(window.contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << " x " << shown.height();
    auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
    ASSERT_TRUE(body);
    // A positive scroll range shows that the body was shrunk to fit and scrolls.
    EXPECT_GT(body->verticalScrollBar()->maximum(), 0) << shown.height();
    QPushButton* submit = dialog->confirmButton();
    // The confirm button's centre in dialog coordinates; it is checked against the window and then
    // clicked there through the dialog's window handle.
    const QPoint at = submit->mapTo(dialog, submit->rect().center());
    EXPECT_TRUE(window.contains(dialog->mapToGlobal(at)));
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, at);
    // The click pays, so one order is posted.
    EXPECT_TRUE(test::waitUntil([&] { return postedOrders().size() == 1; }));
}

// A window with room for the whole dialog shows it whole: nothing of it scrolls out of sight
// (the payment methods under the note) because the screen is small.
TEST_F(CheckoutTest, ThePaymentDialogShowsWholeWhereTheWindowHasRoom)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) {
        store.secondaryCurrency = riel(4100);
        // A shop with several ways to pay: the dialog is taller than two thirds of the screen.
        std::vector<std::shared_ptr<PaymentMethod>> methods;
        // Ten bank methods plus cash make the body tall.
        for (qint64 id = 1; id <= 10; ++id)
            methods.push_back(std::make_shared<PaymentMethod>(
                PaymentMethod {id, QStringLiteral("Bank %1").arg(id)}));
        store.paymentMethods = std::move(methods);
    });
    auto pos = openPos(1000);
    const QRect available = pos->screen()->availableGeometry();
    // The window takes the screen's whole available height at a width of 1000.
    pos->windowHandle()->setGeometry(QRect(available.topLeft(), QSize(1000, available.height())));
    ASSERT_TRUE(test::waitUntil([&] { return pos->height() == available.height(); }));
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
    ASSERT_TRUE(body);
    const int content = body->widget()->sizeHint().height();
    // These two asserts pin the size: over two thirds of the screen, yet 150 px short of the
    // window, so a cap at two thirds would make the body scroll.
    ASSERT_GT(content, available.height() * 2 / 3) << "taller than two thirds of the screen";
    ASSERT_LT(content, available.height() - 150) << "room to spare in the window";
    // A scroll range of 0 shows that the body got its full height.
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0) << dialog->height();
    dialog->reject();
}

TEST_F(CheckoutTest, ARateOfZeroLeavesTheConvertedFieldEmpty)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) { store.secondaryCurrency = riel(0); });
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // With a rate of 0, convert gives nothing, so the riel field stays empty and the riel total
    // shows "-".
    EXPECT_EQ(child<QLineEdit>(dialog, "secondaryAmount")->text(), QString());
    EXPECT_EQ(text(dialog, "secondary_total"), QStringLiteral("-"));
    QLineEdit* secondary = child<QLineEdit>(dialog, "secondaryAmount");
    // Typed riel cannot be converted back either, so the primary field stays empty.
    QTest::keyClicks(secondary, QStringLiteral("100"));
    EXPECT_EQ(child<QLineEdit>(dialog, "primaryAmount")->text(), QString());
    // No label may show the results of a division by zero as inf or nan.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("inf")))
            << label->objectName().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("nan")))
            << label->objectName().toStdString();
    }
    dialog->reject();
}

TEST_F(CheckoutTest, AnEmptyAmountCompletesTheSaleWithoutAPayment)
{
    useStore("mart");
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    QLineEdit* primary = child<QLineEdit>(dialog, "primaryAmount");
    // Select-all and backspace leave the field with no amount at all.
    primary->selectAll();
    QTest::keyClick(primary, Qt::Key_Backspace);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return postedOrders().size() == 1; }));
    // The order is still completed with status A, and carries no payment, whether the key is
    // missing, null or an empty array.
    const Json sent = postedOrders().front().json;
    EXPECT_EQ(sent["status"], "A");
    EXPECT_TRUE(
        !sent.contains("payments") || sent["payments"].is_null() || sent["payments"].empty())
        << sent.dump();
    // Without automatic receipts the receipt dialog opens; the cart is a new sale.
    auto* receipt = dialogOf<ReceiptDialog>(pos.get());
    ASSERT_TRUE(receipt);
    // The cart is emptied for a new sale and the payment dialog is gone.
    EXPECT_TRUE(sale().items().empty());
    EXPECT_FALSE(pos->findChild<PaymentDialog*>());
    EXPECT_EQ(banner(pos.get()), QStringLiteral("Order completed"));
    receipt->reject();
}

// An amount that is no number, or one typed past the bound, is refused with the reason: the
// dialog stays and nothing is sent, rather than completing the sale without a payment.
TEST_F(CheckoutTest, AnAmountThatIsNoNumberIsRefusedAndNothingIsSent)
{
    useStore("mart");
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    QLineEdit* primary = child<QLineEdit>(dialog, "primaryAmount");
    QWindow* window = primary->window()->windowHandle();
    // One case: a number with two points is typed in full and is refused on confirm.
    for (const auto& [keys, reason] :
        {std::pair {"1.2.3", QStringLiteral("Enter a valid number")}}) {
        primary->setFocus();
        primary->selectAll();
        QTest::keyClick(window, Qt::Key_Backspace);
        test::typeAsAPerson(window, QString::fromLatin1(keys));
        EXPECT_EQ(primary->text(), QString::fromLatin1(keys));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The dialog is still open and shows the reason, and nothing has been posted.
        ASSERT_EQ(pos->findChild<PaymentDialog*>(), dialog) << "refused: the dialog stays";
        EXPECT_EQ(banner(dialog), reason) << keys;
    }
    // An amount takes no more digits than the largest amount has.
    primary->selectAll();
    QTest::keyClick(window, Qt::Key_Backspace);
    // Thirteen digits typed leave twelve: the field stops taking digits at the length of the
    // largest amount.
    test::typeAsAPerson(window, QStringLiteral("1000000000000"));
    EXPECT_EQ(primary->text(), QStringLiteral("100000000000"));
    EXPECT_TRUE(postedOrders().empty());

    primary->setFocus();
    primary->selectAll();
    QTest::keyClick(window, Qt::Key_Backspace);
    // A valid amount after the refusals completes the sale with one payment of 12.5.
    test::typeAsAPerson(window, QStringLiteral("12.5"));
    EXPECT_EQ(primary->text(), QStringLiteral("12.5"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return postedOrders().size() == 1; }));
    const Json sent = postedOrders().front().json;
    ASSERT_TRUE(sent.contains("payments") && sent["payments"].size() == 1) << sent.dump();
    EXPECT_EQ(sent["payments"][0]["amount"], Json(12.5));
    auto* receipt = dialogOf<ReceiptDialog>(pos.get());
    ASSERT_TRUE(receipt);
    receipt->reject();
}

// A message is seen and never lies over a dialog's buttons: a refusal raised in a small dialog
// leaves its buttons pressable, and the success of a sale shows beside the receipt it opens.
TEST_F(CheckoutTest, MessagesAreSeenAndNeverLieOverADialog)
{
    useStore("mart");
    auto pos = openPos();
    pos->resize(1280, 720);
    // True when the frame of any visible dialog window meets the banner's rectangle on screen.
    const auto overDialogs = [](NotificationBanner* banner) {
        const QRect shown(banner->mapToGlobal(QPoint(0, 0)), banner->size());
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(window) && window->isVisible()
                && window->frameGeometry().intersects(shown))
                return true;
        return false;
    };
    fillTwelveFifty(pos.get());
    click(pos.get(), "saveOrder");
    auto* ask = dialogOf<ConfirmDialog>(pos.get());
    ASSERT_TRUE(ask);
    // Confirm is pressed with the title still empty, so the save is refused.
    test::clickThrough(ask->confirmButton());
    NotificationBanner* refusal = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The refusal is raised on the ask dialog and found through NotificationBanner::current.
        refusal = NotificationBanner::current(ask);
        return refusal && refusal->isVisible();
    }));
    EXPECT_EQ(refusal->message(), QStringLiteral("Please input the title"));
    // The banner lies clear of every visible dialog, so the buttons stay pressable.
    EXPECT_FALSE(overDialogs(refusal));
    // While it shows, the title is typed and Confirm pressed: the sale is saved.
    QTest::keyClicks(child<TextFieldWidget>(ask, "saveTitle")->lineEdit(), QStringLiteral("Dara"));
    ASSERT_TRUE(NotificationBanner::current(ask));
    test::clickThrough(ask->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] {
        // The save has ended once one order is posted, the cart is empty and the store is no
        // longer inserting.
        return postedOrders().size() == 1 && sale().items().empty() && !sale().inserting();
    }));

    fillTwelveFifty(pos.get());
    PaymentDialog* payment = openPayment(pos.get());
    ASSERT_TRUE(payment);
    // Paying opens the receipt dialog and raises the completed message on the screen.
    test::clickThrough(payment->confirmButton());
    auto* receipt = dialogOf<ReceiptDialog>(pos.get());
    ASSERT_TRUE(receipt);
    NotificationBanner* completed = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        completed = NotificationBanner::current(pos.get());
        return completed && completed->message() == QStringLiteral("Order completed");
    }));
    ASSERT_TRUE(test::waitUntil([&] { return receipt->isVisible(); }));
    // Pending events run so that the receipt is placed before the overlap check.
    test::processPending();
    EXPECT_TRUE(completed->isVisible());
    EXPECT_FALSE(overDialogs(completed)) << "the receipt hides no part of the message";
    receipt->reject();
}

TEST_F(CheckoutTest, PayingPrintsTheReceiptOfTheSaleWhenReceiptsPrintThemselves)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) { store.autoPrintReceipt = true; });
    // Both the store and the printer have automatic receipts on.
    addAutomaticPrinter();
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // One job goes to the local printer at port 9100, and no receipt dialog opens.
    ASSERT_TRUE(test::waitUntil([&] { return network().jobs.size() == 1; }));
    EXPECT_EQ(network().jobs.front().target, QStringLiteral("127.0.0.1:9100"));
    EXPECT_FALSE(pos->findChild<ReceiptDialog*>()) << "printed, not shown";
    const Json sent = postedOrders().front().json;
    EXPECT_EQ(sent["payments"][0]["amount"], 12.5);

    // The raster is the receipt of the stored sale, with its line.
    const std::shared_ptr<Order> stored = sale().insertOrderResponse();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->items->size(), 1u);
    EXPECT_EQ(stored->items->front()->name, QStringLiteral("Water"));
    // Built from the order as the back end answered it, with the store and the primary currency,
    // in English.
    const Receipt expected(locator.get<CurrentContext>().store().get(), stored.get(),
        locator.get<CurrentContext>().primaryCurrency().get(), QStringLiteral("en"), 24);
    // The printed raster is decoded back into an image.
    const QImage printed = test::decodeRaster(network().jobs.front().bytes);
    ASSERT_FALSE(printed.isNull());
    // The rendered receipt goes through test::thresholded before the exact comparison with the
    // decoded job.
    EXPECT_EQ(printed, test::thresholded(renderLayout(expected)));
}

TEST_F(CheckoutTest, BillingPrintsTheReceiptWhenReceiptsPrintThemselves)
{
    useStore("restaurant", {}, {}, {}, [](StoreModel& store) { store.autoPrintReceipt = true; });
    addAutomaticPrinter();
    auto pos = openPos();
    click(pos.get(), "billOrder");
    // An empty cart is refused with a message before anything is sent.
    EXPECT_EQ(banner(pos.get()), QStringLiteral("No items to bill"));
    fillTwelveFifty(pos.get());
    // The second press lands while the first bill is still being sent.
    click(pos.get(), "billOrder");
    click(pos.get(), "billOrder");
    ASSERT_TRUE(test::waitUntil([&] { return network().jobs.size() == 1; }));
    // Only one order goes out, with status B, and it prints once.
    EXPECT_EQ(postedOrders().size(), 1u) << "a second press while the first is on its way";
    EXPECT_EQ(postedOrders().front().json["status"], "B");
    EXPECT_FALSE(pos->findChild<ReceiptDialog*>());
    EXPECT_EQ(banner(pos.get()), QStringLiteral("Order completed"));
}

TEST_F(CheckoutTest, TheReceiptDialogPrintsAndSharesIntoTheDocumentsFolder)
{
    // The store has no automatic receipts, so billing opens the receipt dialog even though the
    // printer has them on.
    useStore("restaurant");
    addAutomaticPrinter();
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    click(pos.get(), "billOrder");
    auto* receipt = dialogOf<ReceiptDialog>(pos.get());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(postedOrders().front().json["status"], "B");
    // Confirm prints to the printer and keeps the dialog open.
    QTest::mouseClick(receipt->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return network().jobs.size() == 1; }));
    EXPECT_TRUE(receipt->isVisible()) << "print keeps the dialog open";
    // Cancel shares the receipt: an image whose name starts with order- is written into the
    // documents folder and handed to open.
    QTest::mouseClick(receipt->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(RecordingDocuments::opened.size(), 1);
    const QFileInfo shared(RecordingDocuments::opened.front());
    EXPECT_EQ(shared.absolutePath(), QDir(graph.databaseFolder()).absolutePath());
    EXPECT_TRUE(shared.fileName().startsWith(QStringLiteral("order-")));
    // The written file reads back as an image with a positive width.
    EXPECT_TRUE(QImage(shared.filePath()).width() > 0);
    EXPECT_TRUE(receipt->isVisible());
    receipt->reject();
}

TEST_F(CheckoutTest, WithThePrintOptionPayingOpensOnlyTheInvoice)
{
    useStore("mart", {}, {}, {}, [](StoreModel& store) {
        store.showPrintOption = true;
        store.autoPrintReceipt = true;
    });
    addAutomaticPrinter();
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // The number of order-list loads before paying, to check that paying adds none.
    const size_t savedLoads = requestsTo("GET", "/api/orders").size();
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QWidget* viewer = nullptr;
    // Paying opens the invoice viewer.
    ASSERT_TRUE(test::waitUntil([&] {
        viewer = pos->window()->findChild<PdfViewer*>();
        return viewer && viewer->isVisible();
    }));
    ASSERT_TRUE(test::settle(backend));
    // With the print option on, nothing prints, no receipt dialog or banner shows, and the saved
    // orders are not reloaded.
    EXPECT_TRUE(network().jobs.isEmpty());
    EXPECT_FALSE(pos->findChild<ReceiptDialog*>());
    EXPECT_FALSE(NotificationBanner::current(pos.get()));
    EXPECT_EQ(requestsTo("GET", "/api/orders").size(), savedLoads);
    // Closes the viewer's window so that it does not outlive the test.
    viewer->window()->close();
}

TEST_F(CheckoutTest, SavingAsksForATitleThenReloadsResetsAndSaysSo)
{
    useStore("mart");
    auto pos = openPos();
    click(pos.get(), "saveOrder");
    // An empty cart is refused before any title is asked for.
    EXPECT_EQ(banner(pos.get()), QStringLiteral("No items to save"));
    fillTwelveFifty(pos.get());
    click(pos.get(), "saveOrder");
    auto* ask = dialogOf<ConfirmDialog>(pos.get());
    ASSERT_TRUE(ask);
    // The title dialog is told apart by its object name.
    ASSERT_EQ(ask->objectName(), QStringLiteral("saveTitleDialog"));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    // Confirming with no title keeps the dialog open and shows a message.
    EXPECT_EQ(banner(ask), QStringLiteral("Please input the title"));
    EXPECT_TRUE(ask->isVisible());
    QTest::keyClicks(child<TextFieldWidget>(ask, "saveTitle")->lineEdit(), QStringLiteral("Dara"));
    const size_t savedLoads = requestsTo("GET", "/api/orders").size();
    // Twice at once: the sale goes once. The back end answers slowly, so the second click
    // lands while the first save still runs, however fast the machine.
    backend.setFailure(
        {test::Failure::Kind::Delay, {}, std::chrono::milliseconds(300), "/orders", 1});
    // The delayed save starts and the dialog closes at once.
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<ConfirmDialog*>(); }));
    // This press comes while the first save is still held back by the 300 ms delay.
    click(pos.get(), "saveOrder");
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    // Only one order is posted, with status P and the typed title.
    EXPECT_EQ(postedOrders().size(), 1u);
    EXPECT_EQ(postedOrders().front().json["status"], "P");
    EXPECT_EQ(postedOrders().front().json["title"], "Dara");
    EXPECT_EQ(banner(pos.get()), QStringLiteral("Order saved"));
    // A GET to the orders list after the save shows that the saved orders are reloaded.
    EXPECT_TRUE(test::waitUntil([&] {
        return requestsTo("GET", "/api/orders").size() > savedLoads;
    })) << "the saved orders reload";
    // A mart sends no kitchen tickets.
    EXPECT_TRUE(network().jobs.isEmpty()) << "a mart has no kitchen";
}

TEST_F(CheckoutTest, ARestaurantSavePicksTableAndGuestsAndPrintsOneTicketPerPrinter)
{
    useStore("restaurant");
    // Only the open table can be picked; its id is kept to find its button and to check the
    // table_id sent.
    const qint64 window = backend.add(
        storeId, "tables", Json {{"name", "Window"}, {"status", true}, {"person_count", 4}});
    backend.add(storeId, "tables", Json {{"name", "Closed"}, {"status", false}});
    auto pos = openPos();
    // Kitchen A, no printer, kitchen A again (its own port), bar B.
    const auto dish = [&](qint64 id, const char* name, const char* address, const char* port) {
        auto product = std::make_shared<Product>();
        product->id = id;
        product->uuid = QStringLiteral("dish-%1").arg(id);
        product->name = QString::fromLatin1(name);
        product->price = 2;
        // With no address the product gets no category at all; without a port the printer's port
        // is left unset.
        if (address) {
            product->category = std::make_shared<Category>();
            product->category->printer = std::make_shared<PrinterModel>();
            product->category->printer->address = QString::fromLatin1(address);
            if (port)
                product->category->printer->port = QString::fromLatin1(port);
        }
        return product;
    };
    // Soup and Fish share the first address at different ports, Rice has no printer, and Beer goes
    // to a second address with no port.
    sale().addToCart(dish(501, "Soup", "10.0.0.5", "9101"));
    sale().addToCart(dish(502, "Rice", nullptr, nullptr));
    sale().addToCart(dish(503, "Fish", "10.0.0.5", "9300"));
    sale().addToCart(dish(504, "Beer", "10.0.0.6", nullptr));

    click(pos.get(), "saveOrder");
    auto* picker = dialogOf<SelectTableAndPerson>(pos.get());
    ASSERT_TRUE(picker);
    // The tables load after the dialog opens; the wait is for the open table's button.
    ASSERT_TRUE(test::waitUntil([&] {
        return picker->findChild<QPushButton*>(QStringLiteral("table_%1").arg(window));
    })) << "tables arriving after the dialog opened appear";
    // There is one button only, because the closed table is not offered.
    EXPECT_EQ(picker->findChild<QWidget*>(QStringLiteral("tableButtons"))
                  ->findChildren<QPushButton*>()
                  .size(),
        1)
        << "a closed table is not offered";
    // The 20 button fills the guest field with 20.
    QTest::mouseClick(child<QPushButton>(picker, "person_20"), Qt::LeftButton);
    QLineEdit* persons = child<QLineEdit>(picker, "personCount");
    EXPECT_EQ(persons->text(), QStringLiteral("20"));
    struct Case {
        const char* typed;
        qint64 stored;
    };
    // apply writes the typed count into the order: "2.5" and an empty field both store 0, while
    // "25" stores 25.
    for (const Case& c : {Case {"2.5", 0}, Case {"", 0}, Case {"25", 25}}) {
        persons->clear();
        QTest::keyClicks(persons, QString::fromLatin1(c.typed));
        picker->apply();
        EXPECT_EQ(sale().newOrder()->personCount, c.stored) << c.typed;
    }
    // The 20 button is no longer marked once the field holds another count.
    EXPECT_FALSE(child<QPushButton>(picker, "person_20")->property("selected").toBool());
    QTest::mouseClick(
        picker->findChild<QPushButton*>(QStringLiteral("table_%1").arg(window)), Qt::LeftButton);
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sale().insertOrderResponse() != nullptr; }));
    // Four lines make two tickets: one for the first address at Soup's port 9101 and one for the
    // second address at 9100.
    ASSERT_TRUE(test::waitUntil([&] { return network().jobs.size() == 2; }));
    const Json sent = postedOrders().front().json;
    EXPECT_EQ(sent["status"], "P");
    EXPECT_EQ(sent["table_id"], window);
    EXPECT_EQ(sent["person_count"], 25);
    // The lines without a kitchen printer make a ticket with no address, which no printer
    // takes.
    QStringList targets;
    for (const auto& job : network().jobs)
        targets << job.target;
    // Fish, at port 9300, adds no third job.
    EXPECT_EQ(
        targets, (QStringList {QStringLiteral("10.0.0.5:9101"), QStringLiteral("10.0.0.6:9100")}))
        << "grouped by address in the order of their first line, at the first line's port";
}

TEST_F(CheckoutTest, SavedOrdersComeBackIntoTheCart)
{
    useStore("restaurant");
    // The clock is fixed so that the two saved orders read as a minute and two hours old.
    graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    // A cooking order with a title and a pending one without, a minute and two hours old by the
    // fixed clock.
    backend.add(storeId, "orders",
        Json {{"status", "K"}, {"title", "Dara"}, {"total", 6}, {"uuid", "saved-1"},
            {"created_at", "2026-03-01 11:59:00"},
            {"items",
                Json::array({Json {{"name", "Soup"}, {"price", 3}, {"quantity", 2},
                    {"completed_quantity", 2}}})}});
    backend.add(storeId, "orders",
        Json {{"status", "P"}, {"total", 2}, {"uuid", "saved-2"},
            {"created_at", "2026-03-01 10:00:00"}});
    auto pos = openPos();
    // The cart holds three waters, which taking an order back must replace.
    sale().addToCart(product(pos.get(), "Water"), {}, 3);
    // The button's count property shows the saved orders once they have loaded.
    ASSERT_TRUE(test::waitUntil([&] {
        return child<QToolButton>(pos.get(), "savedOrders")->property("count").toInt() == 2;
    }));
    click(pos.get(), "savedOrders");
    auto* dialog = dialogOf<SavedOrdersDialog>(pos.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("Saved(2)"));
    auto* rows = child<RecordTableView>(dialog, "savedOrderRows");
    ASSERT_EQ(rows->model()->rowCount(), 2);
    // Rows are keyed by their first cell, since the order of the list is not checked.
    std::map<QString, int> byLabel;
    for (int row = 0; row < 2; ++row)
        byLabel[rows->model()->index(row, 0).data().toString()] = row;
    const QString first = QStringLiteral("Dara\na minute ago");
    ASSERT_TRUE(byLabel.count(first)) << byLabel.begin()->first.toStdString();
    // An order without a title shows "-" before its age.
    EXPECT_TRUE(byLabel.count(QStringLiteral("-\n2 hours ago")));
    const int dara = byLabel[first];
    // The cooking order's status reads Cooked and its total reads $6.
    EXPECT_EQ(rows->model()->index(dara, 1).data().toString(), QStringLiteral("Cooked"));
    EXPECT_EQ(rows->model()->index(dara, 2).data().toString(), QStringLiteral("$6"));

    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
        rows->visualRect(rows->model()->index(dara, 0)).center());
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<SavedOrdersDialog*>(); }));
    // Kept to check, after the language loop, that reopening the list did not change the cart.
    const std::shared_ptr<const Order> resumed = sale().newOrder();
    ASSERT_EQ(sale().items().size(), 1u) << "the cart's lines were replaced";
    EXPECT_EQ(sale().items()[0]->name, QStringLiteral("Soup"));
    EXPECT_EQ(sale().newOrder()->uuid, QStringLiteral("saved-1"));
    EXPECT_EQ(child<RecordTableView>(pos.get(), "cartLines")->model()->rowCount(), 1);

    // The ages read in the interface's language.
    for (const auto& [code, twoHours] :
        {std::pair {"km", u"2 \u1798\u17c9\u17c4\u1784\u1798\u17bb\u1793"},
            std::pair {"zh", u"2 \u5c0f\u65f6\u524d"}}) {
        // Each pair holds a language code and the expected text of the two-hour age; after each
        // change the list is opened again and must show the age in that language.
        locator.get<LanguageStore>().changeLanguage(QString::fromLatin1(code));
        click(pos.get(), "savedOrders");
        auto* again = dialogOf<SavedOrdersDialog>(pos.get());
        ASSERT_TRUE(again);
        auto* list = child<RecordTableView>(again, "savedOrderRows");
        QStringList labels;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            labels << list->model()->index(row, 0).data().toString();
        EXPECT_TRUE(labels.contains(QStringLiteral("-\n") + QString::fromUtf16(twoHours)))
            << code << " " << labels.join(QStringLiteral(" | ")).toStdString();
        // Closed without choosing, so the cart keeps the order that was taken back.
        again->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<SavedOrdersDialog*>(); }));
    }
    EXPECT_EQ(sale().newOrder(), resumed);
}

} // namespace

namespace {

// A mart whose back end is out of reach when the sale is paid.
class OfflineCheckoutTest : public CheckoutTest {
protected:
    // Makes the fixture start without reaching the back end.
    bool startOffline() const override { return true; }
    // The sale screen with two soaps of 2.5 in the cart.
    std::unique_ptr<PosScreen> openWithTwoSoaps()
    {
        // Built directly at 1600 × 900 rather than through openPos; the soap does not come from
        // the grid, and two of them make 5.
        auto pos = std::make_unique<PosScreen>();
        pos->resize(1600, 900);
        pos->show();
        auto soap = std::make_shared<Product>();
        soap->id = 77;
        soap->uuid = QStringLiteral("soap");
        soap->name = QStringLiteral("Soap");
        soap->price = 2.5;
        sale().addToCart(soap, {}, 2);
        return pos;
    }
};

TEST_F(OfflineCheckoutTest, APaidSaleIsKeptHereAndSentOnceWhenTheBackEndReturns)
{
    useStore("mart");
    auto pos = openWithTwoSoaps();
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // Paying offline still completes the sale, opens the receipt and empties the cart.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    auto* receipt = dialogOf<ReceiptDialog>(pos.get());
    ASSERT_TRUE(receipt) << "the sale was stored here";
    EXPECT_EQ(banner(pos.get()), QStringLiteral("Order completed"));
    receipt->reject();
    EXPECT_TRUE(sale().items().empty());

    // The order list shows it first, without a server id: not yet sent.
    test::await(orders().getOrders());
    // The kept sale is listed with no server id, status completed, a total of 5 and one payment of
    // 5.
    const auto& listed = orders().ordersResponse();
    ASSERT_TRUE(listed && listed->data && listed->data->size() == 1);
    const Order& kept = *listed->data->front();
    EXPECT_FALSE(kept.id);
    EXPECT_EQ(kept.status, OrderStatus::completed);
    EXPECT_EQ(kept.total, 5.0);
    ASSERT_TRUE(kept.payments && kept.payments->size() == 1);
    EXPECT_EQ(kept.payments->front()->amount, 5.0);
    // The list belongs to the orders' store, which the restart below replaces.
    ASSERT_TRUE(kept.uuid);
    // Copied to a std::string so that the check after the rebuild does not read the old list.
    const std::string keptUuid = kept.uuid->toStdString();
    pos.reset();

    // The program starts again and the back end answers: the sale goes once.
    graph.rebuild(backend.baseUrl());
    // The secret store of the tests keeps the token for one run only.
    test::await(locator.get<SharedPreferenceHelper>().saveAuthToken(
        QString::fromStdString(backend.issueToken(ownerId))));
    // After the restart the token is saved again and the stores are initialised, which must
    // restore the current store.
    auto& stores = locator.get<StoreStore>();
    std::optional<bool> restored = test::await(stores.init());
    ASSERT_TRUE(locator.get<CurrentContext>().store());
    // sendTempData runs twice and both runs are accepted; the back end must hold the sale once
    // under the kept uuid, and the second run has nothing left to send.
    for (int push = 0; push < 2; ++push) {
        const SendTempResult sent = test::await(stores.sendTempData());
        EXPECT_TRUE(isSendTempAccepted(sent)) << sendTempResultText(sent).toStdString();
    }
    const std::vector<Json> received = backend.records(storeId, "orders");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front()["uuid"], keptUuid);
    EXPECT_EQ(requestsTo("POST", "/api/orders/send-temp").size(), 1u)
        << "nothing left to send the second time";
    (void)restored;
}

} // namespace

namespace {

TEST_F(CheckoutTest, ThePaymentDialogStaysOpenWhileItsPaymentIsSent)
{
    useStore("mart");
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // The gate holds POSTs to the orders endpoint until it is opened, so the payment stays on its
    // way.
    const int gate = backend.closeGate("POST", "/api/orders");
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // Every way out while the payment is on its way.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Escape, the cross and close() all come while the request waits, and the dialog stays visible
    // through each of them.
    QTest::mouseClick(child<QToolButton>(dialog, "confirmClose"), Qt::LeftButton);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    // The sale store's payment keeps the 12.5 that was sent.
    ASSERT_TRUE(sale().salePayment());
    EXPECT_EQ(sale().salePayment()->amount, 12.5) << "the payment sent is untouched";

    // Opening the gate lets the sale complete with one post that carries 12.5.
    backend.openGate(gate);
    auto* receipt = dialogOf<ReceiptDialog>(pos.get());
    ASSERT_TRUE(receipt) << "the sale was paid";
    EXPECT_EQ(banner(pos.get()), QStringLiteral("Order completed"));
    EXPECT_EQ(postedOrders().size(), 1u);
    EXPECT_EQ(postedOrders().front().json["payments"][0]["amount"], 12.5);
    receipt->reject();
}

TEST_F(CheckoutTest, WhileASaleIsOnItsWayTheCartIsLockedAndCannotBePaid)
{
    useStore("mart");
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    // With the title set, the save needs no prompt and goes straight to the gated request.
    sale().setTitle(QStringLiteral("Dara"));
    const int gate = backend.closeGate("POST", "/api/orders");
    click(pos.get(), "saveOrder");
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // The cart panel is disabled while the save waits.
    EXPECT_FALSE(child<QWidget>(pos.get(), "cartPanel")->isEnabled());
    tap(child<ProductGrid>(pos.get(), "productGrid"), "Water");
    // Even a direct call on the store adds nothing, so the lock is kept by the sale store and not
    // only by the disabled panel.
    sale().addToCart(product(pos.get(), "Cookie"));
    // Pay opens no dialog for a sale that is on its way.
    click(pos.get(), "payOrder");
    EXPECT_FALSE(pos->findChild<PaymentDialog*>()) << "no payment for a sale on its way";
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_EQ(sale().items().front()->quantity, 25.0) << "nothing was added meanwhile";

    backend.openGate(gate);
    // Once the gate opens, the cart empties, the panel is enabled again and one order with the
    // single line has gone out.
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    EXPECT_TRUE(child<QWidget>(pos.get(), "cartPanel")->isEnabled());
    ASSERT_EQ(postedOrders().size(), 1u);
    EXPECT_EQ(postedOrders().front().json["status"], "P");
    EXPECT_EQ(postedOrders().front().json["items"].size(), 1u);
    EXPECT_FALSE(pos->findChild<PaymentDialog*>());
}

TEST_F(CheckoutTest, AScanAfterATapOnTheGridIsAScan)
{
    // A product with a barcode, added before the store is chosen.
    addProduct(Json {
        {"name", "Mineral Water"}, {"uuid", "mineral"}, {"barcode", "8850555"}, {"price", 0.75}});
    useStore("mart");
    auto pos = openPos();
    // The window must be active for key clicks to reach the focused widget.
    pos->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pos.get()));
    pos->setFocus();
    ProductGrid* grid = child<ProductGrid>(pos.get(), "productGrid");
    // A scanner types into whatever holds the focus.
    const auto scanHere = [&](const char* code) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : pos.get();
        // atScannerPace hands each key of the code to the lambda at a scanner's timing.
        test::atScannerPace(
            QString::fromLatin1(code), [target](auto key) { QTest::keyClick(target, key); });
    };
    // The quantity of the first line with the given name, or 0.
    const auto quantityOf = [&](const char* name) {
        for (const auto& line : sale().items()) {
            if (line->name == QString::fromLatin1(name))
                return line->quantity.value_or(0);
        }
        return 0.0;
    };

    // After the tap, the scan's keys go to whatever widget the tap left focused.
    tap(grid, "Water");
    scanHere("8850555");
    ASSERT_TRUE(test::waitUntil([&] { return quantityOf("Mineral Water") == 1; }));
    // The scan adds the scanned product only, and the tapped product stays at 1.
    EXPECT_EQ(quantityOf("Water"), 1.0) << "the tapped tile is not added again";

    // A click on the grid's empty space, then a scan.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
        QPoint(grid->viewport()->width() - 5, grid->viewport()->height() - 5));
    // A click on empty grid space must not stop the next scan either.
    scanHere("8850555");
    ASSERT_TRUE(test::waitUntil([&] { return quantityOf("Mineral Water") == 2; }));
    EXPECT_EQ(quantityOf("Water"), 1.0);
}

TEST_F(CheckoutTest, ThePadGoesOnFromWhatTheKeyboardTyped)
{
    useStore("mart");
    auto pos = openPos();
    sale().addToCart(product(pos.get(), "Water"));
    struct Case {
        const char* typed; // replaces the field's text with the keyboard
        std::vector<const char*> pad;
        const char* shown;
        double applied;
    };
    // "12.3" typed and then 4 on the pad gives 12.34; an emptied field and then ".", "0", "5"
    // gives ".05", applied as 0.05.
    for (const Case& c :
        {Case {"12.3", {"4"}, "12.34", 12.34}, Case {"", {".", "0", "5"}, ".05", 0.05}}) {
        SCOPED_TRACE(c.typed);
        tapLine(pos.get(), 0);
        auto* dialog = dialogOf<CartLineDialog>(pos.get());
        ASSERT_TRUE(dialog);
        QLineEdit* field = child<QLineEdit>(dialog, "lineQuantity");
        // Select-all and backspace empty the field with key events before typing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        for (const char* key : c.pad)
            click(dialog, (std::string("key_") + key).c_str());
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CartLineDialog*>(); }));
        // value_or(0) turns a missing quantity into a failed check rather than a crash.
        EXPECT_DOUBLE_EQ(sale().items()[0]->quantity.value_or(0), c.applied);
    }
}

TEST_F(CheckoutTest, ADiscountPastTheSubtotalIsRefused)
{
    useStore("mart");
    auto pos = openPos();
    fillTwelveFifty(pos.get());
    struct Case {
        const char* type;
        const char* value;
        const char* message; // nullptr: taken
        double total;
    };
    // The subtotal is 12.5: 150 % and a flat 12.51 are past it and "1.2.3" is no number, while a
    // flat 12.5 and 100 % are taken and leave a total of 0.
    for (const Case& c : {Case {"discountPercentage", "150",
                              "A percentage discount must be between 0 and 100.", 12.5},
             Case {"discountFlat", "12.51", "The discount cannot be more than the subtotal.", 12.5},
             Case {"discountFlat", "1.2.3", "Enter a valid number", 12.5},
             // The point of a percentage does not get in: 125 is refused, never taken as none.
             Case {"discountPercentage", "12.5", "A percentage discount must be between 0 and 100.",
                 12.5},
             Case {"discountFlat", "12.5", nullptr, 0.0},
             Case {"discountPercentage", "100", nullptr, 0.0}}) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        click(pos.get(), "discountButton");
        auto* dialog = dialogOf<DiscountDialog>(pos.get());
        ASSERT_TRUE(dialog);
        // The type button is clicked before typing, so the value is checked against that type.
        click(dialog, c.type);
        QLineEdit* field = child<QLineEdit>(dialog, "discountValue");
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.value));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // A refused value keeps the dialog open with the reason, and the dialog is then cancelled;
        // either way the wait below sees it closed.
        if (c.message) {
            ASSERT_EQ(pos->findChild<DiscountDialog*>(), dialog) << "refused: the dialog stays";
            EXPECT_EQ(banner(dialog), QString::fromUtf8(c.message));
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<DiscountDialog*>(); }));
        // -1 stands for a missing total and would fail every case.
        EXPECT_DOUBLE_EQ(sale().newOrder()->total.value_or(-1), c.total);
        // Resets the order to a percentage discount with no value before the next case.
        sale().calculate(QStringLiteral("percentage"), QString());
    }
}

TEST_F(CheckoutTest, AQuantityOfNanOrInfIsRefused)
{
    useStore("mart");
    auto pos = openPos();
    for (const char* typed : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(typed);
        // Tapping Glass opens the add-to-cart dialog with its quantity field.
        tap(child<ProductGrid>(pos.get(), "productGrid"), "Glass");
        AddToCartDialog* dialog = addDialog(pos.get());
        ASSERT_TRUE(dialog);
        QLineEdit* field = child<QLineEdit>(dialog, "quantityField");
        field->selectAll();
        // The field opens holding 1 and select-all is on, so a key that gets in replaces it, and
        // the text then shows whether the first key got in.
        QTest::keyClicks(field, QString::fromLatin1(typed));
        // A minus gets in (it is answered on "add"), no letter does.
        EXPECT_EQ(field->text(), QLatin1String(typed[0] == '-' ? "-" : "1")) << "a letter got in";
        // Put there all the same, it is refused with the reason.
        field->setText(QString::fromLatin1(typed));
        // setText put the text in past the field's key checks, so the confirm here has to refuse
        // it on its own.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_EQ(pos->findChild<AddToCartDialog*>(), dialog) << "refused: the dialog stays";
        EXPECT_EQ(banner(dialog), QStringLiteral("Enter a valid number"));
        dialog->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<AddToCartDialog*>(); }));
    }
    // None of the three values reached the cart.
    EXPECT_TRUE(sale().items().empty());
}

TEST_F(OfflineCheckoutTest, ThePaymentKeptOfflineIsTheOneTypedEvenIfTheDialogIsClosed)
{
    useStore("mart");
    auto pos = openWithTwoSoaps();
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // Escape right after confirm must not undo or change the payment kept here.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
    auto* receipt = dialogOf<ReceiptDialog>(pos.get());
    ASSERT_TRUE(receipt) << "the sale was kept here";
    receipt->reject();

    test::await(orders().getOrders());
    const auto& listed = orders().ordersResponse();
    ASSERT_TRUE(listed && listed->data && listed->data->size() == 1);
    const Order& kept = *listed->data->front();
    // The kept sale holds one payment of 5 for the two soaps, with 5 received, and is counted as
    // paid.
    ASSERT_TRUE(kept.payments && kept.payments->size() == 1);
    EXPECT_EQ(kept.payments->front()->amount, 5.0);
    EXPECT_EQ(kept.receivedAmount, 5.0);
    EXPECT_TRUE(kept.isPaid());
}

TEST_F(OfflineCheckoutTest, AnOfflineMartSaleShowsNoConnectionBanner)
{
    useStore("mart");
    // Every store the sale screen watches.
    QObject watching;
    // Collects each failure text; `watching` is the connections' context object, so they end with
    // it when the test returns.
    QStringList errors;
    for (ErrorStore* watched :
        {&sale().errorStore(), &productStore().errorStore(), &categoryStore().errorStore(),
            &customerStore().errorStore(), &tableStore().errorStore()}) {
        // Every failure reported by any of the five stores is recorded, so the test can fail on it
        // afterwards.
        QObject::connect(watched, &ErrorStore::failed, &watching,
            [&errors](const Failure& failure) { errors << failure.text; });
    }
    // Built directly, as in openWithTwoSoaps, but with one soap and a title so that the save needs
    // no prompt.
    auto pos = std::make_unique<PosScreen>();
    pos->resize(1600, 900);
    pos->show();
    auto soap = std::make_shared<Product>();
    soap->id = 77;
    soap->uuid = QStringLiteral("soap");
    soap->name = QStringLiteral("Soap");
    soap->price = 2.5;
    sale().addToCart(soap);
    sale().setTitle(QStringLiteral("Dara"));
    click(pos.get(), "saveOrder");
    // The saved orders reload after the save ends with the sale kept here.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& saved = sale().savedOrdersResponse();
        return saved && saved->data && saved->data->size() == 1;
    }));
    // The only message is the success of the save; each recorded failure fails the test.
    NotificationBanner* shown = NotificationBanner::current(pos.get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message(), QStringLiteral("Order saved"));
    for (const QString& text : errors)
        ADD_FAILURE() << text.toStdString();
}

TEST_F(CheckoutTest, ClosingTheSaleScreenKeepsTheCustomerOfAReopenedOrder)
{
    useStore("mart");
    // The order is taken back before any screen exists, with customer 7 given both as an id and as
    // an object.
    sale().extractSavedOrder(
        std::make_shared<Order>(Order::fromJson(Json {{"id", 5}, {"uuid", "o-5"}, {"status", "P"},
            {"customer_id", 7}, {"customer", Json {{"id", 7}, {"name", "Sokha"}}},
            {"items", Json::array({Json {{"name", "Tea"}, {"price", 2}, {"quantity", 1}}})}})));
    // Opening the screen and destroying it at once must leave the customer of the taken-back order
    // in place.
    openPos().reset();
    EXPECT_EQ(sale().newOrder()->customerId, 7);
    ASSERT_TRUE(sale().customer());
    EXPECT_EQ(sale().customer()->name, QStringLiteral("Sokha"));

    // A customer chosen for a new sale goes with the screen.
    sale().createNewForm();
    auto buyer = std::make_shared<Customer>();
    buyer->id = 8;
    sale().setCustomer(buyer);
    // Opening and closing the screen clears a customer chosen for a new order, unlike the customer
    // of a taken-back order.
    openPos().reset();
    EXPECT_FALSE(sale().newOrder()->customerId);
    EXPECT_FALSE(sale().customer());
}

// Two quick presses on the saved orders open one list.
TEST_F(CheckoutTest, TwoQuickPressesOpenOneSavedOrdersList)
{
    // One saved order in the back end, so the button's count reaches 1.
    backend.add(storeId, "orders",
        Json {{"status", "P"}, {"total", 2}, {"uuid", "saved-3"},
            {"created_at", "2026-03-01 10:00:00"}});
    auto pos = openPos();
    const auto savedLoads = [&] { return requestsTo("GET", "/api/orders").size(); };
    ASSERT_TRUE(test::waitUntil([&] {
        return child<QToolButton>(pos.get(), "savedOrders")->property("count").toInt() == 1;
    }));
    // Loads are counted before the presses; each press loads the list, so two presses make at
    // least two loads.
    const std::size_t before = savedLoads();
    auto* button = child<QToolButton>(pos.get(), "savedOrders");
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return savedLoads() >= before + 2; }));
    ASSERT_TRUE(dialogOf<SavedOrdersDialog>(pos.get()));
    // Pending events are run before the dialogs are counted.
    test::processPending();
    // Exactly one saved-orders dialog exists.
    EXPECT_EQ(pos->findChildren<SavedOrdersDialog*>().size(), 1);
}

// At 1024 x 768 the table picker shows its tables, the guests and the guests' field whole,
// tables arriving after it opened included: nothing is hidden until scrolled.
TEST_F(CheckoutTest, TheTablePickerShowsEverythingAt1024By768)
{
    useStore("restaurant");
    // Twelve open tables.
    for (int i = 1; i <= 12; ++i)
        backend.add(storeId, "tables", Json {{"name", "T" + std::to_string(i)}, {"status", true}});
    auto pos = openPos(1024);
    pos->resize(1024, 768);
    sale().addToCart(product(pos.get(), "Water"));
    test::clickThrough(child<QWidget>(pos.get(), "saveOrder"));
    auto* picker = dialogOf<SelectTableAndPerson>(pos.get());
    ASSERT_TRUE(picker);
    auto* host = child<QWidget>(picker, "tableButtons");
    // The tables arrive after the picker opens; the wait is for all twelve buttons.
    ASSERT_TRUE(test::waitUntil([&] { return host->layout()->count() == 12; }));
    test::processPending();
    // The table area, the 20 button and the guest field are each shown whole, and neither the body
    // nor the table area scrolls.
    for (const char* name : {"tableArea", "person_20", "personCount"})
        EXPECT_TRUE(test::whollyShown(child<QWidget>(picker, name))) << name;
    EXPECT_EQ(child<QScrollArea>(picker, "dialogBody")->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(child<QScrollArea>(picker, "tableArea")->verticalScrollBar()->maximum(), 0);
    picker->reject();
}

// With many tables the list scrolls inside the picker and "confirm" stays in the window.
TEST_F(CheckoutTest, ManyTablesScrollAndConfirmStaysOnScreen)
{
    useStore("restaurant");
    for (int i = 1; i <= 20; ++i)
        backend.add(storeId, "tables", Json {{"name", "T" + std::to_string(i)}, {"status", true}});
    auto pos = openPos(1280);
    // At 490 px high there is too little room for twenty tables.
    pos->resize(1280, 490);
    sale().addToCart(product(pos.get(), "Water"));
    click(pos.get(), "saveOrder");
    auto* picker = dialogOf<SelectTableAndPerson>(pos.get());
    ASSERT_TRUE(picker);
    auto* host = child<QWidget>(picker, "tableButtons");
    ASSERT_TRUE(test::waitUntil([&] { return host->layout()->count() == 20; }));
    test::processPending();
    const QRect confirm(
        picker->confirmButton()->mapToGlobal(QPoint(0, 0)), picker->confirmButton()->size());
    const QRect window(pos->mapToGlobal(QPoint(0, 0)), pos->size());
    // The confirm button lies inside the window.
    EXPECT_TRUE(window.contains(confirm))
        << "confirm at " << confirm.y() << ", window to " << window.bottom();
    auto* area = child<QScrollArea>(picker, "tableArea");
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the tables scroll";
    // The twentieth button is taken from the layout and scrolled into view before it is clicked.
    auto* lastTable = qobject_cast<QPushButton*>(host->layout()->itemAt(19)->widget());
    ASSERT_TRUE(lastTable);
    area->ensureWidgetVisible(lastTable);
    const QString chosen = lastTable->objectName();
    QTest::mouseClick(lastTable, Qt::LeftButton);
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !postedOrders().empty(); }));
    // The table sent is the one clicked, matched through the button's name table_<id>.
    EXPECT_EQ(QStringLiteral("table_%1").arg(postedOrders().front().json["table_id"].get<qint64>()),
        chosen);
}

} // namespace

// Totals with a half cent (each just below it as a double) are rounded up when computed: the
// amount prefilled is the amount shown, it completes the order at a back end that compares
// exactly, and the receipt's lines add up to its total.
TEST_F(CheckoutTest, HalfCentTotalsPaidAsPrefilledCompleteTheOrder)
{
    struct Case {
        const char* name;
        double price;
        double quantity;
        const char* percentOff; // nullptr: no discount
        const char* prefill;
    };
    // Each figure is rounded to the cent row by row: 4.25 taxes 0.425 up to 0.43 for 4.68; 9.25
    // taxes 0.925 to 0.93 for 10.18; 3.5 less 0.175 rounded to 0.18 is 3.32, taxed 0.33, for 3.65;
    // 2.35 × 0.45 = 1.0575 is 1.06, taxed 0.11, for 1.17.
    const std::vector<Case> cases {
        {"4.25 with 10% added", 4.25, 1, nullptr, "4.68"},
        {"9.25 with 10% added", 9.25, 1, nullptr, "10.18"},
        {"3.5 with 5% off, 10% added", 3.5, 1, "5", "3.65"},
        {"a weighed line with 10% added", 2.35, 0.45, nullptr, "1.17"},
    };
    useStore("restaurant", QStringLiteral("added"), QStringLiteral("VAT"), 10.0);
    auto pos = openPos();
    // Turns a shown amount such as "$1,234.5" into whole cents, dropping the sign and the
    // separators.
    const auto cents = [](const QString& shown) {
        return qRound64(shown.mid(1).remove(QLatin1Char(',')).toDouble() * 100);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the water product with the case's price, so the grid's own product stays
        // unchanged.
        auto item = std::make_shared<Product>(*product(pos.get(), "Water"));
        item->price = c.price;
        sale().addToCart(item, {}, c.quantity);
        if (c.percentOff)
            sale().calculate(QStringLiteral("percentage"), QString::fromLatin1(c.percentOff));
        // The uuid before paying; a new one in the cart means the paid sale is done.
        const std::optional<QString> uuid = sale().newOrder()->uuid;
        PaymentDialog* dialog = openPayment(pos.get());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(child<QLineEdit>(dialog, "primaryAmount")->text(), QLatin1String(c.prefill));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return sale().newOrder()->uuid != uuid; }));
        const std::vector<Json> all = backend.records(storeId, "orders");
        // The paid order, found in the back end by that uuid, must be completed and have a
        // received amount equal to its total.
        const auto held = std::find_if(all.begin(), all.end(),
            [&](const Json& o) { return o["uuid"] == uuid->toStdString(); });
        ASSERT_NE(held, all.end());
        EXPECT_EQ((*held)["status"], "A") << held->dump();
        EXPECT_DOUBLE_EQ((*held)["received_amount"].get<double>(), (*held)["total"].get<double>());

        const std::shared_ptr<Order> paidSale = sale().insertOrderResponse();
        ASSERT_TRUE(paidSale);
        const Receipt receipt(locator.get<CurrentContext>().store().get(), paidSale.get(),
            locator.get<CurrentContext>().primaryCurrency().get(), QStringLiteral("en"), 24);
        // The row blocks of the receipt, keyed by id, with the second text of each taken as cents.
        std::map<QString, qint64> shown;
        for (const PrintBlock& block : receipt.blocks()) {
            if (block.kind == PrintBlock::Kind::Row)
                shown[block.id] = cents(block.texts.value(1));
        }
        const auto row = [&shown](const char* id) { return shown[QString::fromLatin1(id)]; };
        // The receipt's own rows add up exactly, and its total is the amount that was prefilled.
        EXPECT_EQ(row("subtotal") - row("discount") + row("tax"), row("total"));
        EXPECT_EQ(row("total"), cents(QLatin1Char('$') + QLatin1String(c.prefill)));
        auto* shownReceipt = dialogOf<ReceiptDialog>(pos.get());
        ASSERT_TRUE(shownReceipt);
        shownReceipt->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<ReceiptDialog*>(); }));
    }
}

// In Khmer, on a window 800 px wide, every riel amount of the payment dialog (the totals and
// the change) has the width its text takes, the sign at its end included.
TEST_F(CheckoutTest, RielAmountsFitTheirLabelsInKhmerOnANarrowWindow)
{
    locator.get<LanguageStore>().changeLanguage(QStringLiteral("km"));
    useStore("mart", {}, {}, {}, [](StoreModel& store) {
        store.secondaryCurrency = riel(4100);
        // The riel symbol set here is the one the labels below are searched for by its code
        // 0x17db.
        store.secondaryCurrency->symbol = QStringLiteral("\u17db");
    });
    auto pos = openPos(800);
    pos->resize(800, 600);
    fillTwelveFifty(pos.get());
    PaymentDialog* dialog = openPayment(pos.get());
    ASSERT_TRUE(dialog);
    // The field is focused by a click and typed into through test::keyboardWindow.
    test::clickThrough(child<QLineEdit>(dialog, "secondaryAmount"));
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("100000"));
    // 100000 riel against the 51250 due gives change, so its label is filled as well.
    ASSERT_FALSE(text(dialog, "secondaryChange").isEmpty());
    test::processPending();
    int riels = 0;
    // Each label that carries the riel symbol must be wide enough for its whole text and lie
    // wholly in view.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->text().contains(QChar(0x17db)))
            continue;
        ++riels;
        EXPECT_LE(
            label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->objectName().toStdString();
        EXPECT_TRUE(test::whollyShown(label));
    }
    EXPECT_EQ(riels, 4) << "three totals and the change";
    dialog->reject();
}
