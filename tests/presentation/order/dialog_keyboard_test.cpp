#include "presentation/session_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/input_owner.h"
#include "core/widgets/record_list.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/order/sale_stores.h"
#include "support/window_input.h"
#include "utils/widgets/notification_banner.h"

// What the cashier types and scans while a dialog or a full-window form of the sale screen is
// open, every key and press through the window system: the keys reach the window on top, its
// first field holds the keyboard from the start, a scan made there is held and taken by the sale
// once it has closed, and a tap on a control leaves the keyboard where the typing goes.
class DialogKeyboardTest : public SessionTest, protected SaleStores {
protected:
    static inline const QString rice = QStringLiteral("8840007000014");

    void SetUp() override
    {
        SessionTest::SetUp();
        backend.add(storeId, "products",
            Json {{"name", "Rice"}, {"uuid", "rice"}, {"barcode", rice.toStdString()},
                {"price", 1.5}, {"quantity", 40}, {"status", 1}, {"type", 1},
                {"updated_at", "2026-01-01 10:00:00"}});
        backend.add(storeId, "products",
            Json {{"name", "Cake"}, {"uuid", "cake"}, {"barcode", "8840007000090"}, {"price", 13.0},
                {"quantity", 40}, {"status", 1}, {"type", 1}, {"updated_at", "2026-01-01 10:00:00"},
                {"variants",
                    Json::array({Json {{"id", 31}, {"uuid", "cake-s"}, {"name", "Slice"},
                                     {"price", 13.0}, {"is_sale", true}},
                        Json {{"id", 32}, {"uuid", "cake-w"}, {"name", "Whole"}, {"price", 40.0},
                            {"is_sale", true}}})}});
    }

    void openSale(const char* storeType = "mart")
    {
        backend.setStoreField(storeId, "store_type", storeType);
        ASSERT_NO_FATAL_FAILURE(signInAndEnter(storeId));
        window->resize(1280, 720);
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
        test::clickThrough(find<QWidget>("homeTile_sale"));
        ASSERT_TRUE(reaches(Routes::pos));
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& products = productStore().saleProducts();
            return products && products->data && products->data->size() == 2
                && !productStore().loadingSaleProducts();
        }));
        test::processPending();
    }

    double inCart() const { return sale().totalQuantity(); }
    template <class T = QWidget> T* shown(const char* name, QWidget* in = nullptr)
    {
        T* found = nullptr;
        test::waitUntil([&] {
            const QWidget* root = in ? in : window.get();
            found = root->findChild<T*>(QString::fromLatin1(name));
            return found && found->isVisible();
        });
        return found;
    }
    bool gone(const char* name)
    {
        return test::waitUntil([&] {
            auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
            return !widget || !widget->isVisible();
        });
    }
    static QString textOf(QWidget* field)
    {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            return line->text();
        if (auto* text = qobject_cast<TextFieldWidget*>(field))
            return text->text();
        return {};
    }
    // A person types `keys` at once, before doing anything else.
    void typeNow(const QString& keys) { test::typeAsAPerson(test::keyboardWindow(), keys); }
    // The tap of a person on a row of a list.
    static void tapRow(QAbstractItemView* rows, int row)
    {
        QWidget* viewport = rows->viewport();
        const QPoint at = viewport->mapTo(
            viewport->window(), rows->visualRect(rows->model()->index(row, 0)).center());
        QTest::mouseClick(viewport->window()->windowHandle(), Qt::LeftButton, {}, at);
    }
};

// A scan made while the customer picker is open never becomes text in its search; the sale
// takes it once the picker has gone, chosen from or closed.
TEST_F(DialogKeyboardTest, TheCustomerPickerHoldsAScanForTheSale)
{
    backend.add(storeId, "customers", Json {{"name", "Sok"}, {"uuid", "sok"}});
    ASSERT_NO_FATAL_FAILURE(openSale());
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "a customer chosen" : "closed with Escape");
        test::clickThrough(find<QWidget>("customerButton"));
        auto* search = shown<QLineEdit>("customerSearch");
        ASSERT_TRUE(search);
        typeNow(QStringLiteral("So"));
        EXPECT_EQ(search->text(), QStringLiteral("So")) << "the search holds the keyboard";
        test::scanThrough(rice);
        test::processPending();
        EXPECT_EQ(search->text(), QStringLiteral("So")) << "the scan was typed";
        EXPECT_EQ(inCart(), choose ? 1 : 0) << "nothing is added while the picker is open";
        if (choose) {
            auto* rows = shown<RecordTableView>("customerRows");
            ASSERT_TRUE(test::waitUntil([&] { return rows->model()->rowCount() == 1; }));
            tapRow(rows, 0);
        } else {
            test::keyThrough(Qt::Key_Escape);
        }
        ASSERT_TRUE(gone("customerPickerDialog"));
        EXPECT_TRUE(test::waitUntil([&] { return inCart() == (choose ? 2 : 1); }))
            << "the scan was lost: " << inCart();
    }
    ASSERT_TRUE(sale().customer());
    EXPECT_EQ(sale().customer()->name, QStringLiteral("Sok"));
}

// The saved orders' list holds a scan made while it is open; the order picked comes back with
// the scanned product added to it.
TEST_F(DialogKeyboardTest, TheSavedOrdersListHoldsAScanForTheOrderPicked)
{
    backend.add(storeId, "orders",
        Json {{"status", "P"}, {"title", "Dara"}, {"total", 6}, {"uuid", "saved-1"},
            {"created_at", "2026-03-01 11:59:00"},
            {"items",
                Json::array({Json {
                    {"name", "Soup"}, {"price", 3}, {"quantity", 2}, {"uuid", "soup-line"}}})}});
    ASSERT_NO_FATAL_FAILURE(openSale());
    ASSERT_TRUE(test::waitUntil(
        [&] { return find<QToolButton>("savedOrders")->property("count").toInt() == 1; }));
    test::clickThrough(find<QWidget>("savedOrders"));
    auto* rows = shown<RecordTableView>("savedOrderRows");
    ASSERT_TRUE(rows);
    test::scanThrough(rice);
    test::processPending();
    EXPECT_EQ(inCart(), 0);
    tapRow(rows, 0);
    ASSERT_TRUE(gone("savedOrdersDialog"));
    EXPECT_TRUE(test::waitUntil([&] { return inCart() == 3; }))
        << inCart() << " in the cart: " << sale().items().size() << " lines";
    EXPECT_EQ(sale().newOrder()->uuid, QStringLiteral("saved-1"));
}

// A form opened over the sale takes the first keys in its first field; the create-customer
// form opened from the picker takes them, not the picker's search under it.
TEST_F(DialogKeyboardTest, AFullWindowFormTakesTheFirstKeysInItsFirstField)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    test::scanThrough(QStringLiteral("8840009999999"));
    auto* prompt = shown<ConfirmDialog>("createProductDialog");
    ASSERT_TRUE(prompt);
    test::clickThrough(prompt->confirmButton());
    auto* productForm = shown("productFormDialog");
    ASSERT_TRUE(productForm);
    auto* name = productForm->findChild<TextFieldWidget*>(QStringLiteral("product_name"));
    ASSERT_TRUE(name);
    typeNow(QStringLiteral("Soap"));
    EXPECT_EQ(name->text(), QStringLiteral("Soap"));
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(gone("productFormDialog"));

    test::clickThrough(find<QWidget>("customerButton"));
    auto* search = shown<QLineEdit>("customerSearch");
    ASSERT_TRUE(search);
    test::clickThrough(find<QWidget>("createCustomer"));
    auto* customerForm = shown("customerCUScreen");
    ASSERT_TRUE(customerForm);
    typeNow(QStringLiteral("Dara"));
    EXPECT_EQ(search->text(), QString()) << "the keys went under the form";
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && customerForm->isAncestorOf(focused));
    EXPECT_EQ(qobject_cast<QLineEdit*>(focused)->text(), QStringLiteral("Dara"));
}

// A tap on the quantity field selects its text, so that what is typed replaces it; a minus
// typed stays and is answered.
TEST_F(DialogKeyboardTest, TheQuantityFieldTakesWhatIsTyped)
{
    ASSERT_NO_FATAL_FAILURE(openSale());
    test::scanThrough(QStringLiteral("8840007000090"));
    auto* dialog = shown<ConfirmDialog>("addToCartDialog");
    ASSERT_TRUE(dialog);
    auto* quantity = dialog->findChild<QLineEdit*>(QStringLiteral("quantityField"));
    test::clickThrough(dialog->findChild<QRadioButton*>(QStringLiteral("variant_0")));
    test::clickThrough(quantity);
    test::processPending();
    typeNow(QStringLiteral("0"));
    EXPECT_EQ(quantity->text(), QStringLiteral("0"));

    test::clickThrough(quantity);
    test::processPending();
    typeNow(QStringLiteral("-2"));
    EXPECT_EQ(quantity->text(), QStringLiteral("-2"));
    test::clickThrough(dialog->confirmButton());
    EXPECT_TRUE(test::waitUntil([&] {
        NotificationBanner* banner = NotificationBanner::current(dialog);
        return banner && banner->message() == QStringLiteral("Quantity should be greater than 0");
    }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(inCart(), 0);

    test::clickThrough(quantity);
    test::processPending();
    typeNow(QStringLiteral("2"));
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(gone("addToCartDialog"));
    EXPECT_EQ(inCart(), 2);
    EXPECT_EQ(sale().newOrder()->total.value_or(0), 26);
}

// A tap on a table leaves the keyboard in the persons field.
TEST_F(DialogKeyboardTest, ATableTappedLeavesTheKeyboardInThePersonsField)
{
    const qint64 table = backend.add(
        storeId, "tables", Json {{"name", "Window"}, {"status", true}, {"person_count", 4}});
    ASSERT_NO_FATAL_FAILURE(openSale("restaurant"));
    test::scanThrough(rice);
    ASSERT_TRUE(test::waitUntil([&] { return inCart() == 1; }));
    test::clickThrough(find<QWidget>("saveOrder"));
    auto* dialog = shown<ConfirmDialog>("selectTableAndPerson");
    ASSERT_TRUE(dialog);
    auto* persons = dialog->findChild<QLineEdit*>(QStringLiteral("personCount"));
    const QString chip = QStringLiteral("table_%1").arg(table);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->findChild<QPushButton*>(chip); }));
    test::clickThrough(dialog->findChild<QPushButton*>(chip));
    typeNow(QStringLiteral("3"));
    EXPECT_EQ(persons->text(), QStringLiteral("3"));
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", "/api/orders").empty(); }));
    const Json sent = requestsTo("POST", "/api/orders").front().json;
    EXPECT_EQ(sent["table_id"], table);
    EXPECT_EQ(sent["person_count"], 3);
}
