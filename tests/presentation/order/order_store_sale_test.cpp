/*
 * Exercises the sale side of the order stores against an in-process fake back end: each test
 * starts it (startOnline, or startBackend then buildStore with an optional base URL and timeout),
 * drives the SaleStore through sale() and the OrdersStore through orders(), then checks the cart,
 * the order objects, the JSON the back end last received and the banners shown. A sale is built in
 * a fixed order: createNewForm opens a fresh order, addToCart, changeQty and calculate edit it,
 * setStatus picks what insert stores, and insert, awaited with test::await, sends the order and
 * any payment. The stores, the back end and the banner list live for a whole test, so looping
 * cases share them, and each case starts with createNewForm or a rebuilt graph. Failures are
 * injected with backend->setFailure or holdRequests, and asynchronous effects are awaited with
 * test::waitUntil.
 */
#include <algorithm>

#include <QDateTime>
#include <QSignalSpy>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "presentation/di/store_module.h"
#include "presentation/order/order_store_fixture.h"
#include "support/fake_device/in_memory_device_settings.h"
#include "utils/helpers.h"

namespace {

// One addToCart call of an identity case; productId and variantId are turned into vector indexes
// by the loop below, so only products 1 and 2 and variants 10 and 11 are valid.
struct Add {
    qint64 productId;
    std::optional<qint64> variantId;
    std::optional<QString> note;
    double quantity = 1;
};

// A table row: the adds are made in order on an empty cart, and quantities lists each resulting
// line's quantity, so its size is also the expected line count.
struct IdentityCase {
    const char* name;
    std::vector<Add> adds;
    std::vector<double> quantities; // of the resulting lines, in cart order
};

// Turns a Latin-1 literal into the printer's port text; the tests set both a numeric port and text
// that is not a number.
QString kitchenPort(const char* port)
{
    return QString::fromLatin1(port);
}

} // namespace

// A line's identity is product, variant and note together; the cases below show that an empty note
// and an absent note differ, and that a third add of product 1 after product 2 still merges into
// the first line.
TEST_F(OrderStoreTest, SameProductVariantAndNoteAddUpOtherwiseANewLine)
{
    startOnline();
    const auto note
        = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
    // Each row's expected quantities are the sums of its merged adds, e.g. quantities 3 and 2 of
    // the same product give one line of 5.
    const std::vector<IdentityCase> cases {
        {"same product twice", {{1, {}, {}}, {1, {}, {}}}, {2}},
        {"quantity is added", {{1, {}, {}, 3}, {1, {}, {}, 2}}, {5}},
        {"another note", {{1, {}, {}}, {1, {}, note("no ice")}}, {1, 1}},
        {"same note", {{1, {}, note("no ice")}, {1, {}, note("no ice")}}, {2}},
        {"empty note is not absent", {{1, {}, note("")}, {1, {}, {}}}, {1, 1}},
        {"another variant", {{1, 10, {}}, {1, 11, {}}}, {1, 1}},
        {"variant or none", {{1, 10, {}}, {1, {}, {}}}, {1, 1}},
        {"same variant", {{1, 10, {}}, {1, 10, {}}}, {2}},
        {"another product", {{1, {}, {}}, {2, {}, {}}, {1, {}, {}}}, {2, 1}},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form per case, so lines from the previous row never merge with this one's.
        sale().createNewForm();
        const auto products = std::vector {
            product(1, QStringLiteral("Latte"), 3.0), product(2, QStringLiteral("Mocha"), 4.0)};
        const auto variants = std::vector {
            variant(10, QStringLiteral("Large"), 4.0), variant(11, QStringLiteral("Small"), 2.5)};
        for (const Add& add : c.adds) {
            std::shared_ptr<Variant> v;
            if (add.variantId)
                v = variants[*add.variantId - 10];
            // Product id 1 maps to index 0 (Latte) and 2 to index 1 (Mocha).
            sale().addToCart(products[add.productId - 1], v, add.quantity, add.note);
        }
        std::vector<double> quantities;
        for (const auto& line : sale().items())
            quantities.push_back(line->quantity.value_or(-1));
        EXPECT_EQ(quantities, c.quantities);
        // The cart is the order's own list, and every line's total follows its quantity.
        ASSERT_TRUE(sale().newOrder()->items);
        // Comparing addresses proves the cart is not a copy: editing the cart edits the order's
        // items.
        EXPECT_EQ(&*sale().newOrder()->items, &sale().items());
        for (const auto& line : sale().items())
            EXPECT_DOUBLE_EQ(*line->total, *line->price * *line->quantity);
    }
}

// A line copies name, barcode and price from the variant when it has them, ids and the product
// from the catalogue, and printer address and port from the product's category printer.
TEST_F(OrderStoreTest, NewLineTakesVariantNameBarcodePriceAndKitchenPrinter)
{
    startOnline();
    sale().createNewForm();
    auto latte = product(1, QStringLiteral("Latte"), 3.0);
    latte->category = std::make_shared<Category>();
    latte->category->printer = std::make_shared<PrinterModel>();
    latte->category->printer->address = QStringLiteral("192.168.1.50");
    latte->category->printer->port = kitchenPort("9100");
    // The variant's 4.5 replaces the product's 3.0, so two of them total 9.0.
    auto large = variant(10, QStringLiteral("Large"), 4.5);
    large->barcode = QStringLiteral("LRG");
    auto plain = variant(11, QStringLiteral("Plain"), 0);
    plain->price.reset(); // a variant without price or barcode keeps neither of the product's

    sale().addToCart(latte, large, 2);
    sale().addToCart(latte, plain);
    // Changed after the first two adds; only the third line reads it, and as it is not a number
    // that line gets the address but no port.
    latte->category->printer->port = kitchenPort("ninety");
    sale().addToCart(latte);

    const auto& lines = sale().items();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->name, QStringLiteral("Latte (Large)"));
    EXPECT_EQ(lines[0]->barcode, QStringLiteral("LRG"));
    EXPECT_EQ(lines[0]->price, 4.5);
    EXPECT_EQ(lines[0]->total, 9.0);
    EXPECT_EQ(lines[0]->variantId, 10);
    EXPECT_EQ(lines[0]->uuid, latte->uuid);
    EXPECT_EQ(lines[0]->product, latte);
    EXPECT_EQ(lines[0]->variant, large);
    EXPECT_EQ(lines[0]->printerAddress, QStringLiteral("192.168.1.50"));
    EXPECT_EQ(lines[0]->printerPort, 9100);

    EXPECT_EQ(lines[1]->name, QStringLiteral("Latte (Plain)"));
    EXPECT_FALSE(lines[1]->barcode);
    EXPECT_FALSE(lines[1]->price);

    EXPECT_EQ(lines[2]->name, QStringLiteral("Latte"));
    EXPECT_EQ(lines[2]->barcode, latte->barcode);
    EXPECT_FALSE(lines[2]->variantId);
    EXPECT_EQ(lines[2]->printerAddress, QStringLiteral("192.168.1.50"));
    // The address is kept while the port that did not parse is dropped, so the two printer fields
    // are filled independently.
    EXPECT_FALSE(lines[2]->printerPort);

    // The priceless Plain line adds nothing; the Large line gives 9.0 and the plain Latte 3.0.
    EXPECT_DOUBLE_EQ(*sale().newOrder()->subtotal, 9.0 + 3.0);
    // Quantities 2 + 1 + 1, counted even for the line without a price.
    EXPECT_DOUBLE_EQ(sale().totalQuantity(), 4.0);

    // A product with no category has no printer, so both printer fields stay empty.
    auto uncategorised = product(2, QStringLiteral("Tea"), 2.0);
    sale().addToCart(uncategorised);
    EXPECT_FALSE(sale().items().back()->printerAddress);
    EXPECT_FALSE(sale().items().back()->printerPort);
}

// changeQty and addToCart replace the order object with a copy holding the same uuid and the same
// line objects, which is why a line pointer taken before an edit still reaches the cart.
TEST_F(OrderStoreTest, ChangedLineIsTheSameObjectInAFreshOrderCopy)
{
    startOnline();
    sale().createNewForm();
    auto latte = product(1, QStringLiteral("Latte"), 3.0);
    sale().addToCart(latte);
    // The note makes this a second line; the first line has no note.
    sale().addToCart(latte, {}, 1, QStringLiteral("hot"));
    const std::shared_ptr<const Order> before = sale().newOrder();
    const std::shared_ptr<OrderItem> line = sale().items()[0];
    // Created after the adds, so the spy counts only the changeQty below.
    QSignalSpy cart(&sale(), &SaleStore::cartChanged);

    // An absent note becomes an empty one, so a later plain add makes a new line.
    sale().changeQty(line, QString(), 4);
    // A new order object, yet the same sale: the uuid is carried over.
    EXPECT_NE(sale().newOrder(), before);
    EXPECT_EQ(sale().newOrder()->uuid, before->uuid);
    ASSERT_EQ(sale().items().size(), 2u);
    EXPECT_EQ(sale().items()[0], line);
    EXPECT_EQ(line->quantity, 4.0);
    EXPECT_EQ(line->note, QString());
    // The first line is now 4 x 3.0 = 12.0, plus 3.0 for the hot line.
    EXPECT_DOUBLE_EQ(*sale().newOrder()->subtotal, 12.0 + 3.0);
    EXPECT_EQ(cart.count(), 1);
    sale().addToCart(latte);
    // The plain add has no note and the edited line now has an empty one, so neither matches and a
    // third line is made.
    EXPECT_EQ(sale().items().size(), 3u);

    // Editing a line to carry another line's note makes two lines of one identity; the lines
    // after the edited one are compared with its new note, so both take the quantity. From
    // then on adds raise both and a removal takes both.
    sale().changeQty(line, QStringLiteral("hot"), 2);
    EXPECT_EQ(sale().items()[1]->quantity, 2.0);
    sale().addToCart(latte, {}, 1, QStringLiteral("hot"));
    EXPECT_EQ(sale().items()[0]->quantity, 3.0);
    EXPECT_EQ(sale().items()[1]->quantity, 3.0);
    EXPECT_EQ(sale().items().size(), 3u);
    // Removes every line of the edited line's identity, so only the later plain line, without a
    // note, is left at 3.0.
    sale().removeFromCart(line);
    ASSERT_EQ(sale().items().size(), 1u);
    EXPECT_FALSE(sale().items()[0]->note);
    EXPECT_DOUBLE_EQ(*sale().newOrder()->subtotal, 3.0);
}

// calculate applies a discount to the subtotal, then tax on what remains, rounding each amount to
// the cent.
TEST_F(OrderStoreTest, DiscountAndTaxThroughCalculate)
{
    startOnline();
    // One store tax setting and one discount entry, with the expected discount, tax and total;
    // percentage is what the order should store as its whole-number percentage.
    struct Case {
        const char* name;
        const char* taxType;
        double taxRate;
        const char* discountType;
        const char* discount;
        std::optional<qint64> percentage;
        double expectedDiscount;
        double expectedTax;
        double expectedTotal;
    };
    // Lines 2 x 5.0 and 1 x 3.5: subtotal 13.5.
    const std::vector<Case> cases {
        // Each amount to the cent as it is computed: 1.215 and 1.1045... are no amounts.
        {"percentage, tax added", "added", 10, "percentage", "10", 10, 1.35, 1.22, 13.37},
        {"percentage, tax included", "included", 10, "percentage", "10", 10, 1.35, 1.1, 12.15},
        {"flat, tax added", "added", 10, "flat", "2.5", {}, 2.5, 1.1, 12.1},
        {"no whole percentage", "added", 10, "percentage", "10.5", {}, 0, 1.35, 14.85},
        {"flat text without a number", "added", 10, "flat", "abc", {}, 0, 1.35, 14.85},
        {"no tax rate", "added", 0, "percentage", "20", 20, 2.7, 0, 10.8},
    };
    // Tracing the first row: 10% of 13.5 is 1.35, leaving 12.15; 10% added tax is 1.215, kept as
    // 1.22, so the total is 12.15 + 1.22 = 13.37. With tax included, 12.15 x 10 / 110 = 1.1045...,
    // kept as 1.10, and the total stays 12.15. A discount text that is not a whole percentage or
    // not a number gives no discount: tax 1.35 on 13.5, total 14.85.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the current store with only the tax changed, so every other store field the
        // sale reads stays as the fixture set it.
        auto shop = std::make_shared<StoreModel>(*currentStore);
        shop->taxType = QString::fromLatin1(c.taxType);
        shop->taxRate = c.taxRate;
        enterStore(shop);
        sale().createNewForm();
        // Two of 5.0 and one of 3.5 make the 13.5 subtotal every row expects.
        sale().addToCart(product(1, QStringLiteral("Cake"), 5.0), {}, 2);
        sale().addToCart(product(2, QStringLiteral("Tea"), 3.5));
        // Attached after the adds so it counts only calculate's signals; at least one is required,
        // as calculate may emit more than once.
        QSignalSpy cart(&sale(), &SaleStore::cartChanged);

        sale().calculate(QString::fromLatin1(c.discountType), QString::fromLatin1(c.discount));

        const Order& order = *sale().newOrder();
        EXPECT_GE(cart.count(), 1);
        EXPECT_EQ(order.discountType, QString::fromLatin1(c.discountType));
        // Only the whole-number percentage rows store a percentage; flat and unparsable discounts
        // store none.
        EXPECT_EQ(order.discountPercentage, c.percentage);
        EXPECT_DOUBLE_EQ(*order.subtotal, 13.5);
        EXPECT_NEAR(*order.discount, c.expectedDiscount, 1e-9);
        EXPECT_NEAR(*order.taxAmount, c.expectedTax, 1e-9);
        EXPECT_NEAR(*order.total, c.expectedTotal, 1e-9);
    }
}

// createNewForm takes the user, tax type and rate from the current context, and allows offline use
// only when the store type is mart.
TEST_F(OrderStoreTest, NewFormCarriesUserStoreTaxAndOfflineUseOnlyForMart)
{
    startOnline("restaurant");
    sale().createNewForm();
    const std::shared_ptr<const Order> first = sale().newOrder();
    // 36 characters is the textual length of a hyphenated UUID.
    EXPECT_EQ(first->uuid->size(), 36);
    EXPECT_EQ(first->discountType, QStringLiteral("percentage"));
    // A new form starts at zero totals but with no items list and no status at all, as the next
    // checks show.
    EXPECT_EQ(first->total, 0.0);
    EXPECT_EQ(first->taxAmount, 0.0);
    EXPECT_EQ(first->userId, user->id);
    EXPECT_EQ(first->user, user);
    EXPECT_EQ(first->taxType, QStringLiteral("added"));
    EXPECT_EQ(first->taxRate, 10.0);
    EXPECT_EQ(first->allowOfflineUsage, false);
    EXPECT_FALSE(first->items);
    EXPECT_FALSE(first->status);
    EXPECT_EQ(sale().paymentUuid().size(), 36);
    // The sale keeps a separate uuid for its payment, distinct from the order's uuid.
    EXPECT_NE(sale().paymentUuid(), first->uuid);
    EXPECT_FALSE(sale().salePayment());

    auto mart = std::make_shared<StoreModel>(*currentStore);
    mart->storeType = QStringLiteral("mart");
    enterStore(mart);
    sale().createNewForm();
    EXPECT_EQ(sale().newOrder()->allowOfflineUsage, true);
    // Each new form draws a new order uuid, even in another store.
    EXPECT_NE(sale().newOrder()->uuid, first->uuid);

    // With neither a user nor a store, the form has no user id, no tax rate and no offline use.
    context().setUser(nullptr);
    enterStore(nullptr);
    sale().createNewForm();
    EXPECT_FALSE(sale().newOrder()->allowOfflineUsage);
    EXPECT_FALSE(sale().newOrder()->taxRate);
    EXPECT_FALSE(sale().newOrder()->userId);
}

// A successful insert sends customer, note and the one payment under the sale's payment uuid, then
// starts a fresh sale with a new order uuid, empty cart, new payment uuid and no customer.
TEST_F(OrderStoreTest, PaidInsertSendsThePaymentAndStartsAFreshSale)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0), {}, 2);
    auto buyer = std::make_shared<Customer>();
    buyer->id = 7;
    buyer->name = QStringLiteral("Sokha");
    sale().setCustomer(buyer);
    sale().setNote(QStringLiteral("deliver"));
    auto card = std::make_shared<PaymentMethod>();
    card->id = 3;
    card->title = QStringLiteral("Card");
    sale().setStatus(OrderStatus::completed);
    // Copied before insert, as a successful insert replaces both uuids.
    const QString saleUuid = *sale().newOrder()->uuid;
    const QString paymentUuid = sale().paymentUuid();

    // storedBy gives the order the back end stored, or null when the insert did not succeed.
    const std::shared_ptr<Order> stored = storedBy(test::await(sale().insert(paying(20, card))));

    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->id);
    EXPECT_EQ(sale().insertOrderResponse(), stored);
    const Json sent = backend->lastRequest()->json;
    EXPECT_EQ(sent["uuid"], saleUuid.toStdString());
    EXPECT_EQ(sent["customer_id"], 7);
    EXPECT_EQ(sent["note"], "deliver");
    ASSERT_EQ(sent["payments"].size(), 1u);
    EXPECT_EQ(sent["payments"][0]["uuid"], paymentUuid.toStdString());
    // The amount given is sent as typed, here 20 against a cart of 2 x 8.0.
    EXPECT_EQ(sent["payments"][0]["amount"], 20.0);
    EXPECT_EQ(sent["payments"][0]["payment_method_id"], 3);

    EXPECT_NE(sale().newOrder()->uuid, saleUuid);
    EXPECT_TRUE(sale().items().empty());
    EXPECT_NE(sale().paymentUuid(), paymentUuid);
    EXPECT_FALSE(sale().customer());
    EXPECT_TRUE(banners.isEmpty());
}

// A new sale is stamped when it is stored, not when its cart was opened; a reopened saved order
// keeps the time it was first stored.
TEST_F(OrderStoreTest, ASaleIsDatedWhenStoredAndATakenBackOneKeepsItsTime)
{
    startOnline();
    // The cart was opened before midnight, after the last sale; the next one is rung now.
    sale().createNewForm();
    const QString opened = QStringLiteral("2026-03-01 23:58:00");
    // Only the store changes the sale; the test reaches past it to age the open cart.
    std::const_pointer_cast<Order>(sale().newOrder())->createdAt = opened;
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::completed);
    // To the second, as the times are written.
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped because the stored times have second resolution: a stamp taken in
    // the same second must not compare below this bound.
    const QDateTime beforeSale = now.addMSecs(-now.time().msec());
    // Compared as strings below, which orders correctly only because the format runs from year
    // down to second.
    const std::string before = helpers::getStandardFormattedDateTime(beforeSale).toStdString();

    Payment given = paying(10);
    // The payment's own time is also old, yet the sent payment is expected to carry the time of
    // the insert.
    given.createdAt = opened;
    const std::shared_ptr<Order> paid = storedBy(test::await(sale().insert(std::move(given))));

    ASSERT_TRUE(paid);
    const Json sent = backend->lastRequest()->json;
    EXPECT_GE(sent["created_at"].get<std::string>(), before);
    ASSERT_EQ(sent["payments"].size(), 1u);
    // A payment's time travels as "dd/MM/yyyy HH:mm:ss".
    EXPECT_GE(QDateTime::fromString(QString::fromStdString(sent["payments"][0]["created_at"]),
                  QStringLiteral("dd/MM/yyyy HH:mm:ss")),
        beforeSale);
    EXPECT_GE(paid->createdAt.value_or(QString()).toStdString(), before);

    // Taken back from the saved orders and billed: it keeps the time it was first stored.
    auto saved = std::make_shared<Order>(Order::fromJson(Json {{"id", 91}, {"uuid", "saved-91"},
        {"status", "P"}, {"created_at", "2026-03-01 10:00:00"}, {"total", 4.0},
        {"items",
            Json::array({Json {{"name", "Tea"}, {"price", 4.0}, {"quantity", 1}, {"product_id", 5},
                {"uuid", "tea"}}})}}));
    sale().extractSavedOrder(saved);
    sale().setStatus(OrderStatus::billed);
    // No payment is given: a billed save sends only the order.
    ASSERT_TRUE(test::await(sale().insert()).ok());
    EXPECT_EQ(backend->lastRequest()->json["created_at"], "2026-03-01 10:00:00");
}

// The back end keeps the payments an order already holds when it is posted again with a new one,
// and counts them all: paid in two goes, the saved order is paid and complete.
TEST_F(OrderStoreTest, ASavedOrderPaidInTwoGoesHoldsBothPaymentsOnTheBackEnd)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::billed);
    // 3.0 of 8.8 is paid, so the order stays billed.
    const std::shared_ptr<Order> billed = storedBy(test::await(sale().insert(paying(3))));
    ASSERT_TRUE(billed);
    EXPECT_DOUBLE_EQ(billed->receivedAmount.value_or(0), 3.0);
    EXPECT_EQ(billed->status, OrderStatus::billed) << "not covered yet";

    sale().extractSavedOrder(billed);
    // 8 and its 10% tax: 8.80 in all.
    sale().setStatus(OrderStatus::billed);
    const std::shared_ptr<Order> paid = storedBy(test::await(sale().insert(paying(5.8))));
    ASSERT_TRUE(paid);
    // Posted again with its id, the order is updated in place rather than stored anew.
    EXPECT_EQ(paid->id, billed->id);
    ASSERT_TRUE(paid->payments);
    EXPECT_EQ(paid->payments->size(), 2u);
    EXPECT_NEAR(paid->receivedAmount.value_or(0), 8.8, 1e-9);
    EXPECT_EQ(paid->status, OrderStatus::completed) << "paid to the cent: complete";
}

// A refused payment stays in the sale under its uuid; a line changed afterwards copies the order
// and its payments. Paid again, the sale sends that payment once; saved instead, none of it.
TEST_F(OrderStoreTest, ARefusedPaymentThenAChangedLineLeavesOnePaymentOrNone)
{
    startOnline();
    // times = 1 makes only the next request fail; the retry below goes through.
    const auto refuseOnce = [this] {
        test::Failure refused;
        refused.kind = test::Failure::Kind::Validation;
        refused.message = "The table is taken.";
        refused.times = 1;
        backend->setFailure(refused);
    };
    for (const bool payAgain : {true, false}) {
        SCOPED_TRACE(payAgain ? "paid again" : "saved");
        sale().createNewForm();
        sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
        // Taken before the failed insert: the retry must reuse it.
        const QString paymentUuid = sale().paymentUuid();
        refuseOnce();
        sale().setStatus(OrderStatus::completed);
        ASSERT_EQ(test::await(sale().insert(paying(8))).status, ActionStatus::failed);
        // Changing the line copies the order; the test then checks that the refused payment is
        // neither lost nor doubled by that copy.
        sale().changeQty(sale().items().front(), QString(), 2);
        sale().setStatus(payAgain ? OrderStatus::completed : OrderStatus::pending);
        const std::optional<Payment> payment
            = payAgain ? std::optional<Payment>(paying(16)) : std::nullopt;
        ASSERT_TRUE(test::await(sale().insert(payment)).ok());
        const Json sent = backend->lastRequest()->json;
        // Paid again: one payment under the first uuid with the new amount. Saved: no payment at
        // all.
        ASSERT_EQ(sent["payments"].size(), payAgain ? 1u : 0u) << sent.dump();
        if (payAgain) {
            EXPECT_EQ(sent["payments"][0]["uuid"], paymentUuid.toStdString());
            EXPECT_EQ(sent["payments"][0]["amount"], 16.0);
        }
    }
}

// A validation failure from the back end surfaces its message as the error and as a banner, and
// leaves the sale, payment uuid and customer as they were so the cashier can try again.
TEST_F(OrderStoreTest, FailedInsertShowsTheMessageAndKeepsTheSale)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    auto buyer = std::make_shared<Customer>();
    buyer->id = 7;
    sale().setCustomer(buyer);
    sale().setStatus(OrderStatus::completed);
    const std::shared_ptr<const Order> inCart = sale().newOrder();
    const QString paymentUuid = sale().paymentUuid();
    test::Failure refused;
    refused.kind = test::Failure::Kind::Validation;
    refused.message = "The table is taken.";
    refused.times = 1;
    backend->setFailure(refused);

    const ActionOutcome<Order> refusal = test::await(sale().insert(paying(8)));
    EXPECT_EQ(refusal.status, ActionStatus::failed);
    EXPECT_EQ(refusal.error, QStringLiteral("The table is taken."));
    // A validation refusal is reported as a server message failure.
    EXPECT_TRUE(refusal.failedWith(Failure::Kind::serverMessage));
    EXPECT_EQ(banners, QStringList {QStringLiteral("The table is taken.")});
    EXPECT_EQ(sale().newOrder(), inCart);
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_EQ(sale().paymentUuid(), paymentUuid);
    EXPECT_EQ(sale().customer(), buyer);
    EXPECT_EQ(inCart->status, OrderStatus::completed);
    // Refused, the payment was never taken: it neither stays in the order nor counts as
    // received, so the next payment is prefilled with the whole total.
    EXPECT_EQ(sale().salePayment(), nullptr);
    // An absent payments list counts as empty.
    EXPECT_TRUE(inCart->payments.value_or(std::vector<std::shared_ptr<Payment>> {}).empty());
    EXPECT_EQ(inCart->receivedAmount.value_or(0), 0.0);
    // The insert flag is cleared after a failure, or the retry below would be abandoned.
    EXPECT_FALSE(sale().inserting());

    // The cashier pays again and the sale goes through, with the same payment.
    ASSERT_TRUE(test::await(sale().insert(paying(8))).ok());
    const Json sent = backend->lastRequest()->json;
    ASSERT_EQ(sent["payments"].size(), 1u) << sent.dump();
    EXPECT_EQ(sent["payments"][0]["uuid"], paymentUuid.toStdString());
    // Only a successful insert replaces the order and empties the cart.
    EXPECT_NE(sale().newOrder(), inCart);
    EXPECT_TRUE(sale().items().empty());
}

// Insert is guarded by the inserting flag: a second call while the first is pending returns
// abandoned and sends nothing.
TEST_F(OrderStoreTest, SecondInsertWhileTheFirstIsOnItsWayIsIgnored)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::pending);

    // Not awaited, so it is still pending when the second call is made.
    auto first = sale().insert();
    EXPECT_TRUE(sale().inserting());
    EXPECT_EQ(test::await(sale().insert()).status, ActionStatus::abandoned);
    EXPECT_TRUE(test::await(std::move(first)).ok());
    EXPECT_FALSE(sale().inserting());
    // One stored record proves the abandoned call sent nothing.
    EXPECT_EQ(backend->records(*storeId, "orders").size(), 1u);
}

// An amount that was zero, not a number, or taken for a payment that then failed must not be sent
// with a later pending save.
TEST_F(OrderStoreTest, AnAmountNeverPaidDoesNotRideAlongOnTheNextSave)
{
    startOnline();
    struct Case {
        const char* name;
        std::optional<double> typed;
        bool failedPayFirst;
    };
    const std::vector<Case> cases {
        {"zero amount", 0.0, false},
        {"no number", std::nullopt, false},
        {"pay failed, dialog closed", 15.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale().createNewForm();
        sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
        std::optional<Payment> payment = paying(c.typed);
        // The payment's insert fails once with a server error, and the payment is then dropped, as
        // when the pay dialog is closed.
        if (c.failedPayFirst) {
            sale().setStatus(OrderStatus::completed);
            test::Failure down;
            down.kind = test::Failure::Kind::ServerError;
            down.times = 1;
            backend->setFailure(down);
            ASSERT_FALSE(test::await(sale().insert(std::move(payment))).ok());
            payment.reset();
        }
        sale().setStatus(OrderStatus::pending);
        ASSERT_TRUE(test::await(sale().insert(std::move(payment))).ok());
        const Json sent = backend->lastRequest()->json;
        // Either no payments key or an empty list passes.
        EXPECT_TRUE(!sent.contains("payments") || sent["payments"].empty()) << sent.dump();
        // A missing received_amount is read as 0.0.
        EXPECT_EQ(sent.value("received_amount", Json(0.0)), 0.0);
    }
}

// Storing a reopened saved order replaces the order the orders store holds, when its id matches,
// with the stored copy.
TEST_F(OrderStoreTest, StoredOrderReplacesTheOpenedOrderOfTheSameId)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::pending);
    const auto saved = storedBy(test::await(sale().insert()));
    ASSERT_TRUE(saved);

    // The order detail opened the saved order and its "edit" reopened it in the sale: a copy,
    // so the opened order stays as stored until the sale is.
    orders().setOrder(saved);
    // extractSavedOrder edits a copy: the next check shows the sale's order is another object.
    sale().extractSavedOrder(saved);
    EXPECT_NE(sale().newOrder(), saved);
    EXPECT_TRUE(sale().reopened());
    sale().addToCart(product(2, QStringLiteral("Soup"), 4.0));
    // The saved order still has one line while the sale has two.
    EXPECT_EQ(saved->items->size(), 1u);
    EXPECT_EQ(sale().items().size(), 2u);
    sale().setStatus(OrderStatus::billed);

    const auto billed = storedBy(test::await(sale().insert()));
    ASSERT_TRUE(billed);
    EXPECT_EQ(billed->id, saved->id);
    // The orders store now holds the newly stored object, not the copy it was given.
    EXPECT_EQ(orders().order(), billed);
    EXPECT_FALSE(sale().reopened());
}

// A listed order taken back into the cart and paid there: its row becomes the stored copy and
// the list's unpaid total drops by what the row owed.
TEST_F(OrderStoreTest, AListedOrderPaidInTheCartTakesTheListsUnpaidTotalWithIt)
{
    startOnline();
    backend->add(*storeId, "orders",
        Json {{"status", "P"}, {"uuid", "listed-1"}, {"order_number", "M05001"}, {"total", 8.0},
            {"subtotal", 8.0}, {"received_amount", 0.0},
            {"items",
                Json::array({Json {
                    {"name", "Rice"}, {"price", 8.0}, {"quantity", 1.0}, {"total", 8.0}}})}});
    // Page 1 of pending orders, which holds only the seeded order.
    test::await(orders().getOrders(1, OrderStatus::pending));
    ASSERT_TRUE(orders().ordersResponse() && orders().ordersResponse()->ordersTotalUnpaid);
    ASSERT_DOUBLE_EQ(*orders().ordersResponse()->ordersTotalUnpaid, 8.0);
    const std::shared_ptr<Order> listed = orders().ordersResponse()->data->front();

    sale().extractSavedOrder(listed);
    sale().setStatus(OrderStatus::completed);
    const auto paid = storedBy(test::await(sale().insert(paying(8))));
    ASSERT_TRUE(paid);
    // The listed row is replaced by the stored copy, and its 8.0 leaves the unpaid total at 0.0.
    EXPECT_EQ(orders().ordersResponse()->data->front(), paid);
    EXPECT_DOUBLE_EQ(orders().ordersResponse()->ordersTotalUnpaid.value_or(-1), 0.0);
}

// Edits in the sale never reach the listed order until it is stored; then the list row is the
// stored copy.
TEST_F(OrderStoreTest, AReopenedOrderEditedAndAbandonedLeavesTheListedOrderAsItWas)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::pending);
    ASSERT_TRUE(test::await(sale().insert()).ok());
    test::await(orders().getOrders(1, OrderStatus::pending));
    ASSERT_TRUE(orders().ordersResponse() && orders().ordersResponse()->data);
    ASSERT_EQ(orders().ordersResponse()->data->size(), 1u);
    const std::shared_ptr<Order> listed = orders().ordersResponse()->data->front();
    // Read before the edits, to show they do not change it.
    const double listedTotal = listed->total.value_or(0);

    sale().extractSavedOrder(listed);
    // Three of Soup, then the first line to 5, then a flat discount of 1: each of these would
    // change the listed order if the sale edited it.
    sale().addToCart(product(2, QStringLiteral("Soup"), 4.0), {}, 3);
    sale().changeQty(sale().items().front(), QString(), 5);
    sale().calculate(QStringLiteral("flat"), QStringLiteral("1"));
    // Abandoned: the sale screen closes without a save.
    EXPECT_EQ(listed->items->size(), 1u);
    EXPECT_EQ(listed->items->front()->quantity, 1.0);
    EXPECT_EQ(listed->total, listedTotal);
    EXPECT_EQ(orders().ordersResponse()->data->front(), listed);

    // Saved after all: the listed row shows what was stored.
    sale().setStatus(OrderStatus::pending);
    const std::shared_ptr<Order> stored = storedBy(test::await(sale().insert()));
    ASSERT_TRUE(stored);
    // Saving after all puts the stored copy in the list in place of the untouched row.
    EXPECT_EQ(orders().ordersResponse()->data->front(), stored);
    EXPECT_EQ(stored->items->size(), 2u);
}

// A billed order that received 2.1 and is paid 1.0 more counts 3.1 received and two payments;
// online only the new payment is sent, offline the order is kept as unsent.
TEST_F(OrderStoreTest, AReopenedOrderPaidAgainCountsEveryPaymentButSendsOnlyTheNewOne)
{
    // A billed order of 7.15 that had received 2.10 on the back end.
    const auto billed = [] {
        return std::make_shared<Order>(Order::fromJson(Json {{"id", 90}, {"uuid", "billed-90"},
            {"status", "B"}, {"allow_offline_usage", true}, {"received_amount", 2.1},
            {"items",
                Json::array({Json {{"name", "Tea"}, {"price", 7.15}, {"quantity", 1},
                    {"product_id", 5}, {"uuid", "tea"}}})},
            {"payments", Json::array({Json {{"id", 400}, {"uuid", "earlier"}, {"amount", 2.1}}})},
            {"total", 7.15}}));
    };
    struct Case {
        const char* name;
        bool online;
    };
    // Each case rebuilds the back end and the store graph, so the offline store does not share
    // state with the online one.
    for (const Case& c : {Case {"offline", false}, Case {"online", true}}) {
        SCOPED_TRACE(c.name);
        graph.reset();
        backend.reset();
        startBackend();
        // An empty base URL gives the normal back end; the closed URL makes requests fail, and the
        // order allows offline use, so it is kept.
        buildStore(c.online ? QString() : test::FakeBackend::closedBaseUrl());
        sale().createNewForm();
        sale().extractSavedOrder(billed());
        sale().setStatus(OrderStatus::completed);
        const std::shared_ptr<Order> paid = storedBy(test::await(sale().insert(paying(1))));
        ASSERT_TRUE(paid);
        if (c.online) {
            const Json sent = backend->lastRequest()->json;
            ASSERT_EQ(sent["payments"].size(), 1u) << sent.dump();
            EXPECT_EQ(sent["payments"][0]["amount"], 1.0);
            // Online, the stored copy comes from the back end, so the local counts below are
            // checked offline only.
            continue;
        }
        // 2.1 earlier plus 1.0 now.
        EXPECT_DOUBLE_EQ(paid->receivedAmount.value_or(0), 3.1);
        ASSERT_TRUE(paid->payments);
        EXPECT_EQ(paid->payments->size(), 2u);
        const OrderList kept = unsentOrders();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_DOUBLE_EQ(kept.front()->receivedAmount.value_or(0), 3.1);
        EXPECT_TRUE(banners.isEmpty()) << banners.join(QStringLiteral(" | ")).toStdString();
    }
}

// When the insert's answer does not come within the store's timeout, its outcome is unknown: the
// sale is kept, marked in doubt and frozen until that outcome is known.
TEST_F(OrderStoreTest, AReceiveTimeOutOfTheSaleSaysItsOutcomeIsUnknown)
{
    startBackend();
    // A 200 ms timeout against a 2 s delay on the orders path, so the answer always comes too
    // late.
    buildStore({}, std::chrono::milliseconds(200));
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::completed);
    const std::shared_ptr<const Order> inCart = sale().newOrder();
    test::Failure slow;
    slow.kind = test::Failure::Kind::Delay;
    slow.delay = std::chrono::seconds(2);
    slow.pathContains = "/orders";
    slow.times = 1;
    backend->setFailure(slow);

    const ActionOutcome<Order> lost = test::await(sale().insert());
    EXPECT_FALSE(lost.ok());
    EXPECT_TRUE(lost.failedWith(Failure::Kind::outcomeUnknown));
    EXPECT_EQ(banners, QStringList {translate("order_outcome_unknown")});
    EXPECT_EQ(sale().newOrder(), inCart) << "the sale stays, with its uuid, for another try";
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_TRUE(sale().inDoubt());
    // Frozen: nothing of it changes, and no other insert goes out.
    sale().addToCart(product(2, QStringLiteral("Tea"), 1.0));
    sale().setNote(QStringLiteral("late"));
    sale().clearCart();
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_FALSE(inCart->note);
    // Another insert is abandoned rather than sent, which could otherwise store the sale twice.
    EXPECT_EQ(test::await(sale().insert()).status, ActionStatus::abandoned);
}

// Clearing the cart always starts a new sale, and sends a delete only for an order stored and not
// completed.
TEST_F(OrderStoreTest, ClearCartDeletesOnlyStoredOrdersThatAreNotCompleted)
{
    startOnline();
    struct Case {
        const char* name;
        bool stored;
        OrderStatus status;
        bool deleted;
    };
    const std::vector<Case> cases {
        {"saved on the back end", true, OrderStatus::pending, true},
        {"completed", true, OrderStatus::completed, false},
        {"never stored", false, OrderStatus::pending, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale().createNewForm();
        sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
        sale().setStatus(c.status);
        std::shared_ptr<const Order> order = sale().newOrder();
        // A stored case saves, reopens the stored copy and loads the saved orders, so the later
        // reload can be seen dropping it.
        if (c.stored) {
            const std::shared_ptr<Order> stored = storedBy(test::await(sale().insert()));
            ASSERT_TRUE(stored);
            sale().extractSavedOrder(stored);
            order = stored;
            test::await(sale().getSavedOrders());
        }
        // Only requests made by clearCart remain to be checked.
        backend->clearRequests();
        const QString uuidBefore = *sale().newOrder()->uuid;

        sale().clearCart();

        EXPECT_NE(sale().newOrder()->uuid, uuidBefore);
        EXPECT_TRUE(sale().items().empty());
        if (c.deleted) {
            // The delete is followed by a reload of the pending order list.
            ASSERT_TRUE(test::waitUntil([&] {
                return orders().ordersResponse()
                    && orders().getOrdersParams().status == QStringLiteral("P");
            }));
            // The first request after clearing is the delete.
            EXPECT_EQ(backend->requests().front().method, "DELETE");
            // The saved orders the sale screen counts are loaded again, without it.
            const auto listsIt = [&] {
                const auto& saved = sale().savedOrdersResponse();
                const OrderList rows = saved && saved->data ? *saved->data : OrderList {};
                return std::any_of(rows.begin(), rows.end(),
                    [&](const auto& row) { return row && row->id == order->id; });
            };
            ASSERT_TRUE(test::waitUntil(
                [&] { return sale().savedOrdersResponse().has_value() && !listsIt(); }));
        } else {
            // Its answer comes after any request clearCart made, so a stray delete would already
            // be recorded.
            test::await(tableStore().getSaleTables()); // a round trip: a stray request would be in
            for (const auto& request : backend->requests())
                EXPECT_NE(request.method, "DELETE");
        }
    }
}

// A bill or payment of a saved order reloads the saved orders' count: the order is pending when
// the saved orders hold it, whatever the order list holds.
TEST_F(OrderStoreTest, ASavedOrderIsPendingWithoutAnOrderList)
{
    // isPendingOrder reads the saved orders list, so it answers false until that list is loaded.
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::pending);
    const auto saved = storedBy(test::await(sale().insert()));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(sale().isPendingOrder(*saved)) << "nothing loaded yet";
    test::await(sale().getSavedOrders());
    EXPECT_TRUE(sale().isPendingOrder(*saved));
}

// addPayment updates the listed row in place, adds the payment to it and emits ordersChanged once.
TEST_F(OrderStoreTest, PaymentOfAListedOrderUpdatesItsRowAndTheList)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    sale().setStatus(OrderStatus::billed);
    const auto billed = storedBy(test::await(sale().insert()));
    ASSERT_TRUE(billed);

    // Paid while no list is loaded: the list becomes an empty response.
    auto early = std::make_shared<Payment>();
    early->uuid = QStringLiteral("pay-0");
    early->amount = 1.0;
    early->orderId = billed->id;
    early->order = billed;
    // No list is loaded yet, so the payment leaves an empty response without data.
    orders().addPayment(early);
    // Waits for the answer, as addPayment is not awaited.
    ASSERT_TRUE(test::waitUntil([&] { return orders().addPaymentResponse() != nullptr; }));
    ASSERT_TRUE(orders().ordersResponse());
    EXPECT_FALSE(orders().ordersResponse()->data);

    test::await(orders().getOrders(1, OrderStatus::billed));
    ASSERT_TRUE(orders().ordersResponse());
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    // The billed row counts as pending here.
    EXPECT_TRUE(sale().isPendingOrder(*row));
    QSignalSpy ordersChanged(&orders(), &OrdersStore::ordersChanged);

    auto payment = std::make_shared<Payment>();
    payment->uuid = QStringLiteral("pay-1");
    payment->amount = 5.0;
    payment->orderId = row->id;
    payment->order = row;
    orders().addPayment(payment);

    // Waits for the second answer; the first answer already set the response, so a plain non-null
    // check would pass at once.
    ASSERT_TRUE(
        test::waitUntil([&] { return orders().addPaymentResponse()->uuid != early->uuid; }));
    EXPECT_EQ(ordersChanged.count(), 1);
    const auto& listed = *orders().ordersResponse()->data;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front(), row); // the row itself, the order the detail shows
    // 1.0 from the early payment plus 5.0 from this one, held by the row object itself.
    EXPECT_DOUBLE_EQ(row->receivedAmount.value_or(0), 6.0);
    EXPECT_DOUBLE_EQ(listed.front()->receivedAmount.value_or(0), 6.0);
    ASSERT_TRUE(listed.front()->payments);
    EXPECT_EQ(listed.front()->payments->size(), 2u);
    EXPECT_TRUE(banners.isEmpty());
}

// reset drops the open sale, its customer and the sale's product and customer catalogues, but
// keeps the order list.
TEST_F(OrderStoreTest, ResetEmptiesTheSaleAndTheCatalogueButKeepsTheLists)
{
    startOnline();
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Rice"), 8.0));
    test::await(productStore().getSaleProducts());
    test::await(customerStore().getSaleCustomers());
    test::await(orders().getOrders());
    // The catalogue loads may run past their awaits, so reset is called only after both end.
    ASSERT_TRUE(test::waitUntil([&] {
        return !productStore().loadingSaleProducts() && !customerStore().loadingSaleCustomers();
    }));
    const QString paymentUuid = sale().paymentUuid();

    sale().reset();

    // reset leaves an order without a uuid: no new form is opened.
    EXPECT_FALSE(sale().newOrder()->uuid);
    EXPECT_TRUE(sale().items().empty());
    EXPECT_NE(sale().paymentUuid(), paymentUuid);
    EXPECT_FALSE(sale().customer());
    EXPECT_FALSE(productStore().saleProducts());
    EXPECT_FALSE(customerStore().saleCustomers());
    EXPECT_TRUE(orders().ordersResponse());
}

// StoreModule builds one OrdersStore and one SaleStore from the use cases and feature stores in
// the locator, each with its own error store.
TEST_F(OrderStoreTest, ObjectGraphBuildsOneOrdersStoreAndOneSaleStoreOverTheirUseCases)
{
    startOnline();
    Graph& g = *graph;
    // Emptied first, so the registrations below are the only ones.
    locator.reset();
    // The locator lets go of the use cases before the repositories they point at go.
    const std::unique_ptr<ServiceLocator, void (*)(ServiceLocator*)> release(
        &locator, [](ServiceLocator* l) { l->reset(); });
    locator.registerSingleton<DeviceSettings>(std::make_unique<InMemoryDeviceSettings>());
    // Each use case is moved out of the graph, so the graph no longer holds it.
    locator.registerSingleton(std::move(g.getOrders));
    locator.registerSingleton(std::move(g.insertOrder));
    locator.registerSingleton(std::move(g.deleteOrder));
    locator.registerSingleton(std::move(g.getTempOrders));
    locator.registerSingleton(std::move(g.sendTempOrders));
    locator.registerSingleton(std::move(g.addPayment));
    locator.registerSingleton(std::move(g.getWritesInDoubt));
    locator.registerSingleton(std::move(g.keepPaymentNotFound));
    locator.registerSingleton(std::move(g.forgetWriteInDoubt));
    // The feature stores the sale reads, as registered before it.
    locator.registerSingleton(std::move(g.productStore));
    locator.registerSingleton(std::move(g.customerStore));

    locator.registerSingleton(std::make_unique<CurrentContext>());
    locator.registerSingleton<Clock>(std::make_unique<ManualClock>());
    // Factories first, then the order stores, which are built from what is registered above.
    StoreModule::registerFactories();
    StoreModule::registerOrderStores();

    OrdersStore& shared = locator.get<OrdersStore>();
    EXPECT_EQ(&shared, &locator.get<OrdersStore>());
    // The locator's store is a separate instance from the fixture's orders(), with its own error
    // store.
    EXPECT_NE(&shared.errorStore(), &orders().errorStore());
    SaleStore& sharedSale = locator.get<SaleStore>();
    EXPECT_EQ(&sharedSale, &locator.get<SaleStore>());
    EXPECT_NE(&sharedSale.errorStore(), &shared.errorStore());
    // Status A; an unfiltered load is expected to list it.
    backend->add(*storeId, "orders", Json {{"uuid", "server-1"}, {"status", "A"}});
    test::await(shared.getOrders());
    ASSERT_TRUE(shared.ordersResponse() && shared.ordersResponse()->data);
    EXPECT_EQ(shared.ordersResponse()->data->size(), 1u);
}

// A back end slower than the client's patience: the payment's answer times out and the back end
// applies the payment only later. The order is looked up at once (not there yet) and again a
// little later, and takes no other payment until its copy shows this one.
TEST_F(OrderStoreTest, APaymentAppliedAfterItsAnswerTimedOutIsWaitedFor)
{
    using namespace std::chrono_literals;
    startBackend();
    // A 300 ms timeout; the held payment request is released only after the first look.
    buildStore({}, 300ms);
    const qint64 id = backend->add(*storeId, "orders",
        Json {{"status", "A"}, {"order_number", "M07001"}, {"total", 25.0},
            {"received_amount", 10.0}});
    // Four looks, 150 ms apart, after the timed-out answer.
    orders().setPaymentCheckDelays({150ms, 150ms, 150ms, 150ms});
    test::await(orders().getOrders(1));
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    orders().setOrder(row);
    const int slow = backend->holdRequests("POST", "/payments");

    auto payment = std::make_shared<Payment>();
    payment->amount = 5.0;
    payment->orderId = id;
    payment->order = row;
    orders().addPayment(payment);
    // Checking starts when the payment is sent, not only after it times out.
    EXPECT_TRUE(orders().checkingPayment(*row)) << "on its way";
    auto second = std::make_shared<Payment>(*payment);
    second->uuid.reset();
    orders().addPayment(second);
    // A payment is given a uuid only when sent, so an empty uuid shows it never left.
    EXPECT_FALSE(second->uuid) << "a second payment meanwhile is not sent";

    // Timed out; the look at once finds the order as it was.
    // Recorded is worked out: the answer holds what the order was then.
    ASSERT_TRUE(test::waitUntil([&] {
        // The look up goes by order number, which appears in a GET's query.
        const auto requests = backend->requests();
        return std::any_of(requests.begin(), requests.end(), [](const auto& request) {
            return request.method == "GET" && request.rawQuery.find("M07001") != std::string::npos;
        });
    }));
    EXPECT_TRUE(orders().checkingPayment(*row));
    // The unknown outcome is announced once, however many looks follow.
    EXPECT_EQ(banners.count(translate("payment_outcome_unknown")), 1);
    // Releases the held payment, so the back end applies it and the next look finds it.
    backend->openGate(slow);

    ASSERT_TRUE(test::waitUntil([&] { return !orders().checkingPayment(*row); }));
    ASSERT_TRUE(orders().order());
    // 10.0 already received plus the 5.0 payment.
    EXPECT_DOUBLE_EQ(orders().order()->receivedAmount.value_or(0), 15.0)
        << "the shown order is the back end's copy, with the payment";
    EXPECT_EQ(orders().ordersResponse()->data->front(), orders().order());
    const auto stored = backend->records(*storeId, "orders").front();
    // One payment stored: the check sent nothing again.
    EXPECT_EQ(stored["payments"].size(), 1u);
}

// The looks never find the payment: it was not taken. Before the order takes another, the way
// to pay it sends that payment again as it was, with its uuid and amount, so a back end that got
// the first late records it once.
TEST_F(OrderStoreTest, APaymentNeverFoundIsSentAgainWithItsUuid)
{
    using namespace std::chrono_literals;
    startBackend();
    buildStore({}, 300ms);
    const qint64 id = backend->add(*storeId, "orders",
        Json {{"status", "A"}, {"order_number", "M07002"}, {"total", 25.0},
            {"received_amount", 10.0}});
    // The look comes late enough that the check is still under way when the test reads it, on a
    // machine as loaded as it may be.
    orders().setPaymentCheckDelays({1s});
    // Its looks may end "not stored" at once: no attempt of it is still on its way.
    orders().setSettleTime(0ms);
    test::await(orders().getOrders(1));
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    // Holds every payment post, the first and the resend alike.
    const int stuck = backend->holdRequests("POST", "/payments");
    auto first = std::make_shared<Payment>();
    first->amount = 15.0;
    first->orderId = id;
    first->order = row;
    orders().addPayment(first);
    // Until resolved the row still shows 10.0 received.
    ASSERT_TRUE(test::waitUntil([&] { return orders().paymentNotFound(*row); }));
    EXPECT_DOUBLE_EQ(orders().ordersResponse()->data->front()->receivedAmount.value_or(0), 10.0);

    // A copy with no uuid and another amount, to test that nothing else is paid meanwhile.
    auto other = std::make_shared<Payment>(*first);
    other->uuid.reset();
    other->amount = 1.0;
    orders().addPayment(other);
    EXPECT_FALSE(other->uuid) << "no other payment before the one never found is settled";

    std::optional<PayReadiness> ready;
    // readyToPay is a coroutine; this wrapper stores its result so the test can wait for it while
    // it runs detached.
    const auto readying = [](OrdersStore& store, std::shared_ptr<Order> order,
                              std::optional<PayReadiness>* out) -> QCoro::Task<void> {
        *out = co_await store.readyToPay(std::move(order));
    };
    detach(readying(orders(), row, &ready));
    // Two held posts: the original and the resend.
    ASSERT_TRUE(test::waitUntil([&] { return backend->waitingAt(stuck) == 2; }));
    // Its answer is lost too: the order is not ready, and is looked for again.
    ASSERT_TRUE(test::waitUntil([&] { return ready.has_value(); }));
    // The resend is held past the timeout too, so the order is refused as a payment still in
    // flight and checking restarts.
    EXPECT_FALSE(*ready);
    EXPECT_EQ(ready->refusal, translate("payment_in_flight"));
    EXPECT_TRUE(orders().checkingPayment(*row));
    // Lets both held posts reach the back end.
    backend->openGate(stuck);
    // Both let through, in either order: the second is answered with the first's record.
    ASSERT_TRUE(
        test::waitUntil([&] { return !orders().checkingPayment(*row) && backend->idle(); }));
    std::vector<Json> sent;
    for (const auto& request : backend->requests()) {
        if (request.method == "POST" && request.path.find("/payments") != std::string::npos)
            sent.push_back(request.json);
    }
    // Only two posts: the other payment was never sent.
    ASSERT_EQ(sent.size(), 2u);
    for (const Json& payment : sent) {
        EXPECT_EQ(payment["uuid"], first->uuid->toStdString());
        // Both carry the first payment's uuid and its 15.0, not the other's 1.0.
        EXPECT_DOUBLE_EQ(payment["amount"].get<double>(), 15.0) << "sent again as it was";
    }
    const auto stored = backend->records(*storeId, "orders").front();
    EXPECT_EQ(stored["payments"].size(), 1u);
    // One payment kept for both posts: 10.0 plus 15.0 is 25.0.
    EXPECT_DOUBLE_EQ(stored["received_amount"].get<double>(), 25.0);
}
