/*
 * Drives the sale screen's cart panel through the shared sale-screen fixture. Each test opens the
 * screen, puts a store in force with useStore, fills or reloads the sale store, and then reads
 * labels, models and dialogs found by object name. The sale store, reached through sale(), holds
 * the order and its lines, and the panel and its dialogs show and change that state. A dialog may
 * close only after the click returns, so each close is followed by a waitUntil on the dialog being
 * gone before the store is read. A subclass seeds two customers in the fake back end for the
 * picker tests at the end.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include "core/widgets/numeric_keyboard.h"
#include "core/widgets/screen_dialog.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/order/pos_fixture.h"
#include "presentation/order/widgets/cart_line_dialog.h"
#include "presentation/order/widgets/cart_panel.h"
#include "presentation/order/widgets/customer_picker.h"
#include "presentation/order/widgets/discount_dialog.h"
#include "presentation/order/widgets/order_note_dialog.h"
#include "support/window_input.h"
#include "utils/helpers.h"

namespace {

using CartPanelTest = SaleScreenTest;

// Each case switches the store's tax type and refills the cart, so one open screen is checked
// under four tax and discount combinations.
TEST_F(CartPanelTest, TotalsShowDiscountsAndBothTaxKinds)
{
    // One row of expected panel text per combination; every text field is the literal its label
    // must show, currency sign included.
    struct Case {
        const char* taxType;
        const char* discountButton;
        const char* value;
        const char* discountLabel;
        const char* discount;
        const char* tax;
        const char* total;
    };
    // Subtotal 4.4; 10 % off is 0.44, leaving 3.96; a flat 1 leaves 3.4. Tax 10 %: "added"
    // puts it on top, "included" reports the share the total holds (rate / (100 + rate)).
    const Case cases[] = {
        {"added", "discountPercentage", "10", "Discount(10%)", "$0.44", "$0.4", "$4.36"},
        {"included", "discountPercentage", "10", "Discount(10%)", "$0.44", "$0.36", "$3.96"},
        {"added", "discountFlat", "1", "Discount", "$1", "$0.34", "$3.74"},
        {"included", "discountFlat", "1", "Discount", "$1", "$0.31", "$3.4"},
    };
    auto pos = openPos();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.taxType) + " " + c.discountButton);
        // useStore comes before fillCart so the cart is rebuilt under the new tax type; the store,
        // the tax name and the rate of 10 are the same in every case.
        useStore("mart", QString::fromLatin1(c.taxType), QStringLiteral("VAT"), 10);
        fillCart(pos.get());
        setDiscount(pos.get(), c.discountButton, c.value);
        EXPECT_EQ(text(pos.get(), "subtotalValue"), QStringLiteral("$4.4"));
        EXPECT_EQ(text(pos.get(), "discountLabel"), QString::fromLatin1(c.discountLabel));
        EXPECT_EQ(text(pos.get(), "discountValue"), QString::fromLatin1(c.discount));
        EXPECT_EQ(text(pos.get(), "taxLabel"), QStringLiteral("VAT(10%)"));
        // Worked through: "added" with 10 % off taxes 3.96 for 0.396, shown as $0.4, and the total
        // 4.356 shows as $4.36; "included" with a flat 1 holds 3.4 × 10 / 110 ≈ 0.309 of tax,
        // shown as $0.31, while the total stays 3.4.
        EXPECT_EQ(text(pos.get(), "taxValue"), QString::fromLatin1(c.tax));
        // The figure in the total label is the same 3.5 in all four cases, so neither the discount
        // nor the tax changes it.
        EXPECT_EQ(text(pos.get(), "totalLabel"), QStringLiteral("Total(3.5)"));
        EXPECT_EQ(text(pos.get(), "totalValue"), QString::fromLatin1(c.total));
    }

    // A tax name without a rate shows no tax row; a percentage order without a percentage
    // shows (0%).
    useStore("mart", QStringLiteral("added"), QStringLiteral("VAT"));
    // The cart is filled again after the store switch, as in each case above, so the totals are
    // worked out under a store with no rate.
    fillCart(pos.get());
    EXPECT_FALSE(child<QLabel>(pos.get(), "taxLabel")->isVisible());
    EXPECT_EQ(text(pos.get(), "discountLabel"), QStringLiteral("Discount(0%)"));
    // With no tax row and no discount amount the total equals the subtotal of 4.4.
    EXPECT_EQ(text(pos.get(), "totalValue"), QStringLiteral("$4.4"));
}

// An order taken back names its own tax rate, not the store's of today.
TEST_F(CartPanelTest, AnOrderTakenBackNamesItsOwnTaxRate)
{
    // The store keeps a rate of 10 throughout, so a label that reads 0 % or 5 % can only come from
    // the order taken back.
    auto pos = openPos();
    useStore("mart", QStringLiteral("added"), QStringLiteral("VAT"), 10);
    for (const auto& [rate, label] : {std::pair {0.0, "VAT(0%)"}, std::pair {5.0, "VAT(5%)"}}) {
        SCOPED_TRACE(label);
        // extractSavedOrder puts the order in the cart in place of the current one; both rates
        // come with the same stored tax amount of 0.2.
        sale().extractSavedOrder(std::make_shared<Order>(Order::fromJson(Json {{"id", 7},
            {"tax_type", "added"}, {"tax_name", "VAT"}, {"tax_rate", rate}, {"tax_amount", 0.2},
            {"subtotal", 4.0}, {"total", 4.2},
            {"items", Json::array({Json {{"name", "Tea"}, {"price", 4.0}, {"quantity", 1.0}}})}})));
        EXPECT_EQ(text(pos.get(), "taxLabel"), QLatin1String(label));
        // At a rate of 0, a tax worked out again on 4.0 would be $0, so the $0.2 shown is the
        // amount stored with the order.
        EXPECT_EQ(text(pos.get(), "taxValue"), QStringLiteral("$0.2"));
    }
}

// The store type alone decides which checkout buttons show; the cooked and delivered counts of a
// line appear only for a restaurant order that is in the kitchen.
TEST_F(CartPanelTest, ButtonsFollowTheStoreTypeAndCountsShowWhileCooking)
{
    auto pos = openPos();
    for (const char* type : {"mart", "coffee", "restaurant"}) {
        SCOPED_TRACE(type);
        useStore(type);
        // Only "restaurant" differs: it shows the bill button and the pay button below, and hides
        // the ordinary pay button; clear cart shows for all three types.
        const bool restaurant = std::string(type) == "restaurant";
        EXPECT_EQ(child<QWidget>(pos.get(), "billOrder")->isVisible(), restaurant);
        EXPECT_EQ(child<QWidget>(pos.get(), "payOrder")->isVisible(), !restaurant);
        EXPECT_EQ(child<QWidget>(pos.get(), "payOrderBelow")->isVisible(), restaurant);
        EXPECT_TRUE(child<QWidget>(pos.get(), "clearCart")->isVisible());
    }

    // A restaurant order in the kitchen, taken back into the cart, shows the kitchen's counts.
    auto cooking
        = std::make_shared<Order>(Order::fromJson(Json {{"id", 7}, {"uuid", "o-7"}, {"status", "K"},
            {"items",
                Json::array({Json {{"name", "Soup"}, {"price", 3}, {"quantity", 2},
                    {"completed_quantity", 1}, {"delivered_quantity", 0}}})}}));
    // The loop above left the store as a restaurant, which the counts need.
    sale().extractSavedOrder(cooking);
    // Taken once and read again after each later extraction below, so those checks rely on the
    // view keeping this same model.
    auto* model = child<RecordTableView>(pos.get(), "cartLines")->model();
    ASSERT_EQ(model->rowCount(), 1);
    // The texts come from completed_quantity 1 and delivered_quantity 0 of the single line, each
    // with its prefix.
    EXPECT_EQ(model->index(0, 0).data(CartLineModel::CookedRole), QStringLiteral("Cooked: 1"));
    EXPECT_EQ(
        model->index(0, 0).data(CartLineModel::DeliveredRole), QStringLiteral("Delivered: 0"));

    // Only the status changes between the two extractions of the same order, so the empty text
    // here comes from the status alone.
    cooking->status = OrderStatus::pending;
    sale().extractSavedOrder(cooking);
    EXPECT_EQ(model->index(0, 0).data(CartLineModel::CookedRole), QString());
    // Back to a mart with the status set to cooking again: the count stays empty, so both the
    // store type and the status are checked.
    useStore("mart");
    cooking->status = OrderStatus::cooking;
    sale().extractSavedOrder(cooking);
    EXPECT_EQ(model->index(0, 0).data(CartLineModel::CookedRole), QString()) << "not a restaurant";
}

// A line may go below zero (goods taken back); a text that is no number and a typed quantity
// past the bound keep the dialog open with the reason, while a stored quantity confirmed as it
// is stays whatever its size.
TEST_F(CartPanelTest, TheLineDialogRefusesWhatIsNoNumberAndATypedQuantityPastTheBound)
{
    useStore("mart");
    auto pos = openPos();
    const auto water = product(pos.get(), "Water");
    sale().addToCart(water, {}, 3);
    // Clears the field with key events on the dialog's window and then types the keys one by one,
    // so the field's own input checks see each key, which a setText would not.
    const auto typeOver = [](QLineEdit* field, const QString& keys) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field->window()->windowHandle(), Qt::Key_Backspace);
        test::typeAsAPerson(field->window()->windowHandle(), keys);
    };
    // The bound named in the message is 999,999,999,999; typed quantities past it are refused
    // whatever their sign.
    const QString tooLarge = QStringLiteral("The number is too large (at most 999,999,999,999)");
    // Three inputs that the field takes as typed but that confirming must refuse: a number with
    // two points, one of 24 digits, and a negative one with thousands separators whose size is
    // past the bound.
    for (const auto& [keys, reason] : {std::pair {"1.2.3", QStringLiteral("Enter a valid number")},
             std::pair {"100000000000000000000000", tooLarge},
             std::pair {"-9,007,199,254,740,993", tooLarge}}) {
        SCOPED_TRACE(keys);
        tapLine(pos.get(), 0);
        auto* dialog = dialogOf<CartLineDialog>(pos.get());
        ASSERT_TRUE(dialog);
        QLineEdit* field = child<QLineEdit>(dialog, "lineQuantity");
        typeOver(field, QString::fromLatin1(keys));
        // Every key stays in the field, so the refusal comes when the value is applied, not while
        // typing.
        EXPECT_EQ(field->text(), QString::fromLatin1(keys));
        // After this call the dialog must still be the one that was opened and must show the
        // reason in its banner.
        test::typeAsAPerson(field->window()->windowHandle(), QString(), true);
        ASSERT_EQ(pos->findChild<CartLineDialog*>(), dialog) << "refused: the dialog stays";
        EXPECT_EQ(banner(dialog), reason);
        // Cancel closes the refused dialog; the next case opens a new one.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CartLineDialog*>(); }));
        // The line keeps its 3 after each refusal, so none of the refused text reached the order.
        EXPECT_EQ(sale().items()[0]->quantity, 3.0);
    }

    tapLine(pos.get(), 0);
    auto* dialog = dialogOf<CartLineDialog>(pos.get());
    ASSERT_TRUE(dialog);
    QLineEdit* field = child<QLineEdit>(dialog, "lineQuantity");
    // A minus sign is accepted: -2 lies inside the bound and becomes the line's quantity.
    typeOver(field, QStringLiteral("-2"));
    QTest::keyClick(field->window()->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CartLineDialog*>(); }));
    EXPECT_EQ(sale().items()[0]->quantity, -2.0) << "taken back";

    sale().createNewForm();
    // 1e13 is past the bound of 999,999,999,999, but it is put in through the store, not typed.
    sale().addToCart(water, {}, 1e13);
    tapLine(pos.get(), 0);
    dialog = dialogOf<CartLineDialog>(pos.get());
    ASSERT_TRUE(dialog);
    // Confirming without touching the field keeps 1e13: the bound applies only to what was typed.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CartLineDialog*>(); }));
    EXPECT_EQ(sale().items()[0]->quantity, 1e13) << "a stored quantity is kept as it is";
}

TEST_F(CartPanelTest, TheLineDialogAppliesWhatTheFieldHolds)
{
    useStore("mart");
    auto pos = openPos();
    const auto water = product(pos.get(), "Water");
    // applied is the quantity the line must hold after Return, given the text typed over the
    // quantity the dialog opened with.
    struct Case {
        double quantity; // of the line when the dialog opens
        const char* typed; // nullptr: left as it opened
        double applied;
    };
    // Worked: 1500 left as it opened stays 1500; an emptied field applies 1; "0" applies 0 and
    // keeps the line; "abc" ends at 1, as an empty field does; "2.5" applies 2.5, so fractions are
    // taken.
    for (const Case& c : {Case {1500, nullptr, 1500}, Case {3, "", 1}, Case {3, "0", 0},
             Case {2, "abc", 1}, Case {2, "2.5", 2.5}}) {
        SCOPED_TRACE(c.typed ? c.typed : "unchanged");
        sale().createNewForm();
        sale().addToCart(water, {}, c.quantity);
        tapLine(pos.get(), 0);
        auto* dialog = dialogOf<CartLineDialog>(pos.get());
        ASSERT_TRUE(dialog);
        QLineEdit* field = child<QLineEdit>(dialog, "lineQuantity");
        // The field opens with the line's quantity written without thousands separators, so 1500
        // reads "1500".
        EXPECT_EQ(field->text(), helpers::formatNumberWithoutComma(c.quantity));
        if (c.typed) {
            // clear and keyClicks go to the field itself, unlike the window-level typing of the
            // test above.
            field->clear();
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
        }
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CartLineDialog*>(); }));
        // There is still one line even for a quantity of 0: applying zero does not remove the
        // line.
        ASSERT_EQ(sale().items().size(), 1u);
        EXPECT_EQ(sale().items()[0]->quantity, c.applied);
    }

    // The arrows and the pad, then the note; cancel changes nothing.
    tapLine(pos.get(), 0);
    auto* dialog = dialogOf<CartLineDialog>(pos.get());
    ASSERT_TRUE(dialog);
    QLineEdit* field = child<QLineEdit>(dialog, "lineQuantity");
    field->setText(QStringLiteral("1"));
    click(dialog, "lineMinus");
    // From 1 the minus arrow goes no lower, even though a typed quantity may be 0 or negative.
    EXPECT_EQ(field->text(), QStringLiteral("1")) << "minus stops at 1";
    field->setText(QStringLiteral("abc"));
    // From a text that is no number, plus gives "1".
    click(dialog, "linePlus");
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    // This window is wide enough to have a pad; the narrow-window test below checks the other
    // side.
    auto* pad = child<NumericKeyboard>(dialog, "numericKeyboard");
    ASSERT_TRUE(pad) << "a wide window has the number pad";
    click(pad, "key_C");
    click(pad, "key_C");
    click(pad, "key_.");
    click(pad, "key_5");
    // Starting from the field's "1", two C presses and then "." and "5" leave ".5".
    EXPECT_EQ(field->text(), QStringLiteral(".5")) << "the pad goes on from the field's 1";
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CartLineDialog*>(); }));
    // Cancel discards the pad's text: the line keeps the 2.5 applied by the last loop case.
    EXPECT_EQ(sale().items()[0]->quantity, 2.5);

    tapLine(pos.get(), 0);
    dialog = dialogOf<CartLineDialog>(pos.get());
    ASSERT_TRUE(dialog);
    QTest::keyClicks(child<QLineEdit>(dialog, "lineNote"), QStringLiteral("no ice"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CartLineDialog*>(); }));
    // The note is stored on the line itself, and the cart model shows it through NoteRole.
    EXPECT_EQ(sale().items()[0]->note, QStringLiteral("no ice"));
    EXPECT_EQ(child<RecordTableView>(pos.get(), "cartLines")
                  ->model()
                  ->index(0, 0)
                  .data(CartLineModel::NoteRole),
        QStringLiteral("no ice"));

    // Removing the only line leaves an empty cart with totals of 0.
    tapLine(pos.get(), 0);
    dialog = dialogOf<CartLineDialog>(pos.get());
    ASSERT_TRUE(dialog);
    // removeLine acts on the only line; the wait is for the store's item list to become empty.
    click(dialog, "removeLine");
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    EXPECT_EQ(child<RecordTableView>(pos.get(), "cartLines")->model()->rowCount(), 0);
    // The empty-cart label appears and every total falls to 0, including the figure in the total
    // label.
    EXPECT_TRUE(child<QLabel>(pos.get(), "cartEmpty")->isVisible());
    EXPECT_EQ(text(pos.get(), "subtotalValue"), QStringLiteral("$0"));
    EXPECT_EQ(text(pos.get(), "totalValue"), QStringLiteral("$0"));
    EXPECT_EQ(text(pos.get(), "totalLabel"), QStringLiteral("Total(0)"));
}

TEST_F(CartPanelTest, ANarrowWindowHasNoNumberPad)
{
    useStore("mart");
    // The window is opened 800 wide, too narrow for the number pad.
    auto pos = openPos(800);
    sale().addToCart(product(pos.get(), "Water"));
    tapLine(pos.get(), 0);
    auto* dialog = dialogOf<CartLineDialog>(pos.get());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->findChild<NumericKeyboard*>());
    // reject closes the dialog without applying anything.
    dialog->reject();
}

TEST_F(CartPanelTest, LongOrdersChangeRowsInPlace)
{
    useStore("mart");
    auto pos = openPos();
    auto* view = child<RecordTableView>(pos.get(), "cartLines");
    QAbstractItemModel* model = view->model();
    // 300 distinct products, each with its own id and uuid, make 300 lines at price 1 rather than
    // one line of 300.
    for (int i = 0; i < 300; ++i) {
        auto item = std::make_shared<Product>();
        item->id = 1000 + i;
        item->uuid = QStringLiteral("p-%1").arg(i);
        item->name = QStringLiteral("Item %1").arg(i);
        item->price = 1;
        sale().addToCart(item);
    }
    ASSERT_EQ(model->rowCount(), 300);
    // The spies are set after the filling, so they count only the three changes below.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    // Scrolling to the bottom first gives a non-zero scroll value to compare after the changes.
    view->scrollToBottom();
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    const auto line = sale().items()[299];
    sale().changeQty(line, QString(), 4);
    sale().addToCart(pos.get()->findChild<ProductGrid*>()->gridModel()->product(0));
    sale().removeFromCart(sale().items()[10]);
    EXPECT_EQ(resets.size(), 0);
    // Each change arrives as its own row signal and no reset is sent.
    EXPECT_EQ(inserts.size(), 1);
    EXPECT_EQ(removals.size(), 1);
    // 300 + 1 inserted - 1 removed leaves 300 rows.
    EXPECT_EQ(model->rowCount(), 300);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled) << "the list kept its place";
    // The last of the 300 lines, at 4 × 1 = $4, moves from row 299 to 298 when row 10 goes, so the
    // inserted row was not placed before it.
    EXPECT_EQ(model->index(298, 0).data(CartLineModel::AmountRole), QStringLiteral("$4"));
}

TEST_F(CartPanelTest, DiscountCancelRestoresTheOrdersTypeAndCloseKeepsTheToggle)
{
    useStore("mart");
    auto pos = openPos();
    fillCart(pos.get());
    // setDiscount applies a flat 2 through the dialog, which makes flat the order's own type.
    setDiscount(pos.get(), "discountFlat", "2");
    EXPECT_EQ(sale().newOrder()->discountType, QStringLiteral("flat"));

    // Toggled to percentage, then closed with the cross: the toggle stays, the order does not
    // change.
    click(pos.get(), "discountButton");
    auto* dialog = dialogOf<DiscountDialog>(pos.get());
    ASSERT_TRUE(dialog);
    // The value field opens with the order's current discount of 2.
    EXPECT_EQ(child<QLineEdit>(dialog, "discountValue")->text(), QStringLiteral("2"));
    click(dialog, "discountPercentage");
    // confirmClose is the dialog's cross, which is a different button from the cancel used further
    // down.
    click(dialog, "confirmClose");
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<DiscountDialog*>(); }));
    EXPECT_EQ(sale().newOrder()->discountType, QStringLiteral("flat"));
    click(pos.get(), "discountButton");
    dialog = dialogOf<DiscountDialog>(pos.get());
    ASSERT_TRUE(dialog);
    // The dialog remembers the percentage toggle from the session closed with the cross, even
    // though the order never changed.
    EXPECT_EQ(dialog->type(), QStringLiteral("percentage"));
    EXPECT_TRUE(child<QPushButton>(dialog, "discountPercentage")->property("selected").toBool());

    // "cancel" puts the choice back to the order's own type.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<DiscountDialog*>(); }));
    click(pos.get(), "discountButton");
    dialog = dialogOf<DiscountDialog>(pos.get());
    ASSERT_TRUE(dialog);
    // After cancel, the next opening shows the order's own flat type again, with the flat button
    // marked as selected.
    EXPECT_EQ(dialog->type(), QStringLiteral("flat"));
    EXPECT_TRUE(child<QPushButton>(dialog, "discountFlat")->property("selected").toBool());
    dialog->reject();
    // Rejecting leaves the order's flat discount of 2 shown in the panel.
    EXPECT_EQ(text(pos.get(), "discountValue"), QStringLiteral("$2"));
}

TEST_F(CartPanelTest, TheNoteEditorWritesAtOnceAndCancelEmptiesTheNote)
{
    useStore("mart");
    auto pos = openPos();
    click(pos.get(), "orderNoteButton");
    auto* dialog = dialogOf<OrderNoteDialog>(pos.get());
    ASSERT_TRUE(dialog);
    // Typing alone writes the note into the order, before any confirm.
    QTest::keyClicks(child<QPlainTextEdit>(dialog, "orderNote"), QStringLiteral("table by window"));
    EXPECT_EQ(sale().newOrder()->note, QStringLiteral("table by window"));
    child<QCheckBox>(dialog, "showInReceipt")->click();
    // The receipt checkbox likewise writes to the order on the click.
    EXPECT_EQ(sale().newOrder()->showNoteInReceipt, true);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<OrderNoteDialog*>(); }));
    EXPECT_EQ(sale().newOrder()->note, QStringLiteral("table by window"));

    click(pos.get(), "orderNoteButton");
    dialog = dialogOf<OrderNoteDialog>(pos.get());
    ASSERT_TRUE(dialog);
    // On reopening, the note and the checkbox are read back from the order.
    EXPECT_EQ(dialog->note(), QStringLiteral("table by window"));
    EXPECT_TRUE(child<QCheckBox>(dialog, "showInReceipt")->isChecked());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<OrderNoteDialog*>(); }));
    // Cancel clears even the note that the earlier confirm kept, while the receipt flag is left as
    // it was.
    EXPECT_EQ(sale().newOrder()->note, QString()) << "an empty text, not none";
    EXPECT_TRUE(sale().newOrder()->note.has_value());
    EXPECT_EQ(sale().newOrder()->showNoteInReceipt, true);
}

// Adds two customers to the fake back end before each test, one with an email and a phone and one
// with a phone only, so the card can show an empty email.
class CustomerPickTest : public CartPanelTest {
protected:
    void SetUp() override
    {
        CartPanelTest::SetUp();
        backend.add(storeId, "customers",
            Json {{"name", "Sophea Chan"}, {"email", "sophea@mail.test"}, {"phone", "012111222"},
                {"uuid", "c-sophea"}});
        backend.add(storeId, "customers",
            Json {{"name", "Vanna Keo"}, {"phone", "098765432"}, {"uuid", "c-vanna"}});
    }
    // Waits until the window holds a visible picker and returns whatever was found last, which is
    // null if none appeared in time.
    CustomerPicker* picker(QWidget* pos)
    {
        CustomerPicker* found = nullptr;
        test::waitUntil([&] {
            found = pos->window()->findChild<CustomerPicker*>();
            return found && found->isVisible();
        });
        return found;
    }
    // Returns the first row whose second column starts with the name, or -1 when no row does.
    static int rowNamed(RecordTableView* view, const QString& name)
    {
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            if (view->model()->index(row, 1).data().toString().startsWith(name))
                return row;
        }
        return -1;
    }
};

TEST_F(CustomerPickTest, PickingSearchingAndRemovingACustomer)
{
    useStore("mart");
    auto pos = openPos();
    // The button's chosen property starts false when there is no customer.
    EXPECT_FALSE(child<QToolButton>(pos.get(), "customerButton")->property("chosen").toBool());
    click(pos.get(), "customerButton");
    CustomerPicker* open = picker(pos.get());
    ASSERT_TRUE(open);
    auto* rows = child<RecordTableView>(open, "customerRows");
    QTest::keyClicks(child<QLineEdit>(open, "customerSearch"), QStringLiteral("vanna"));
    // The wait needs both a recorded customers request with the typed search text and a one-row
    // list, so the two-row list from before the search cannot satisfy it.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto& request : requestsTo("GET", "/api/customers")) {
            if (queryValue(request.rawQuery, "search") == "vanna")
                return rows->model()->rowCount() == 1;
        }
        return false;
    }));
    // The cell text is the name, a newline, a space and then the phone.
    EXPECT_EQ(
        rows->model()->index(0, 1).data().toString(), QStringLiteral("Vanna Keo\n 098765432"));
    // Clicks the centre of the name cell through the viewport, as a tap would.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
        rows->visualRect(rows->model()->index(0, 1)).center());
    ASSERT_TRUE(test::waitUntil([&] { return !pos->window()->findChild<CustomerPicker*>(); }));
    ASSERT_TRUE(sale().customer());
    EXPECT_EQ(sale().customer()->name, QStringLiteral("Vanna Keo"));
    // The sale store and its order hold the very same customer object.
    EXPECT_EQ(sale().newOrder()->customer, sale().customer());
    EXPECT_TRUE(child<QToolButton>(pos.get(), "customerButton")->property("chosen").toBool());

    // The search field was emptied: the picker opens with an empty search.
    click(pos.get(), "customerButton");
    // With a customer chosen, the button opens that customer's card instead of the picker.
    auto* card = dialogOf<CustomerCardDialog>(pos.get());
    ASSERT_TRUE(card) << "a chosen customer opens the card";
    EXPECT_EQ(child<QLabel>(card, "card_phone")->text(), QStringLiteral("Phone: 098765432"));
    // For a customer without an email, the card's email line keeps its prefix with nothing after
    // it.
    EXPECT_EQ(child<QLabel>(card, "card_email")->text(), QStringLiteral("Email: "));
    click(card, "removeCustomer");
    ASSERT_TRUE(test::waitUntil([&] { return !sale().customer(); }));
    // Removing clears both the order's customer object and its customer id.
    EXPECT_FALSE(sale().newOrder()->customer);
    EXPECT_FALSE(sale().newOrder()->customerId);
    EXPECT_FALSE(child<QToolButton>(pos.get(), "customerButton")->property("chosen").toBool());
    click(pos.get(), "customerButton");
    open = picker(pos.get());
    ASSERT_TRUE(open);
    EXPECT_EQ(child<QLineEdit>(open, "customerSearch")->text(), QString());
    open->close();
}

TEST_F(CustomerPickTest, ACustomerCreatedInTheFormIsChosenAndItsCardOpens)
{
    useStore("mart");
    auto pos = openPos();
    click(pos.get(), "customerButton");
    CustomerPicker* open = picker(pos.get());
    ASSERT_TRUE(open);
    click(open, "createCustomer");
    QWidget* form = nullptr;
    // The creation form is any visible ScreenDialog whose screen is not the picker; if several
    // match, the loop keeps the last one.
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto* dialog : pos->window()->findChildren<ScreenDialog*>()) {
            if (dialog->isVisible() && dialog->screen() != open)
                form = dialog->screen();
        }
        return form != nullptr;
    }));
    // The customer store is in create mode while the form is open.
    EXPECT_EQ(locator.get<CustomerStore>().customerActionType(), QStringLiteral("create"));
    type(form, "nameField", QStringLiteral("Dara New"));
    type(form, "phoneField", QStringLiteral("011223344"));
    // Saving posts the new customer and leads straight to its card, with the picker closed.
    click(form, "saveButton");
    auto* card = dialogOf<CustomerCardDialog>(pos.get());
    ASSERT_TRUE(card);
    EXPECT_EQ(child<QLabel>(card, "card_name")->text(), QStringLiteral("Name: Dara New"));
    EXPECT_FALSE(pos->window()->findChild<CustomerPicker*>()) << "the picker closed";
    ASSERT_TRUE(sale().customer());
    EXPECT_EQ(sale().customer()->name, QStringLiteral("Dara New"));
    EXPECT_TRUE(sale().customer()->id) << "the back end's copy";
    EXPECT_EQ(requestsTo("POST", "/api/customers").size(), 1u);
    QTest::mouseClick(card->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<CustomerCardDialog*>(); }));
    EXPECT_TRUE(sale().customer()) << "ok only closes";
}

} // namespace
