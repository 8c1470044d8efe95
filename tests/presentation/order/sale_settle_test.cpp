#include "presentation/order/sale_in_doubt_fixture.h"

#include <functional>

#include "domain/entities/currency.h"
#include "presentation/context/current_context.h"

namespace {

// Past the longest a back end may take to apply a request it received late.
constexpr qint64 pastSettleMsecs = 60'000;

// Riverside Mart: Butter $2.25 paid, and its answer lost. The back end's word on the sale's own
// uuids is the only thing that settles it: a reading that lacks it says "not stored" only once no
// attempt can arrive any more and when it agrees with itself.
class SaleSettleTest : public SaleInDoubtTest {
protected:
    qint64 openRiverside() { return openSale("mart", {{"Butter", 2.25}, {"Cheddar", 3.25}}); }

    // Butter paid as prefilled; its request reaches the back end, which holds it unapplied, and
    // the program is killed meanwhile and started again: the sale comes back frozen.
    int payButterThenKillWhileItTravels()
    {
        sale().addToCart(product("Butter"));
        firstPayment = sale().paymentUuid();
        saleUuid = sale().newOrder()->uuid.value_or(QString());
        settle();
        const int late = backend.holdRequests("POST", "/api/orders", 1);
        pay();
        EXPECT_TRUE(test::waitUntil([&] { return backend.waitingAt(late) == 1; }));

        startAgain();
        EXPECT_TRUE(reaches(QStringLiteral("/home")));
        openFromHome(Routes::pos);
        EXPECT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
        EXPECT_EQ(sale().newOrder()->uuid, saleUuid);
        return late;
    }

    // The request the back end held arrives now and is applied.
    void land(int late)
    {
        backend.openGate(late);
        ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(late) == 0; }));
        settle();
    }

    // The back end's order under `uuid`, or null.
    std::optional<Json> storedUnder(qint64 store, const QString& uuid)
    {
        for (const Json& order : backend.records(store, "orders")) {
            if (order["uuid"] == uuid.toStdString())
                return order;
        }
        return std::nullopt;
    }
};

// Checked at +20 s while the first request is still on its way: the sale stays frozen (nothing
// added, nothing cleared), and once the request lands, the next check closes it stored as it
// went: the back end holds $2.25 received for $2.25 taken, once.
TEST_F(SaleSettleTest, ACheckBeforeTheSettleTimeKeepsTheSaleFrozenUntilTheLateRequestLands)
{
    const qint64 store = openRiverside();
    const int late = payButterThenKillWhileItTravels();
    ASSERT_NO_FATAL_FAILURE(expectFrozen());

    graph.clock().advance(20'000);
    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    EXPECT_TRUE(showsBanner(translate("sale_still_settling"))) << bannerText().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    sale().addToCart(product("Cheddar"));
    sale().clearCart();
    EXPECT_EQ(sale().items().size(), 1u) << "nothing added, nothing cleared";
    EXPECT_EQ(keptInDoubt(), 1);
    EXPECT_TRUE(backend.records(store, "orders").empty());

    ASSERT_NO_FATAL_FAILURE(land(late));
    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    ASSERT_NO_FATAL_FAILURE(closeReceipt());
    EXPECT_TRUE(sale().items().empty());
    ASSERT_TRUE(sale().insertOrderResponse());
    EXPECT_DOUBLE_EQ(sale().insertOrderResponse()->receivedAmount.value_or(0), 2.25)
        << "the receipt says what the drawer took";
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 2.25));
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));
}

// After the settle time the sale is not stored: changed and paid, it is a new sale under new
// uuids, and the first request, arriving after all, can neither change nor pay it.
TEST_F(SaleSettleTest, ASaleChangedAfterNotStoredIsANewSaleThatALateRequestCannotTouch)
{
    const qint64 store = openRiverside();
    const int late = payButterThenKillWhileItTravels();

    graph.clock().advance(pastSettleMsecs);
    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    EXPECT_TRUE(showsBanner(translate("sale_not_stored"))) << bannerText().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return shown("payOrder"); }));
    const QString secondSale = sale().newOrder()->uuid.value_or(QString());
    const QString secondPayment = sale().paymentUuid();
    EXPECT_NE(secondSale, saleUuid);
    EXPECT_NE(secondPayment, firstPayment);

    sale().addToCart(product("Cheddar"));
    ASSERT_EQ(sale().items().size(), 2u);
    PaymentDialog* dialog = openPayment();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->entry().amount, 5.5);
    test::clickThrough(dialog->confirmButton());
    ASSERT_NO_FATAL_FAILURE(closeReceipt());
    ASSERT_TRUE(sale().items().empty());

    ASSERT_NO_FATAL_FAILURE(land(late));
    const std::optional<Json> paid = storedUnder(store, secondSale);
    ASSERT_TRUE(paid);
    EXPECT_DOUBLE_EQ((*paid)["total"].get<double>(), 5.5);
    EXPECT_DOUBLE_EQ((*paid)["received_amount"].get<double>(), 5.5);
    EXPECT_EQ((*paid)["items"].size(), 2u) << "Cheddar stays in the stored sale";
    ASSERT_EQ((*paid)["payments"].size(), 1u);
    EXPECT_EQ((*paid)["payments"][0]["uuid"], secondPayment.toStdString());
}

// A lie the back end's list tells about the frozen sale (stored there, its answer spoilt), each
// read after the settle time.
struct ListLie {
    const char* name;
    // Rewrites one answer of the order list.
    std::function<void(Json& answer, const QString& saleUuid)> lie;
    // Whether the sale is still found (its uuids written another way).
    bool found;
    // Orders of the same cashier added after the sale: with 50, the sale is on page 2, and a
    // reading that stops after page 1 does not see it.
    int laterSales = 0;
};

class ListLieTest : public SaleSettleTest, public ::testing::WithParamInterface<ListLie> { };

void eachRow(Json& answer, const std::function<void(Json& row)>& change)
{
    if (!answer.contains("data") || !answer["data"].is_array())
        return;
    for (Json& row : answer["data"])
        change(row);
}

void writeUuids(Json& answer, const std::function<std::string(const std::string&)>& written)
{
    eachRow(answer, [&](Json& row) {
        if (row.contains("uuid") && row["uuid"].is_string())
            row["uuid"] = written(row["uuid"].get<std::string>());
        if (!row.contains("payments") || !row["payments"].is_array())
            return;
        for (Json& payment : row["payments"]) {
            if (payment.contains("uuid") && payment["uuid"].is_string())
                payment["uuid"] = written(payment["uuid"].get<std::string>());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Lies, ListLieTest,
    ::testing::Values(ListLie {"UpperCase",
                          [](Json& answer, const QString&) {
                              writeUuids(answer, [](const std::string& uuid) {
                                  return QString::fromStdString(uuid).toUpper().toStdString();
                              });
                          },
                          true},
        ListLie {"Braces",
            [](Json& answer, const QString&) {
                writeUuids(answer, [](const std::string& uuid) { return "{" + uuid + "}"; });
            },
            true},
        ListLie {"NullUuids",
            [](Json& answer, const QString&) {
                eachRow(answer, [](Json& row) { row["uuid"] = nullptr; });
            },
            false},
        ListLie {"NullData", [](Json& answer, const QString&) { answer["data"] = nullptr; }, false},
        ListLie {"NoMeta", [](Json& answer, const QString&) { answer.erase("meta"); }, false, 50},
        ListLie {"FirstPageEmptyOfThree",
            [](Json& answer, const QString&) {
                answer["data"] = Json::array();
                answer["meta"]["last_page"] = 3;
                answer["meta"]["total"] = 120;
            },
            false},
        ListLie {"LastPageOneWithTheSaleOnPageTwo",
            [](Json& answer, const QString&) { answer["meta"]["last_page"] = 1; }, false, 50},
        ListLie {"LastPageAQuadrillion",
            [](Json& answer, const QString&) {
                answer["meta"]["last_page"] = 1'000'000'000'000'000;
            },
            true, 50},
        ListLie {"LastPageAQuadrillionAndPageTwoEmpty",
            [](Json& answer, const QString&) {
                answer["meta"]["last_page"] = 1'000'000'000'000'000;
                if (answer["meta"]["current_page"] == 2)
                    answer["data"] = Json::array();
            },
            false, 50},
        ListLie {"LastPageMinusOne",
            [](Json& answer, const QString&) { answer["meta"]["last_page"] = -1; }, false, 50},
        ListLie {"TotalNeverReached",
            [](Json& answer, const QString&) {
                answer["meta"]["total"] = 9999;
                answer["meta"]["last_page"] = 1;
            },
            false, 50},
        ListLie {"FoundAtACentWithoutItsPayment",
            [](Json& answer, const QString& saleUuid) {
                eachRow(answer, [&](Json& row) {
                    if (row["uuid"] != saleUuid.toStdString())
                        return;
                    row["total"] = 0.01;
                    row["received_amount"] = 0;
                    row["payments"] = Json::array();
                });
            },
            false}),
    [](const ::testing::TestParamInfo<ListLie>& info) { return std::string(info.param.name); });

TEST_P(ListLieTest, AReadingThatDoesNotShowTheSaleNeverCallsItNotStored)
{
    const ListLie& lie = GetParam();
    const qint64 store = payButterInDoubt(test::Failure::Kind::CorruptGzip);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    for (int i = 0; i < lie.laterSales; ++i)
        backend.add(store, "orders",
            Json {{"uuid", "later-" + std::to_string(i)}, {"user_id", ownerId}, {"total", 1.0},
                {"status", "A"}});
    graph.clock().advance(pastSettleMsecs);
    const QString uuid = saleUuid;
    backend.rewriteAnswers(
        "GET", "/api/orders?", [lie, uuid](Json& answer) { lie.lie(answer, uuid); });

    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    if (!lie.found) {
        EXPECT_TRUE(showsBanner(translate("sale_check_unreadable"))) << bannerText().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectFrozen());
        EXPECT_EQ(sale().newOrder()->uuid, saleUuid);
        EXPECT_EQ(keptInDoubt(), 1);
        // The list reads as it is again: the sale is found, stored as it went.
        backend.rewriteAnswers("GET", "/api/orders?", {});
        ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    }
    ASSERT_NO_FATAL_FAILURE(closeReceipt());
    EXPECT_TRUE(sale().items().empty());
    const std::vector<Json> stored = backend.records(store, "orders");
    EXPECT_EQ(stored.size(), std::size_t(1 + lie.laterSales));
    const std::optional<Json> sale = storedUnder(store, saleUuid);
    ASSERT_TRUE(sale);
    EXPECT_DOUBLE_EQ((*sale)["received_amount"].get<double>(), 2.25);
    ASSERT_EQ((*sale)["payments"].size(), 1u);
    EXPECT_EQ((*sale)["payments"][0]["uuid"], firstPayment.toStdString());
}

// A check answered with a page that is no JSON says the check could not be read: the sale,
// stored at the back end, stays in doubt (nothing was lost, nothing is "not kept").
TEST_F(SaleSettleTest, AnUnreadableCheckSaysSoAndKeepsTheSaleInDoubt)
{
    const qint64 store = payButterInDoubt(test::Failure::Kind::CorruptGzip);
    graph.clock().advance(pastSettleMsecs);
    test::Failure unreadable;
    unreadable.kind = test::Failure::Kind::MalformedJson;
    unreadable.pathContains = "/api/orders";
    unreadable.times = 1;
    backend.setFailure(unreadable);
    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    EXPECT_TRUE(showsBanner(translate("sale_check_unreadable"))) << bannerText().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectFrozen());

    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    ASSERT_NO_FATAL_FAILURE(closeReceipt());
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 2.25));
}

// The answer to a sale holds another total than was sent: the sale is stored (its uuids are
// there), but no receipt prints what the drawer did not receive; the cashier is told which order
// holds what.
TEST_F(SaleSettleTest, AnAnswerHoldingOtherAmountsPrintsNoReceiptAndSaysWhichOrderHoldsWhat)
{
    const qint64 store = openRiverside();
    sale().addToCart(product("Butter"));
    settle();
    backend.rewriteAnswers("POST", "/api/orders", [](Json& answer) {
        if (answer.contains("data") && answer["data"].is_object())
            answer["data"]["total"] = 0.01;
    });
    pay();
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    const Order& held = *sale().insertOrderResponse();
    const Currency* currency = locator.get<CurrentContext>().primaryCurrency().get();
    const auto amount
        = [currency](double value) { return helpers::getAmountWithCurrency(value, currency); };
    const QString told = translate("sale_stored_otherwise",
        {{QStringLiteral("number"), held.orderNumber.value_or(QString())},
            {QStringLiteral("total"), amount(0.01)}, {QStringLiteral("received"), amount(2.25)},
            {QStringLiteral("sent_total"), amount(2.25)}, {QStringLiteral("taken"), amount(2.25)}});
    EXPECT_TRUE(showsBanner(told)) << bannerText().toStdString();
    settle();
    EXPECT_FALSE(window->findChild<ReceiptDialog*>()) << "no receipt of $0.01";
    EXPECT_EQ(backend.records(store, "orders").size(), 1u);
}

// Save refuses what Pay refuses: a total past what any payment can take, with the same words.
TEST_F(SaleSettleTest, SaveRefusesATotalNoPaymentCanTake)
{
    const qint64 store = openSale("mart", {{"Paint", 7.25}});
    sale().addToCart(product("Paint"), {}, 999'999'999'999);
    settle();
    ASSERT_NO_FATAL_FAILURE(clickShown("saveOrder"));
    EXPECT_TRUE(showsBanner(translate("number_too_large"))) << bannerText().toStdString();
    settle();
    EXPECT_TRUE(requestsTo("POST", "/api/orders").empty());
    EXPECT_TRUE(backend.records(store, "orders").empty());
    EXPECT_EQ(sale().items().size(), 1u);
}

// An order the back end already holds, taken back into the cart and paid there: the request with
// the payment never reaches the back end. The order is found (it was there before the payment),
// but only the payment's uuid says the payment is stored: the sale stays frozen, then opens again
// under a new payment uuid, and the back end ends holding every payment taken, once.
struct TakenBack {
    const char* name;
    const char* storeType;
    const char* number;
    double total;
    double received;
};

class TakenBackTest : public SaleSettleTest, public ::testing::WithParamInterface<TakenBack> { };

INSTANTIATE_TEST_SUITE_P(Orders, TakenBackTest,
    ::testing::Values(TakenBack {"MartEditedThenPaid", "mart", "000016", 5.75, 1.0},
        TakenBack {"RestaurantSavedOrder", "restaurant", "000011", 9.08, 0.0},
        TakenBack {"RestaurantSavedOrderOfMore", "restaurant", "000013", 24.75, 0.0}),
    [](const ::testing::TestParamInfo<TakenBack>& info) { return std::string(info.param.name); });

TEST_P(TakenBackTest, CheckingAnOrderThatExistedSettlesOnlyByThePaymentsUuid)
{
    const TakenBack& order = GetParam();
    const qint64 store = openSale(order.storeType, {{"Soup", order.total}});
    Json payments = Json::array();
    if (order.received > 0)
        payments.push_back(
            Json {{"id", 9001}, {"uuid", "earlier-payment"}, {"amount", order.received}});
    const qint64 id = backend.add(store, "orders",
        Json {{"uuid", std::string("order-") + order.number}, {"order_number", order.number},
            {"status", "P"}, {"user_id", ownerId}, {"total", order.total},
            {"subtotal", order.total}, {"received_amount", order.received}, {"payments", payments},
            {"items",
                Json::array({Json {{"id", 9002}, {"name", "Soup"}, {"price", order.total},
                    {"quantity", 1}, {"total", order.total}}})}});
    const Json seeded = backend.records(store, "orders").front();
    sale().extractSavedOrder(std::make_shared<Order>(Order::fromJson(seeded)));
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    settle();

    spoilNextSale(test::Failure::Kind::ClosedBeforeForwarding);
    PaymentDialog* dialog = openPayment();
    ASSERT_TRUE(dialog);
    const double owed = order.total - order.received;
    EXPECT_DOUBLE_EQ(dialog->entry().amount.value_or(0), owed);
    const QString lostPayment = sale().paymentUuid();
    test::clickThrough(dialog->confirmButton());
    EXPECT_TRUE(showsBanner(translate("order_answer_unreadable"))) << bannerText().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectFrozen());

    // The order is there, as it was before the payment: not a word about the payment yet.
    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    EXPECT_TRUE(showsBanner(translate("sale_still_settling"))) << bannerText().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    EXPECT_FALSE(window->findChild<ReceiptDialog*>());
    EXPECT_EQ(keptInDoubt(), 1) << "the record in doubt stays";

    graph.clock().advance(pastSettleMsecs);
    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    EXPECT_TRUE(showsBanner(translate("sale_not_stored"))) << bannerText().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return shown("payOrder") || shown("payOrderBelow"); }));
    EXPECT_NE(sale().paymentUuid(), lostPayment);
    EXPECT_EQ(sale().newOrder()->id, id);

    dialog = openPayment();
    ASSERT_TRUE(dialog);
    EXPECT_DOUBLE_EQ(dialog->entry().amount.value_or(0), owed) << "nothing of it was received";
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    const std::vector<Json> stored = backend.records(store, "orders");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored.front()["received_amount"].get<double>(), order.total);
    EXPECT_EQ(stored.front()["payments"].size(), order.received > 0 ? 2u : 1u);
    for (const Json& payment : stored.front()["payments"])
        EXPECT_NE(payment["uuid"], lostPayment.toStdString());
}

} // namespace
