#include "presentation/order/order_store_fixture.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// The sale's and the orders' stores over the real repositories, the client's patience 200 ms,
// against a back end that receives a request late: it applies it only once the test lets it,
// long after the client gave up. The clock moves only when the test moves it.
class LateRequestTest : public OrderStoreTest {
protected:
    void SetUp() override
    {
        OrderStoreTest::SetUp();
        startBackend();
        buildStore({}, 200ms);
        sale().createNewForm();
    }

    static std::shared_ptr<Product> butter() { return product(1, QStringLiteral("Butter"), 2.25); }
    static std::shared_ptr<Product> cheddar()
    {
        return product(2, QStringLiteral("Cheddar"), 3.25);
    }

    // Butter paid in full ($2.25 with the store's tax); the back end receives the request only
    // when the test lets it through.
    int payButterLate()
    {
        sale().addToCart(butter());
        firstSale = sale().newOrder()->uuid.value_or(QString());
        firstPayment = sale().paymentUuid();
        butterTotal = sale().newOrder()->total.value_or(0);
        const int late = backend->holdRequests("POST", "/api/orders", 1);
        sale().setStatus(OrderStatus::completed);
        const ActionOutcome<Order> lost = test::await(sale().insert(paying(butterTotal)));
        EXPECT_TRUE(lost.failedWith(Failure::Kind::outcomeUnknown));
        EXPECT_TRUE(sale().inDoubt());
        EXPECT_EQ(backend->waitingAt(late), 1);
        return late;
    }

    // The held request reaches the back end now and is applied.
    void land(int late)
    {
        backend->openGate(late);
        ASSERT_TRUE(
            test::waitUntil([&] { return backend->waitingAt(late) == 0 && backend->idle(); }));
    }

    WriteVerdict checked()
    {
        const ActionOutcome<WriteVerdict> outcome = test::await(sale().check());
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        return outcome.value.value_or(WriteVerdict {});
    }

    Json storedUnder(const QString& uuid)
    {
        for (const Json& order : backend->records(*storeId, "orders")) {
            if (order["uuid"] == uuid.toStdString())
                return order;
        }
        ADD_FAILURE() << "no order " << uuid.toStdString();
        return Json::object();
    }

    // Pays the sale in the cart in full; true when it was stored.
    bool payAll()
    {
        sale().setStatus(OrderStatus::completed);
        const double total = sale().newOrder()->total.value_or(0);
        return test::await(sale().insert(paying(total))).ok();
    }

    double butterTotal = 0;
    QString firstSale;
    QString firstPayment;
};

// Checked at +20 s, the request not there yet: still in doubt (nothing added, nothing cleared).
// The request lands; the next check closes the sale stored once as it went, all it took
// received.
TEST_F(LateRequestTest, ACheckBeforeTheSettleTimeWaitsForTheLateRequest)
{
    const int late = payButterLate();
    clock.advance(20'000);
    const WriteVerdict early = checked();
    EXPECT_TRUE(early.inDoubt());
    EXPECT_EQ(early.doubt, WriteVerdict::Doubt::settling);
    EXPECT_TRUE(sale().inDoubt());
    sale().addToCart(cheddar());
    sale().clearCart();
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_EQ(sale().newOrder()->uuid, firstSale);

    ASSERT_NO_FATAL_FAILURE(land(late));
    const WriteVerdict stored = checked();
    EXPECT_TRUE(stored.stored());
    EXPECT_FALSE(stored.differs);
    EXPECT_FALSE(sale().inDoubt());
    EXPECT_TRUE(sale().items().empty());
    ASSERT_TRUE(sale().lastClosed().stored);
    EXPECT_DOUBLE_EQ(sale().lastClosed().stored->receivedAmount.value_or(0), butterTotal);
    ASSERT_EQ(backend->records(*storeId, "orders").size(), 1u);
    const Json order = storedUnder(firstSale);
    EXPECT_DOUBLE_EQ(order["total"].get<double>(), butterTotal);
    EXPECT_DOUBLE_EQ(order["received_amount"].get<double>(), butterTotal);
}

// Not stored after the settle time: changed and paid, it goes under new uuids, so the first
// request, landing before or after the new payment, can neither pay nor change it.
TEST_F(LateRequestTest, AChangedSaleGoesUnderNewUuidsWhereverTheLateRequestLands)
{
    for (const bool landsFirst : {true, false}) {
        SCOPED_TRACE(landsFirst ? "lands before the new payment" : "lands after it");
        backend->clear(*storeId, "orders");
        sale().createNewForm();
        const int late = payButterLate();
        clock.advance(writeSettleTime.count());
        EXPECT_TRUE(checked().notStored());
        EXPECT_FALSE(sale().inDoubt());
        const QString secondSale = sale().newOrder()->uuid.value_or(QString());
        EXPECT_NE(secondSale, firstSale);
        EXPECT_NE(sale().paymentUuid(), firstPayment);
        EXPECT_EQ(sale().salePayment(), nullptr);

        sale().addToCart(cheddar());
        if (landsFirst) {
            ASSERT_NO_FATAL_FAILURE(land(late));
        }
        const double total = sale().newOrder()->total.value_or(0);
        ASSERT_TRUE(payAll());
        if (!landsFirst) {
            ASSERT_NO_FATAL_FAILURE(land(late));
        }

        const Json paid = storedUnder(secondSale);
        EXPECT_DOUBLE_EQ(paid["total"].get<double>(), total);
        EXPECT_DOUBLE_EQ(paid["received_amount"].get<double>(), total);
        EXPECT_EQ(paid["items"].size(), 2u);
    }
}

// Killed while the request travels, and started again over the same database: the sale comes
// back in doubt, and the restart counts as its last attempt's end.
TEST_F(LateRequestTest, AfterARestartTheSaleWaitsForTheLateRequestToo)
{
    const int late = payButterLate();
    clock.advance(writeSettleTime.count());
    buildStore({}, 200ms);
    ASSERT_TRUE(test::waitUntil([&] { return sale().inDoubt(); }));
    EXPECT_EQ(sale().newOrder()->uuid, firstSale);

    clock.advance(20'000);
    const WriteVerdict early = checked();
    EXPECT_EQ(early.doubt, WriteVerdict::Doubt::settling);
    EXPECT_TRUE(sale().inDoubt());

    ASSERT_NO_FATAL_FAILURE(land(late));
    EXPECT_TRUE(checked().stored());
    ASSERT_EQ(backend->records(*storeId, "orders").size(), 1u);
    EXPECT_DOUBLE_EQ(storedUnder(firstSale)["received_amount"].get<double>(), butterTotal);
}

// Sent again and refused by the back end: it holds nothing of that content, so the sale is not
// stored, and open again under new uuids.
TEST_F(LateRequestTest, ASaleSentAgainAndRefusedIsOpenAgainUnderNewUuids)
{
    payButterLate();
    test::Failure refused;
    refused.kind = test::Failure::Kind::Validation;
    refused.message = "The product is no longer sold.";
    refused.pathContains = "/api/orders";
    refused.times = 1;
    backend->setFailure(refused);
    const ActionOutcome<Order> again = test::await(sale().resend());
    EXPECT_TRUE(again.failedWith(Failure::Kind::serverMessage));
    EXPECT_FALSE(sale().inDoubt());
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_NE(sale().newOrder()->uuid, firstSale);
    EXPECT_NE(sale().paymentUuid(), firstPayment);
    EXPECT_EQ(sale().salePayment(), nullptr);
}

// A later payment lost on its way, whose order's look-ups cannot be believed: it is never found
// "not stored", however long it is looked for; once the list reads as it is, it is.
TEST_F(LateRequestTest, ALaterPaymentIsNotFoundOnlyByAReadingThatAgreesWithItself)
{
    const qint64 id = backend->add(*storeId, "orders",
        Json {{"status", "A"}, {"order_number", "M07003"}, {"total", 25.0},
            {"received_amount", 10.0}, {"uuid", "order-m07003"}});
    orders().setPaymentCheckDelays({20ms});
    test::await(orders().getOrders(1));
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    backend->holdRequests("POST", "/payments", 1);
    backend->rewriteAnswers("GET", "search=M07003", [](Json& answer) { answer["data"] = nullptr; });
    const auto looks = [&] {
        const auto requests = backend->requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            return request.method == "GET" && request.rawQuery.find("M07003") != std::string::npos;
        });
    };
    auto payment = std::make_shared<Payment>();
    payment->amount = 15.0;
    payment->orderId = id;
    payment->order = row;
    orders().addPayment(payment);
    ASSERT_TRUE(test::waitUntil([&] { return looks() >= 1; }));
    clock.advance(writeSettleTime.count());
    const auto seen = looks();
    ASSERT_TRUE(test::waitUntil([&] { return looks() >= seen + 3; }));
    EXPECT_TRUE(orders().checkingPayment(*row));
    EXPECT_FALSE(orders().paymentNotFound(*row));

    backend->rewriteAnswers("GET", "search=M07003", {});
    ASSERT_TRUE(test::waitUntil([&] { return orders().paymentNotFound(*row); }));
}

// The answer to a later payment that arrives and cannot be read says so, not that it never came.
TEST_F(LateRequestTest, ALaterPaymentsUnreadableAnswerSaysItCouldNotBeRead)
{
    const qint64 id = backend->add(*storeId, "orders",
        Json {{"status", "B"}, {"order_number", "M07004"}, {"total", 25.0},
            {"received_amount", 0.0}, {"uuid", "order-m07004"}});
    orders().setPaymentCheckDelays({20ms});
    test::await(orders().getOrders(1, OrderStatus::billed));
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    test::Failure spoilt;
    spoilt.kind = test::Failure::Kind::CorruptGzip;
    spoilt.pathContains = "/payments";
    spoilt.times = 1;
    backend->setFailure(spoilt);
    auto payment = std::make_shared<Payment>();
    payment->amount = 25.0;
    payment->orderId = id;
    payment->order = row;
    orders().addPayment(payment);
    ASSERT_TRUE(test::waitUntil([&] { return !orders().checkingPayment(*row); }));
    EXPECT_TRUE(banners.contains(translate("payment_answer_unreadable")))
        << banners.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(banners.contains(translate("payment_outcome_unknown")));
}

} // namespace
