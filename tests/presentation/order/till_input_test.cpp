#include "presentation/session_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>

#include "app/app_entry.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/input_owner.h"
#include "core/widgets/loading_overlay.h"
#include "core/widgets/record_list.h"
#include "core/widgets/routes.h"
#include "presentation/order/sale_stores.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "support/window_input.h"
#include "utils/widgets/notification_banner.h"

// The sale screen and the order list as a cashier meets them: opened from the home grid with
// a click, a scanner typing its digits into whatever window has the keyboard, every press and
// key going through the window system.
class TillInputTest : public SessionTest, protected SaleStores {
protected:
    void addProduct(qint64 store, const char* name, const char* barcode, qint64 category = 0)
    {
        Json product {{"name", name}, {"uuid", name}, {"barcode", barcode}, {"price", 1.5},
            {"quantity", 40}, {"status", 1}, {"type", 1}, {"updated_at", "2026-01-01 10:00:00"}};
        if (category)
            product["category_id"] = category;
        backend.add(store, "products", std::move(product));
    }

    double inCart() const { return sale().totalQuantity(); }

    void openFromHome(const char* tile, const QString& route)
    {
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
        QWidget* entry = find<QWidget>(tile);
        ASSERT_TRUE(entry);
        test::clickThrough(entry);
        ASSERT_TRUE(reaches(route));
    }
    void openSale()
    {
        ASSERT_NO_FATAL_FAILURE(openFromHome("homeTile_sale", Routes::pos));
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& products = productStore().saleProducts();
            return products && products->data && products->data->size() == 3
                && categoryStore().saleCategories() && !productStore().loadingSaleProducts();
        }));
        test::processPending();
    }
    void goBack()
    {
        test::clickThrough(screen()->findChild<AppBar*>()->backButton());
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
    }
    // The product searches the scanner's digits started.
    size_t searches() const
    {
        size_t count = 0;
        for (const auto& request : requestsTo("GET", "/api/products"))
            count += request.rawQuery.find("search=8") != std::string::npos ? 1 : 0;
        return count;
    }
    // Scans a code and waits until the cart holds `expected` items.
    void scanInto(const QString& code, double expected)
    {
        test::scanThrough(code);
        ASSERT_TRUE(test::waitUntil([&] { return inCart() == expected; }))
            << code.toStdString() << ": " << inCart() << " in the cart; the keyboard at "
            << (QApplication::focusWidget()
                       ? QApplication::focusWidget()->objectName().toStdString()
                       : std::string("nothing"))
            << ", the search field holds \""
            << find<QLineEdit>("searchProduct")->text().toStdString() << "\", open dialog: "
            << (InputOwner::instance().openDialog()
                       ? InputOwner::instance().openDialog()->objectName().toStdString()
                       : std::string("none"));
    }

    void scansAreHeardWhereverTheCashierClicks(qint64 store)
    {
        const qint64 drinks = backend.add(
            store, "categories", Json {{"name", "Drinks"}, {"displays_on_pos", true}});
        addProduct(store, "Rice", "8840007000014");
        addProduct(store, "Tea", "8840007000021", drinks);
        addProduct(store, "Soap", "8840007000038");
        ASSERT_NO_FATAL_FAILURE(signInAndEnter(store));
        ASSERT_NO_FATAL_FAILURE(openSale());
        auto* search = find<QLineEdit>("searchProduct");
        ASSERT_TRUE(search->isVisible());
        EXPECT_FALSE(search->hasFocus()) << "the screen opens with no text field focused";

        // The first scan after opening goes into the cart, not into the search box.
        ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
        // After a click on a category chip, and on the empty end of the chip row.
        test::clickThrough(find<QWidget>(QStringLiteral("chip_%1").arg(drinks).toLatin1()));
        ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000021"), 2));
        auto* chips = find<QScrollArea>("categoryChips");
        test::clickThrough(chips, QPoint(chips->width() - 4, chips->height() / 2));
        ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000038"), 3));
        // Every opening from home listens alike.
        ASSERT_NO_FATAL_FAILURE(goBack());
        ASSERT_NO_FATAL_FAILURE(openSale());
        ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 4));
        settle();
        EXPECT_EQ(searches(), 0u) << "no scanned digit was typed into the search box";

        // A click in the search field still puts the keyboard there.
        search = find<QLineEdit>("searchProduct");
        test::clickThrough(search);
        EXPECT_TRUE(search->hasFocus());
        test::scanThrough(QStringLiteral("8840007000021"));
        EXPECT_EQ(search->text(), QStringLiteral("8840007000021"));
        settle();
        EXPECT_EQ(inCart(), 4);
        EXPECT_GT(searches(), 0u);
    }
};

TEST_F(TillInputTest, TheMartSaleScreenHearsTheScannerWhereverTheCashierClicked)
{
    scansAreHeardWhereverTheCashierClicks(storeId);
}

TEST_F(TillInputTest, TheCoffeeShopSaleScreenHearsTheScannerWhereverTheCashierClicked)
{
    scansAreHeardWhereverTheCashierClicks(
        backend.addStore(Json {{"name", "Bean There"}, {"store_type", "coffee"}}, ownerId));
}

// A category's products still on their way when the cashier leaves the sale screen and opens
// it again do not hold the new screen's lists back: it asks for the whole catalogue and shows
// it, not the category of the screen before.
TEST_F(TillInputTest, ASaleScreenOpenedWhileACategoryIsLoadingShowsTheWholeCatalogue)
{
    const qint64 drinks
        = backend.add(storeId, "categories", Json {{"name", "Drinks"}, {"displays_on_pos", true}});
    addProduct(storeId, "Rice", "8840007000014");
    addProduct(storeId, "Tea", "8840007000021", drinks);
    addProduct(storeId, "Soap", "8840007000038");
    ASSERT_NO_FATAL_FAILURE(signInAndEnter(storeId));
    ASSERT_NO_FATAL_FAILURE(openSale());
    const int held = backend.closeGate("GET", "category_id=");
    test::clickThrough(find<QWidget>(QStringLiteral("chip_%1").arg(drinks).toLatin1()));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(held) == 1; }));
    ASSERT_NO_FATAL_FAILURE(goBack());
    backend.clearRequests();

    ASSERT_NO_FATAL_FAILURE(openSale());
    EXPECT_EQ(requestsTo("GET", "/api/products").size(), 1u);
    backend.openGate(held);
    settle();
    const auto& products = productStore().saleProducts();
    ASSERT_TRUE(products && products->data);
    EXPECT_EQ(products->data->size(), 3u) << "the earlier screen's category is not shown";
}

// Right after entering the store the message of its download still lies over the cart's
// buttons at the bottom of the window, a window of its own above the program's. The cashier
// scans and presses Pay where it is drawn at once: that one press opens the payment dialog.
TEST_F(TillInputTest, PayPressedUnderAMessageOpensThePaymentDialogAtOnce)
{
    addProduct(storeId, "Rice", "8840007000014");
    addProduct(storeId, "Tea", "8840007000021");
    addProduct(storeId, "Soap", "8840007000038");
    ASSERT_NO_FATAL_FAILURE(signInAndEnter(storeId));
    // A till's screen: the cart over the whole width, its buttons along the bottom.
    window->resize(1024, 720);
    ASSERT_NO_FATAL_FAILURE(openSale());
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));

    NotificationBanner* banner = NotificationBanner::show(window.get(), ToastTypes::success,
        QStringLiteral("Success"), QStringLiteral("3 Products have been downloaded."));
    ASSERT_TRUE(banner);
    test::processPending();
    auto* pay = find<QPushButton>("payOrder");
    const QRect payShown(pay->mapToGlobal(QPoint(0, 0)), pay->size());
    // A message is placed clear of the window's controls where there is room: here it is
    // brought over Pay, as where no place is free of them.
    banner->move(banner->x(), payShown.center().y() - banner->height() / 2);
    test::processPending();
    const QRect bannerShown(banner->mapToGlobal(QPoint(0, 0)), banner->size());
    const QRect covered = payShown.intersected(bannerShown);
    ASSERT_FALSE(covered.isEmpty()) << "the message lies over Pay";
    // The window system gives the press to the topmost window there: the message's.
    QTest::mouseClick(
        banner->windowHandle(), Qt::LeftButton, {}, banner->mapFromGlobal(covered.center()));
    EXPECT_TRUE(test::waitUntil([&] {
        auto* dialog = screen()->findChild<PaymentDialog*>();
        return dialog && dialog->isVisible();
    })) << "the press on Pay was lost";
}

// After a click on the order list, a scan searches the orders; its Enter opens no order.
TEST_F(TillInputTest, AScanOnTheOrderListSearchesWhicheverRowWasClicked)
{
    for (const char* number : {"M01001", "M01002"})
        backend.add(storeId, "orders",
            Json {{"status", "A"}, {"total", 3.0}, {"order_number", number},
                {"user", Json {{"id", ownerId}, {"name", "Dara Owner"}}}});
    ASSERT_NO_FATAL_FAILURE(signInAndEnter(storeId));
    ASSERT_NO_FATAL_FAILURE(openFromHome("homeTile_order_list", Routes::orderList));
    auto* table = find<RecordTableView>("orderTable");
    ASSERT_TRUE(test::waitUntil([&] { return table->model()->rowCount() == 2; }));
    settle();
    // A click on the list below its rows gives it the keyboard.
    test::clickThrough(table->viewport(), QPoint(20, table->viewport()->height() - 5));
    ASSERT_TRUE(table->hasFocus());
    table->setCurrentIndex(table->model()->index(0, 0));
    backend.clearRequests();
    test::scanThrough(QStringLiteral("M01002"));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto loads = requestsTo("GET", "/api/orders");
        return !loads.empty() && loads.back().rawQuery.find("search=M01002") != std::string::npos;
    }));
    settle();
    EXPECT_EQ(navigator()->currentRoute(), Routes::orderList) << "no order was opened";
    EXPECT_EQ(table->model()->rowCount(), 1);
    // The list's own keys still work: Enter opens the chosen order.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    test::keyThrough(Qt::Key_Return);
    EXPECT_TRUE(reaches(Routes::orderDetail));
}

// A dialog over the sale screen as the cashier meets it at the till.
class SaleDialogInputTest : public TillInputTest {
protected:
    void SetUp() override
    {
        TillInputTest::SetUp();
        addProduct(storeId, "Rice", "8840007000014");
        addProduct(storeId, "Tea", "8840007000021");
        backend.add(storeId, "products",
            Json {{"name", "Latte"}, {"uuid", "latte"}, {"barcode", "8840007000045"},
                {"price", 2.0}, {"quantity", 40}, {"status", 1}, {"type", 1},
                {"updated_at", "2026-01-01 10:00:00"},
                {"variants",
                    Json::array({Json {{"id", 21}, {"uuid", "latte-s"}, {"name", "Small"},
                                     {"price", 2.0}, {"is_sale", true}},
                        Json {{"id", 22}, {"uuid", "latte-l"}, {"name", "Large"}, {"price", 3.0},
                            {"is_sale", true}}})}});
        ASSERT_NO_FATAL_FAILURE(signInAndEnter(storeId));
        window->resize(1280, 720);
        ASSERT_NO_FATAL_FAILURE(openSale());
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
    PaymentDialog* openPayment()
    {
        test::clickThrough(find<QPushButton>("payOrder"));
        return shownDialog<PaymentDialog>("paymentDialog");
    }
    // A press on the page beside the dialog: on the cart's totals.
    void pressBeside() { test::clickThrough(find<QWidget>("cartTotals"), QPoint(4, 4)); }
};

// A press beside a dialog that stays open, then the window manager handing the keyboard to
// the page under the pointer: the amount typed and Escape still reach the dialog.
TEST_F(SaleDialogInputTest, KeysGoToTheOpenDialogWhateverWasPressed)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    test::clickThrough(find<QPushButton>("discountButton"));
    auto* discount = shownDialog("discountDialog");
    ASSERT_TRUE(discount);
    auto* value = discount->findChild<QLineEdit*>(QStringLiteral("discountValue"));
    value->setFocus();
    value->clear();
    pressBeside();
    test::processPending();
    ASSERT_TRUE(discount->isVisible()) << "a press beside the discount dialog leaves it open";
    QApplication::setActiveWindow(window.get());
    // A person's keys reach the field (keys at a scanner's pace never do).
    test::typeAsAPerson(window->windowHandle(), QStringLiteral("10"));
    EXPECT_EQ(value->text(), QStringLiteral("10"));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(gone("discountDialog")) << "Escape closes it";

    // The payment dialog: the keyboard given to the page, an amount typed into the dialog;
    // then a press beside it dismisses it, pressing nothing behind it.
    PaymentDialog* payment = openPayment();
    ASSERT_TRUE(payment);
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window->windowHandle(), '5');
    auto* typed = payment->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    EXPECT_TRUE(test::waitUntil([&] { return typed->text() == QStringLiteral("5"); }))
        << typed->text().toStdString();
    backend.clearRequests();
    test::clickThrough(find<QPushButton>("payOrder"));
    EXPECT_TRUE(gone("paymentDialog")) << "a press beside the payment dialog closes it";
    settle();
    EXPECT_EQ(screen()->findChildren<PaymentDialog*>().size(), 0u)
        << "the press on Pay behind it opened no second payment";
    EXPECT_TRUE(requestsTo("POST", "/api/orders").empty());
}

// A scan while a sale-screen prompt is open is the next product's: the prompt closes as its
// cancel and the scanned product goes into the cart; the scanner's Enter presses no button.
TEST_F(SaleDialogInputTest, AScanWhileAPromptIsOpenIsTakenAsAScan)
{
    test::scanThrough(QStringLiteral("8840009999999"));
    ASSERT_TRUE(shownDialog("createProductDialog")) << "the unknown code's prompt";
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    EXPECT_TRUE(gone("createProductDialog"));
    test::processPending();
    EXPECT_FALSE(screen()->findChild<QWidget*>(QStringLiteral("productFormDialog")))
        << "the scan's Enter answered the prompt";

    test::scanThrough(QStringLiteral("8840007000045"));
    ASSERT_TRUE(shownDialog("addToCartDialog")) << "the variant dialog";
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000021"), 2));
    EXPECT_TRUE(gone("addToCartDialog"));

    // A press beside the variant dialog dismisses it, adding nothing.
    test::scanThrough(QStringLiteral("8840007000045"));
    ASSERT_TRUE(shownDialog("addToCartDialog"));
    pressBeside();
    EXPECT_TRUE(gone("addToCartDialog"));
    settle();
    EXPECT_EQ(inCart(), 2);
}

// A scan while the payment dialog is open is no amount: it is refused there (nothing is paid)
// and taken as a scan once the dialog is gone.
TEST_F(SaleDialogInputTest, AScanIntoThePaymentDialogIsNoAmount)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    PaymentDialog* payment = openPayment();
    ASSERT_TRUE(payment);
    auto* amount = payment->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    const QString prefilled = amount->text();
    backend.clearRequests();
    // Twelve digits fit an amount: the old dialog took them as the cash handed over.
    test::scanThrough(QStringLiteral("884000700002"));
    test::processPending();
    EXPECT_TRUE(payment->isVisible());
    EXPECT_EQ(amount->text(), prefilled);
    EXPECT_EQ(inCart(), 1) << "nothing is added while the dialog is open";
    test::keyThrough(Qt::Key_Escape);
    EXPECT_TRUE(gone("paymentDialog"));
    // The fake back end knows no such code: the prompt for it comes once the dialog is gone.
    EXPECT_TRUE(shownDialog("createProductDialog"));
    settle();
    EXPECT_TRUE(requestsTo("POST", "/api/orders").empty()) << "nothing was paid";
}

// While the sale is being sent the busy indicator is drawn on the payment dialog, where the
// cashier looks, not on the page under it.
TEST_F(SaleDialogInputTest, TheBusyIndicatorIsSeenOverTheOpenDialog)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    LoadingOverlay* overlay = installLoadingOverlay(*window);
    PaymentDialog* payment = openPayment();
    ASSERT_TRUE(payment);
    const int gate = backend.closeGate("POST", "/api/orders");
    test::clickThrough(payment->findChild<QPushButton*>(QStringLiteral("submitPayment")));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return overlay->isVisible(); }));
    EXPECT_EQ(overlay->window(), payment) << "the spinner lies under the dialog";
    backend.openGate(gate);
    ASSERT_TRUE(gone("paymentDialog"));
    EXPECT_TRUE(test::waitUntil([&] { return !overlay->isVisible(); }));
    EXPECT_EQ(overlay->window(), window.get()) << "back on the window once the dialog went";
}

// The payment dialog takes the height of its content within the window: the change row that
// appears as an amount is typed grows it, where the window has room, rather than scrolling it.
TEST_F(SaleDialogInputTest, ThePaymentDialogGrowsWithItsChangeRow)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    PaymentDialog* payment = openPayment();
    ASSERT_TRUE(payment);
    auto* body = payment->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
    test::processPending();
    ASSERT_EQ(body->verticalScrollBar()->maximum(), 0);
    auto* amount = payment->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("100"));
    auto* change = payment->findChild<QLabel*>(QStringLiteral("primaryChange"));
    ASSERT_TRUE(test::waitUntil([&] { return !change->text().isEmpty(); }));
    EXPECT_TRUE(test::waitUntil([&] { return body->verticalScrollBar()->maximum() == 0; }))
        << "the body scrolls by " << body->verticalScrollBar()->maximum();
    EXPECT_LE(payment->frameGeometry().bottom(), window->geometry().bottom());
}

// A window manager that frames the dialog after it placed itself may give it back the place and
// size it was shown with (twm does): the dialog is placed again, whole over the window, and the
// amount stays selected whole. Offscreen has no frames; the window system's resize is given.
TEST_F(SaleDialogInputTest, ADialogTheWindowSystemShrinksIsPlacedAgain)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    PaymentDialog* payment = openPayment();
    ASSERT_TRUE(payment);
    test::processPending();
    const QRect placed = payment->geometry();
    auto* amount = payment->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    ASSERT_EQ(amount->selectedText(), amount->text());
    payment->windowHandle()->setGeometry(QRect(placed.left(), 0, placed.width(), 153));
    EXPECT_TRUE(test::waitUntil([&] { return payment->geometry() == placed; }))
        << "left at " << payment->geometry().top() << ", " << payment->height() << " high";
    auto* body = payment->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(amount->selectedText(), amount->text());
}

// With focus following the pointer, the pointer crossing the payment dialog activates it and
// leaving it gives the keyboard back to the page before the amount field has seen the
// activation through: the field then drops its selection. The cashier's first digit still
// replaces the prefilled amount.
TEST_F(SaleDialogInputTest, TheFirstDigitReplacesTheAmountAfterThePointerCrossedTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    PaymentDialog* payment = openPayment();
    ASSERT_TRUE(payment);
    auto* amount = payment->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    ASSERT_FALSE(amount->text().isEmpty());
    ASSERT_EQ(amount->selectedText(), amount->text());
    QApplication::setActiveWindow(window.get());
    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(amount, &activated);
    test::processPending();
    ASSERT_FALSE(amount->hasSelectedText()) << "the window system's order no longer loses it";

    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window->windowHandle(), '5');
    EXPECT_TRUE(test::waitUntil([&] { return amount->text() == QStringLiteral("5"); }));
    QTest::keyClick(window->windowHandle(), '0');
    EXPECT_TRUE(test::waitUntil([&] { return amount->text() == QStringLiteral("50"); }))
        << "only the first key replaces";
}

// While a saved sale is being sent its cart takes nothing: a product with variants scanned
// then opens no dialog whose Add would close it without adding.
TEST_F(SaleDialogInputTest, AScanWhileTheTitleIsAskedGoesToTheNextSale)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    backend.clearRequests();
    const int gate = backend.closeGate("POST", "/api/orders");
    test::clickThrough(find<QPushButton>("saveOrder"));
    auto* title = shownDialog("saveTitleDialog");
    ASSERT_TRUE(title);
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("T4"));
    test::scanThrough(QStringLiteral("8840007000021"));
    test::processPending();
    EXPECT_EQ(inCart(), 1) << "a scan was added while the title was asked";
    test::clickThrough(title->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    test::processPending();
    backend.openGate(gate);
    ASSERT_TRUE(test::waitUntil([&] { return !sale().inserting(); }));
    // The saved order holds what the cart held when Confirm was pressed; the scan is the next
    // sale's.
    const auto saved = requestsTo("POST", "/api/orders");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().body.find("Tea"), std::string::npos) << saved.front().body;
    EXPECT_NE(saved.front().body.find("Rice"), std::string::npos) << saved.front().body;
    EXPECT_TRUE(test::waitUntil([&] { return inCart() == 1; })) << "the scan was lost";
    settle();
    EXPECT_EQ(inCart(), 1);
}

TEST_F(SaleDialogInputTest, NoVariantDialogOpensWhileTheSaleIsSent)
{
    ASSERT_NO_FATAL_FAILURE(scanInto(QStringLiteral("8840007000014"), 1));
    const int gate = backend.closeGate("POST", "/api/orders");
    test::clickThrough(find<QPushButton>("saveOrder"));
    auto* title = shownDialog("saveTitleDialog");
    ASSERT_TRUE(title);
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("T4"), true);
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    test::scanThrough(QStringLiteral("8840007000045"));
    test::processPending();
    // A dialog opened for the scan would still be open once the sale is stored.
    backend.openGate(gate);
    ASSERT_TRUE(test::waitUntil([&] { return !sale().inserting(); }));
    settle();
    EXPECT_FALSE(screen()->findChild<AddToCartDialog*>()) << "a dialog for a refused line";
}
