#include "presentation/session_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/input_owner.h"
#include "presentation/order/sale_stores.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "support/window_input.h"

// Scans made while a dialog of the sale screen is open, with each key a scanner may end its
// code with, as the cashier meets them: every key through the window system.
class ScanInDialogsTest : public SessionTest, protected SaleStores {
protected:
    static inline const QString rice = QStringLiteral("8840007000014");
    static inline const QString tea = QStringLiteral("8840007000021");
    static inline const QString latte = QStringLiteral("8840007000045");

    void SetUp() override
    {
        SessionTest::SetUp();
        for (const auto& [name, code] : {std::pair {"Rice", rice}, std::pair {"Tea", tea}})
            backend.add(storeId, "products",
                Json {{"name", name}, {"uuid", name}, {"barcode", code.toStdString()},
                    {"price", 1.5}, {"quantity", 40}, {"status", 1}, {"type", 1},
                    {"updated_at", "2026-01-01 10:00:00"}});
        backend.add(storeId, "products",
            Json {{"name", "Latte"}, {"uuid", "latte"}, {"barcode", latte.toStdString()},
                {"price", 2.0}, {"quantity", 40}, {"status", 1}, {"type", 1},
                {"updated_at", "2026-01-01 10:00:00"},
                {"variants",
                    Json::array({Json {{"id", 21}, {"uuid", "latte-s"}, {"name", "Small"},
                                     {"price", 2.0}, {"is_sale", true}},
                        Json {{"id", 22}, {"uuid", "latte-l"}, {"name", "Large"}, {"price", 3.0},
                            {"is_sale", true}}})}});
    }

    void openSale(bool riel = false)
    {
        if (riel) {
            backend.setStoreField(storeId, "primary_currency",
                Json {{"id", 1}, {"name", "US Dollar"}, {"code", "USD"}, {"symbol", "$"},
                    {"rate", 1.0}, {"position", "before"}});
            backend.setStoreField(storeId, "secondary_currency",
                Json {{"id", 2}, {"name", "Khmer Riel"}, {"code", "KHR"}, {"symbol", "R"},
                    {"rate", 4100.0}, {"position", "after"}});
        }
        ASSERT_NO_FATAL_FAILURE(signInAndEnter(storeId));
        window->resize(1280, 720);
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
        test::clickThrough(find<QWidget>("homeTile_sale"));
        ASSERT_TRUE(reaches(Routes::pos));
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& products = productStore().saleProducts();
            return products && products->data && products->data->size() == 3
                && !productStore().loadingSaleProducts();
        }));
        test::processPending();
    }

    double inCart() const { return sale().totalQuantity(); }
    void scanInto(const QString& code, double expected, test::ScanEnd end = {})
    {
        test::scanThrough(code, end);
        ASSERT_TRUE(test::waitUntil([&] { return inCart() == expected; }))
            << code.toStdString() << ": " << inCart() << " in the cart";
    }
    template <class Dialog = ConfirmDialog> Dialog* shownDialog(const char* name)
    {
        Dialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = screen()->findChild<Dialog*>(QString::fromLatin1(name));
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
    bool gone(const char* name)
    {
        return test::waitUntil([&] {
            auto* dialog = screen()->findChild<QWidget*>(QString::fromLatin1(name));
            return !dialog || !dialog->isVisible();
        });
    }
    // Every text the cashier reads in the dialog: its fields and the lines computed from them.
    static QStringList textsOf(const QWidget* dialog)
    {
        QStringList texts;
        for (const QLineEdit* field : dialog->findChildren<QLineEdit*>())
            texts << field->objectName() + QLatin1Char('=') + field->text();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->objectName() + QLatin1Char('=') + label->text();
        return texts;
    }

    // With the payment dialog open, a known product's code scanned and ended by `end` changes
    // nothing there and pays nothing; it is added once the dialog has closed, whole, however the
    // scanner paused within it up to the scan rule's gap.
    void scanWhilePaying(test::ScanEnd end, test::ScanPause pause = {})
    {
        backend.clearRequests();
        ASSERT_NO_FATAL_FAILURE(scanInto(rice, 1));
        test::clickThrough(find<QPushButton>("payOrder"));
        auto* payment = shownDialog<PaymentDialog>("paymentDialog");
        ASSERT_TRUE(payment);
        test::processPending();
        const QStringList before = textsOf(payment);
        test::scanThrough(tea, end, pause);
        test::processPending();
        EXPECT_TRUE(payment->isVisible()) << "the scan's end key answered the dialog";
        EXPECT_EQ(textsOf(payment), before);
        EXPECT_EQ(inCart(), 1) << "nothing is added while the dialog is open";
        test::keyThrough(Qt::Key_Escape);
        ASSERT_TRUE(gone("paymentDialog"));
        EXPECT_TRUE(test::waitUntil([&] { return inCart() == 2; })) << "the scan was lost";
        settle();
        EXPECT_TRUE(requestsTo("POST", "/api/orders").empty()) << "nothing was paid";
        sale().clearCart();
    }
};

TEST_F(ScanInDialogsTest, AScanEndedAnyWayIsNoAmountInAStoreWithTwoCurrencies)
{
    ASSERT_NO_FATAL_FAILURE(openSale(true));
    for (const test::ScanEnd end :
        {test::ScanEnd::returnKey, test::ScanEnd::keypadEnter, test::ScanEnd::linefeed}) {
        SCOPED_TRACE(int(end));
        ASSERT_NO_FATAL_FAILURE(scanWhilePaying(end));
    }
}

TEST_F(ScanInDialogsTest, AScanEndedAnyWayIsNoAmountInAStoreWithOneCurrency)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    for (const test::ScanEnd end :
        {test::ScanEnd::returnKey, test::ScanEnd::keypadEnter, test::ScanEnd::linefeed}) {
        SCOPED_TRACE(int(end));
        ASSERT_NO_FATAL_FAILURE(scanWhilePaying(end));
    }
}

// A scanner that pauses within a code (a wireless one): the code is read whole in the payment
// form, and pays nothing whatever key ends it.
TEST_F(ScanInDialogsTest, AScanPausedWithinItsGapIsNoAmount)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    for (const test::ScanPause pause : {test::ScanPause {6, 125}, test::ScanPause {12, 199},
             test::ScanPause {int(tea.size()), 150}}) {
        for (const test::ScanEnd end :
            {test::ScanEnd::returnKey, test::ScanEnd::keypadEnter, test::ScanEnd::linefeed}) {
            SCOPED_TRACE(testing::Message()
                << pause.msecs << " ms before key " << pause.before << ", end " << int(end));
            ASSERT_NO_FATAL_FAILURE(scanWhilePaying(end, pause));
        }
    }
}

// A scan broken off past the gap is no code and no answer: nothing reaches the payment form,
// its end key pays nothing, nothing is added once the form has gone, and the cashier is told.
TEST_F(ScanInDialogsTest, AScanBrokenOffIsDroppedAndTold)
{
    ASSERT_NO_FATAL_FAILURE(openSale(true));
    ASSERT_NO_FATAL_FAILURE(scanInto(rice, 1));
    test::clickThrough(find<QPushButton>("payOrder"));
    auto* payment = shownDialog<PaymentDialog>("paymentDialog");
    ASSERT_TRUE(payment);
    test::processPending();
    const QStringList before = textsOf(payment);
    backend.clearRequests();
    // Broken before its last digit, before its end key, and a code with no end key at all.
    for (const test::ScanPause pause :
        {test::ScanPause {12, 250}, test::ScanPause {int(tea.size()), 250}}) {
        SCOPED_TRACE(pause.before);
        test::scanThrough(tea, test::ScanEnd::returnKey, pause);
        EXPECT_TRUE(showsBanner(QStringLiteral("A scan was not read whole. Scan it again.")))
            << bannerText().toStdString();
        EXPECT_TRUE(payment->isVisible()) << "the broken scan's end key answered the form";
        EXPECT_EQ(textsOf(payment), before);
    }
    QWindow* keyboard = test::keyboardWindow();
    test::InputClock& clock = test::InputClock::installed();
    clock.hold(1000);
    for (const QChar c : tea) {
        clock.advance(15);
        QTest::keyClick(keyboard, c.toLatin1());
    }
    clock.release();
    EXPECT_TRUE(test::waitUntil([&] { return !InputOwner::instance().holdsKeys(); }));
    test::processPending();
    EXPECT_EQ(textsOf(payment), before);
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(gone("paymentDialog"));
    settle();
    EXPECT_EQ(inCart(), 1) << "a broken scan was taken as a code";
    EXPECT_TRUE(requestsTo("POST", "/api/orders").empty()) << "something was paid";
}

// The amount takes no more digits than an amount may have, typed however long: the form and
// its change stay within the window.
TEST_F(ScanInDialogsTest, ThePaymentFormTakesNoMoreDigitsThanAnAmountHas)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    ASSERT_NO_FATAL_FAILURE(scanInto(rice, 1));
    test::clickThrough(find<QPushButton>("payOrder"));
    auto* payment = shownDialog<PaymentDialog>("paymentDialog");
    ASSERT_TRUE(payment);
    auto* amount = payment->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    ASSERT_TRUE(amount);
    ASSERT_TRUE(test::waitUntil([&] { return amount->hasFocus(); }));
    QWindow* keyboard = test::keyboardWindow();
    test::typeAsAPerson(keyboard, QStringLiteral("1234567890") + QStringLiteral("1234567890"));
    EXPECT_EQ(amount->text(), QStringLiteral("123456789012"));
    test::typeAsAPerson(keyboard, QStringLiteral(".9999"));
    EXPECT_EQ(amount->text(), QStringLiteral("123456789012.99"));
    // Digits taken away make room again.
    amount->setCursorPosition(3);
    QTest::keyClick(keyboard, Qt::Key_Backspace);
    test::typeAsAPerson(keyboard, QStringLiteral("77"));
    EXPECT_EQ(amount->text(), QStringLiteral("127456789012.99"));
    test::processPending();
    EXPECT_LE(payment->frameGeometry().right(), window->frameGeometry().right());
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(gone("paymentDialog"));
}

// On the bare sale screen a scanner's pause within its gap keeps the code whole; a code broken
// off past it is told and nothing of it is looked up.
TEST_F(ScanInDialogsTest, TheSaleScreenReadsAPausedScanWhole)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    double expected = 0;
    for (const test::ScanPause pause : {test::ScanPause {2, 150}, test::ScanPause {6, 125},
             test::ScanPause {12, 199}, test::ScanPause {13, 199}}) {
        SCOPED_TRACE(pause.before);
        test::scanThrough(rice, test::ScanEnd::returnKey, pause);
        ++expected;
        ASSERT_TRUE(test::waitUntil([&] { return inCart() == expected; })) << inCart();
    }
    backend.clearRequests();
    test::scanThrough(tea, test::ScanEnd::returnKey, test::ScanPause {13, 250});
    EXPECT_TRUE(showsBanner(QStringLiteral("A scan was not read whole. Scan it again.")))
        << bannerText().toStdString();
    settle();
    EXPECT_EQ(inCart(), expected);
    EXPECT_FALSE(screen()->findChild<QWidget*>(QStringLiteral("createProductDialog")))
        << "a piece of a code was looked up";
    EXPECT_TRUE(requestsTo("GET", "/api/products").empty());
}

// A scan ended by Linefeed while a prompt of the sale screen is open is taken as one ended by
// Return: the prompt closes as its cancel and the product goes into the cart.
TEST_F(ScanInDialogsTest, ALinefeedScanWhileAPromptIsOpenIsTakenAsAScan)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    test::scanThrough(QStringLiteral("8840009999999"), test::ScanEnd::linefeed);
    ASSERT_TRUE(shownDialog("createProductDialog")) << "the unknown code's prompt";
    ASSERT_NO_FATAL_FAILURE(scanInto(rice, 1, test::ScanEnd::linefeed));
    EXPECT_TRUE(gone("createProductDialog"));

    test::scanThrough(latte, test::ScanEnd::linefeed);
    ASSERT_TRUE(shownDialog("addToCartDialog")) << "the variant dialog";
    ASSERT_NO_FATAL_FAILURE(scanInto(tea, 2, test::ScanEnd::linefeed));
    EXPECT_TRUE(gone("addToCartDialog"));
    settle();
    EXPECT_FALSE(screen()->findChild<QWidget*>(QStringLiteral("productFormDialog")))
        << "the scan's end key answered the prompt";
}

// The note typed stays as typed whatever is scanned while it is open; the scan is taken once
// the note is confirmed.
TEST_F(ScanInDialogsTest, AScanWhileTheNoteIsOpenLeavesTheNote)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    ASSERT_NO_FATAL_FAILURE(scanInto(rice, 1));
    test::clickThrough(find<QToolButton>("orderNoteButton"));
    auto* dialog = shownDialog("orderNoteDialog");
    ASSERT_TRUE(dialog);
    auto* note = dialog->findChild<QPlainTextEdit*>(QStringLiteral("orderNote"));
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("hello"));
    ASSERT_EQ(note->toPlainText(), QStringLiteral("hello"));
    for (const test::ScanEnd end : {test::ScanEnd::returnKey, test::ScanEnd::linefeed})
        test::scanThrough(tea, end);
    test::processPending();
    EXPECT_EQ(note->toPlainText(), QStringLiteral("hello"));
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(gone("orderNoteDialog"));
    EXPECT_TRUE(test::waitUntil([&] { return inCart() == 3; }));
    EXPECT_EQ(sale().newOrder()->note.value_or(QString()), QStringLiteral("hello"));
}

// The product form's "Scan barcode" takes a scan ended by Linefeed into the form's code field,
// as one ended by Return.
TEST_F(ScanInDialogsTest, TheProductFormsScanDialogTakesALinefeedScan)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    test::scanThrough(QStringLiteral("8840009999999"));
    auto* prompt = shownDialog("createProductDialog");
    ASSERT_TRUE(prompt);
    test::clickThrough(prompt->confirmButton());
    QWidget* form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        form = window->findChild<QWidget*>(QStringLiteral("productFormDialog"));
        return form && form->isVisible();
    }));
    auto* barcode = form->findChild<TextFieldWidget*>(QStringLiteral("product_barcode"));
    ASSERT_TRUE(barcode);
    test::clickThrough(form->findChild<QPushButton*>(QStringLiteral("scan_barcode")));
    ASSERT_TRUE(test::waitUntil([&] {
        auto* scan = form->findChild<QWidget*>(QStringLiteral("scanDialog"));
        return scan && scan->isVisible();
    }));
    const QString code = QStringLiteral("8840001234567");
    test::scanThrough(code, test::ScanEnd::linefeed);
    EXPECT_TRUE(test::waitUntil([&] { return barcode->text() == code; }))
        << barcode->text().toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        auto* scan = form->findChild<QWidget*>(QStringLiteral("scanDialog"));
        return !scan || !scan->isVisible();
    }));
}
