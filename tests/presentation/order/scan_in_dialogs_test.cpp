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
    // nothing there and pays nothing; it is added once the dialog has closed.
    void scanWhilePaying(test::ScanEnd end)
    {
        backend.clearRequests();
        ASSERT_NO_FATAL_FAILURE(scanInto(rice, 1));
        test::clickThrough(find<QPushButton>("payOrder"));
        auto* payment = shownDialog<PaymentDialog>("paymentDialog");
        ASSERT_TRUE(payment);
        test::processPending();
        const QStringList before = textsOf(payment);
        test::scanThrough(tea, end);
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
