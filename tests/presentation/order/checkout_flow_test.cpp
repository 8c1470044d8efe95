/*
 * Runs the checkout on the sale and table stores alone, through CheckoutFlow objects built on
 * demand from the fixture's services. A test fills the cart through the sale store, calls save,
 * pay or printOrderTasks, awaits the coroutine with test::await, and checks the outcome, the
 * requests the fake back end recorded and the messages passed to a Tell callback. Prompts are
 * given as Ask coroutines that return true or false, so each test decides every answer. pay is
 * handed the order it is meant for and compares it with the cart's, so a payment for a replaced
 * order is refused.
 */
#include "fake_printer/fake_connectors.h"
#include "presentation/context/current_context.h"
#include "presentation/order/checkout_flow.h"
#include "presentation/order/pos_fixture.h"
#include "presentation/printing/print_dispatcher.h"
#include "utils/helpers.h"

namespace {

// The checkout on the stores alone: no sale screen exists in these tests.
class CheckoutFlowTest : public SaleScreenTest {
protected:
    // Builds a new flow over the same stores on each call, with the language fixed to English;
    // nothing but the stores' own state carries over between calls.
    CheckoutFlow flow()
    {
        return CheckoutFlow {sale(), tableStore(), locator.get<CurrentContext>(),
            locator.get<PrintDispatcher>(), QStringLiteral("en")};
    }
    // A product with only its id, uuid, name and price set; the uuid is derived from the id, so
    // equal ids give equal uuids.
    static std::shared_ptr<Product> item(qint64 id, const char* name, double price)
    {
        auto product = std::make_shared<Product>();
        product->id = id;
        product->uuid = QStringLiteral("item-%1").arg(id);
        product->name = QString::fromLatin1(name);
        product->price = price;
        return product;
    }
    std::vector<test::RecordedRequest> postedOrders() { return requestsTo("POST", "/api/orders"); }
    // Prefixes each message with "ok: " or "failed: " according to success and appends it to told,
    // which the tests compare as a whole list.
    CheckoutFlow::Tell recorder()
    {
        return [this](const QString& text, bool success) {
            told << (success ? QStringLiteral("ok: ") : QStringLiteral("failed: ")) + text;
        };
    }
    QStringList told;
};

TEST_F(CheckoutFlowTest, FlowRunsWithoutAScreen)
{
    useStore("mart");
    int asked = 0;
    // The title prompt counts its runs and sets the order's title before it accepts, as a person
    // entering a title would.
    const CheckoutFlow::Ask title = [&]() -> QCoro::Task<bool> {
        ++asked;
        sale().setTitle(QStringLiteral("Dara"));
        co_return true;
    };
    const CheckoutFlow::Ask declined = []() -> QCoro::Task<bool> { co_return false; };

    // With an empty cart the result is empty and only the failure message is told.
    CheckoutFlow::Outcome outcome = test::await(flow().save(title, declined, recorder()));
    EXPECT_EQ(outcome.result, CheckoutResult::empty);
    EXPECT_EQ(told, QStringList {QStringLiteral("failed: No items to save")});

    sale().addToCart(item(1, "Soap", 2.5), {}, 2);
    // The prompts are swapped: the first argument is the one a mart runs, and here it declines, so
    // nothing is posted.
    outcome = test::await(flow().save(declined, title, recorder()));
    EXPECT_EQ(outcome.result, CheckoutResult::declined) << "a mart asks for the title";
    EXPECT_TRUE(postedOrders().empty());

    told.clear();
    // With the title prompt first again, it runs once, the save posts status P with the title it
    // set, and the cart is emptied.
    outcome = test::await(flow().save(title, declined, recorder()));
    ASSERT_EQ(outcome.result, CheckoutResult::saved);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(postedOrders().size(), 1u);
    EXPECT_EQ(postedOrders().back().json["status"], "P");
    EXPECT_EQ(postedOrders().back().json["title"], "Dara");
    EXPECT_EQ(told, QStringList {QStringLiteral("ok: Order saved")});
    EXPECT_TRUE(sale().items().empty());

    // Paid: the payment entered goes with the order, made by the signed-in cashier; the receipt
    // is for the screen to offer.
    sale().addToCart(item(1, "Soap", 2.5), {}, 3);
    // 3 soaps at 2.5 make 7.5 due.
    EXPECT_EQ(flow().amountDue(), 7.5);
    told.clear();
    auto card = std::make_shared<PaymentMethod>();
    card->id = 3;
    card->title = QStringLiteral("Card");
    // The entry carries an amount, a note and a method; an amount of 10 against 7.5 due is sent as
    // entered.
    outcome = test::await(
        flow().pay(sale().newOrder(), {10.0, QStringLiteral("tip"), card}, recorder()));
    ASSERT_EQ(outcome.result, CheckoutResult::showReceipt);
    ASSERT_TRUE(outcome.order);
    EXPECT_EQ(outcome.order->status, OrderStatus::completed);
    const Json paid = postedOrders().back().json;
    EXPECT_EQ(paid["status"], "A");
    ASSERT_EQ(paid["payments"].size(), 1u);
    EXPECT_EQ(paid["payments"][0]["amount"], 10.0);
    EXPECT_EQ(paid["payments"][0]["note"], "tip");
    EXPECT_EQ(paid["payments"][0]["payment_method_id"], 3);
    const std::shared_ptr<User> cashier = locator.get<CurrentContext>().user();
    ASSERT_TRUE(cashier);
    // The payment's user is the cashier of the current context.
    EXPECT_EQ(paid["payments"][0]["user_id"], *cashier->id);
    EXPECT_EQ(told, QStringList {QStringLiteral("ok: Order completed")});
}

// The kitchen tickets of a saved order: one per kitchen printer, of what is still to be made.
TEST_F(CheckoutFlowTest, PrintOrderTasksSendsOneTicketPerKitchenPrinter)
{
    useStore("restaurant");
    const Order saved = Order::fromJson(
        Json {{"id", 7}, {"order_number", "000007"}, {"table", Json {{"name", "T2"}}},
            {"items",
                Json::array({Json {{"name", "Soup"}, {"new_quantity", 2.0},
                                 {"printer_address", "10.0.0.7"}, {"printer_port", 9101}},
                    Json {{"name", "Tea"}, {"new_quantity", 1.0}, {"printer_address", "10.0.0.8"}},
                    Json {{"name", "Rice"}, {"new_quantity", 0.0}, {"printer_address", "10.0.0.9"}},
                    Json {{"name", "Noodles"}, {"new_quantity", 1.0},
                        {"printer_address", "10.0.0.7"}, {"printer_port", 9200}}})}});

    // printOrderTasks starts the printing and returns; the jobs are then awaited on the fake
    // network printer.
    flow().printOrderTasks(saved);

    test::FakeNetworkPrinterConnector& kitchen = graph.networkPrinter();
    // Four lines give two jobs: the two lines sharing the first address make one ticket, the line
    // with a new quantity of 0 makes none, and the remaining line makes the second.
    ASSERT_TRUE(test::waitUntil([&] { return kitchen.jobs.size() == 2; }));
    QStringList targets;
    for (const auto& job : kitchen.jobs)
        targets << job.target;
    // Sorted so the check does not depend on the order in which the jobs reach the printer.
    targets.sort();
    // The shared address prints at 9101, the port of its first line, not 9200; the line without a
    // port goes to 9100.
    EXPECT_EQ(
        targets, (QStringList {QStringLiteral("10.0.0.7:9101"), QStringLiteral("10.0.0.8:9100")}))
        << "nothing for the line already made";
}

TEST_F(CheckoutFlowTest, APaymentIsRefusedWhenItsOrderIsNoLongerInTheCart)
{
    useStore("mart");
    sale().addToCart(item(1, "Soap", 2.5));
    sale().setTitle(QStringLiteral("Table by the door"));
    // The payment dialog opened on this order; a save that started before it then completed.
    const std::shared_ptr<const Order> opened = sale().newOrder();
    // The save runs with empty prompts and no Tell because the title is already set; afterwards
    // the cart holds a new order, not the one kept above.
    ASSERT_EQ(test::await(flow().save({}, {}, {})).result, CheckoutResult::saved);
    ASSERT_EQ(postedOrders().size(), 1u);

    const CheckoutFlow::Outcome empty = test::await(flow().pay(opened, {2.5, {}, {}}, recorder()));
    // The kept order is no longer the cart's, so the payment is refused.
    EXPECT_EQ(empty.result, CheckoutResult::orderChanged);
    // Another order in the cart is refused as well.
    sale().addToCart(item(2, "Brush", 1.0));
    const CheckoutFlow::Outcome other = test::await(flow().pay(opened, {2.5, {}, {}}, recorder()));
    EXPECT_EQ(other.result, CheckoutResult::orderChanged);
    const QString refused = QStringLiteral(
        "failed: This payment was for an order that is no longer in the cart. Nothing was paid.");
    EXPECT_EQ(told, (QStringList {refused, refused}));
    EXPECT_EQ(postedOrders().size(), 1u) << "nothing more was sent";
    // The refused payments leave the status of the cart's order unset.
    EXPECT_FALSE(sale().newOrder()->status) << "the order in the cart is untouched";
}

TEST_F(CheckoutFlowTest, PayingTheAmountShownSettlesAHalfCent)
{
    useStore("mart");
    // A line of 11.385 is held, shown, prefilled and sent as 11.39.
    sale().addToCart(item(1, "Tea", 11.385));
    // One line at 11.385 makes a total between two cents.
    const double due = flow().amountDue();
    EXPECT_EQ(helpers::formatNumberWithoutComma(due), QStringLiteral("11.39"));
    // The formatted amount due and the order's own total both read 11.39, so the half cent is
    // rounded up where the total is worked out.
    EXPECT_EQ(helpers::formatNumber(sale().newOrder()->total), QStringLiteral("11.39"));

    const CheckoutFlow::Outcome outcome
        = test::await(flow().pay(sale().newOrder(), {due, {}, {}}, {}));
    ASSERT_TRUE(outcome.order);
    const Json sent = postedOrders().back().json;
    EXPECT_EQ(sent["total"], 11.39) << "the total to the cent, as the double nearest it";
    EXPECT_EQ(sent["payments"][0]["amount"], 11.39);
    // The order as sent, its payment counted as the back end and the lists count it: paid.
    Order counted = Order::fromJson(sent);
    // Recounting the sent order, as the lists would, finds it paid with nothing left receivable.
    counted.calculate();
    EXPECT_EQ(counted.total, 11.39);
    EXPECT_TRUE(counted.isPaid());
    EXPECT_EQ(counted.getReceivable(), 0.0);
}

} // namespace
