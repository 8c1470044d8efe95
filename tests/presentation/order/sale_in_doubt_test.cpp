#include "presentation/order/sale_in_doubt_fixture.h"

#include "core/widgets/app_bar.h"
#include "presentation/context/current_context.h"
#include "support/set_aside_folder.h"

namespace {

// Stored at the back end, its answer lost: nothing can be added to it or changed, and whether
// it is sent again or checked, it ends stored once as it was first sent, with its receipt.
class SaleInDoubtEndsTest : public SaleInDoubtTest,
                            public ::testing::WithParamInterface<const char*> { };

INSTANTIATE_TEST_SUITE_P(Ways, SaleInDoubtEndsTest, ::testing::Values("resendSale", "checkSale"));

TEST_P(SaleInDoubtEndsTest, AStoredSaleIsFrozenAndClosedAsFirstSent)
{
    const qint64 store = payButterInDoubt(test::Failure::Kind::CorruptGzip);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    sale().addToCart(product("Cheddar"));
    sale().setDiscountType(QStringLiteral("amount"));
    sale().setDiscount(QStringLiteral("1"));
    ASSERT_EQ(sale().items().size(), 1u);
    EXPECT_DOUBLE_EQ(sale().newOrder()->total.value_or(0), 2.25);

    ASSERT_NO_FATAL_FAILURE(clickShown(GetParam()));
    ReceiptDialog* receipt = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        receipt = window->findChild<ReceiptDialog*>();
        return receipt && receipt->isVisible();
    }));
    EXPECT_TRUE(sale().items().empty());
    EXPECT_FALSE(shown("saleInDoubtNotice"));
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 2.25));
    for (const test::RecordedRequest& sent : requestsTo("POST", "/api/orders")) {
        EXPECT_EQ(sent.json["uuid"], saleUuid.toStdString());
        ASSERT_EQ(sent.json["payments"].size(), 1u);
        EXPECT_EQ(sent.json["payments"][0]["amount"], 2.25);
    }
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));
}

// An answer that arrives and cannot be read says nothing of what the back end did: the sale is
// in doubt, kept on disk, and after a restart sent again it is stored once.
class UnreadableAnswerTest : public SaleInDoubtTest,
                             public ::testing::WithParamInterface<test::Failure::Kind> { };

INSTANTIATE_TEST_SUITE_P(Bodies, UnreadableAnswerTest,
    ::testing::Values(test::Failure::Kind::CorruptGzip, test::Failure::Kind::TruncatedJson,
        test::Failure::Kind::HtmlPage, test::Failure::Kind::NullData,
        test::Failure::Kind::EmptyCreated, test::Failure::Kind::TextId));

TEST_P(UnreadableAnswerTest, KeepsTheSaleInDoubtAcrossARestartAndStoresItOnce)
{
    const qint64 store = payButterInDoubt(GetParam());
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    EXPECT_EQ(keptInDoubt(), 1);
    EXPECT_EQ(localOrders(), 0) << "not an unsent record";
    EXPECT_EQ(backend.records(store, "orders").size(), 1u);

    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    EXPECT_EQ(sale().newOrder()->uuid, saleUuid);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    ASSERT_TRUE(gridShows(2));
    sale().addToCart(product("Cheddar"));
    EXPECT_EQ(sale().items().size(), 1u);

    ASSERT_NO_FATAL_FAILURE(clickShown("resendSale"));
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 2.25));
    EXPECT_EQ(localOrders(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));
}

// The first sending never reached the back end (a gateway closed before forwarding it): a check
// before the settle time cannot tell it from one still on its way; after it, the check finds
// nothing, and the sale is an open sale again under new uuids whose payment was never taken.
// Changed and paid, the back end holds what the cashier took, once.
TEST_F(SaleInDoubtTest, ASaleNeverStoredIsOpenAgainAfterTheSettleTimeAndPaidWhole)
{
    const qint64 store = payButterInDoubt(test::Failure::Kind::ClosedBeforeForwarding);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    EXPECT_TRUE(backend.records(store, "orders").empty());

    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    EXPECT_TRUE(showsBanner(translate("sale_still_settling"))) << bannerText().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectFrozen());

    graph.clock().advance(writeSettleTime.count());
    ASSERT_NO_FATAL_FAILURE(clickShown("checkSale"));
    EXPECT_TRUE(showsBanner(translate("sale_not_stored"))) << bannerText().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return shown("payOrder"); }));
    EXPECT_FALSE(shown("saleInDoubtNotice"));
    EXPECT_EQ(sale().salePayment(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));
    // What is taken from now on goes under uuids of its own.
    EXPECT_NE(sale().newOrder()->uuid, saleUuid);
    EXPECT_NE(sale().paymentUuid(), firstPayment);
    saleUuid = sale().newOrder()->uuid.value_or(QString());
    firstPayment = sale().paymentUuid();

    sale().addToCart(product("Cheddar"));
    ASSERT_EQ(sale().items().size(), 2u);
    PaymentDialog* dialog = openPayment();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->entry().amount, 5.5) << "the whole total: nothing was received";
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 5.5));
}

// A sale that could not be stored (refused) keeps no payment: paying it again prefills the whole
// total and the payment dialog does not count the first as received.
TEST_F(SaleInDoubtTest, ARefusedPaymentIsNeverCountedAsReceived)
{
    const qint64 store = openSale("mart", {{"Butter", 2.25}, {"Cheddar", 3.25}});
    sale().addToCart(product("Butter"));
    firstPayment = sale().paymentUuid();
    saleUuid = sale().newOrder()->uuid.value_or(QString());
    settle();
    spoilNextSale(test::Failure::Kind::Validation);
    pay();
    EXPECT_TRUE(showsBanner(QStringLiteral("The given data was invalid.")));
    EXPECT_FALSE(shown("saleInDoubtNotice"));

    sale().addToCart(product("Cheddar"));
    PaymentDialog* dialog = openPayment();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->entry().amount, 5.5);
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 5.5));
}

// Killed while the back end holds the sale's answer, then started while the back end takes
// every request and answers none: the account and the kept sale are there at once, and nothing
// is rung on top of the sale.
TEST_F(SaleInDoubtTest, AtAStartWithNoAnswerTheUserAndTheKeptSaleAreThereAtOnce)
{
    const qint64 store = openSale("mart", {{"Shampoo", 1.0}});
    sale().addToCart(product("Shampoo"));
    firstPayment = sale().paymentUuid();
    saleUuid = sale().newOrder()->uuid.value_or(QString());
    settle();
    const int lost = backend.closeGate("POST", "/api/orders");
    pay();
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(lost) == 1; }));

    const int hung = backend.holdRequests("GET", "/api/");
    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    const auto title = [&] {
        auto* bar = screen()->findChild<AppBar*>();
        return bar ? bar->title() : QString();
    };
    EXPECT_TRUE(test::waitUntil([&] { return title().contains(QStringLiteral("Dara Owner")); }))
        << title().toStdString();
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    EXPECT_EQ(sale().newOrder()->uuid, saleUuid);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    ASSERT_TRUE(locator.get<CurrentContext>().user());
    EXPECT_EQ(locator.get<CurrentContext>().user()->id, ownerId);
    EXPECT_GT(backend.waitingAt(hung), 0) << "the back end has answered nothing yet";
    ASSERT_TRUE(gridShows(1));
    sale().addToCart(product("Shampoo"));
    EXPECT_EQ(sale().items().size(), 1u) << "nothing is rung on top of it";

    // The back end answers again (the answer it held for the program that ended goes nowhere).
    backend.openGate(hung);
    backend.openGate(lost);
    ASSERT_NO_FATAL_FAILURE(clickShown("resendSale"));
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 1.0));
}

// Started with the back end out of reach, a mart keeps the sale in doubt as an unsent record
// with its own uuids, and every sale rung meanwhile carries the signed-in user; once the back end
// is back, the push leaves each sale there once.
TEST_F(SaleInDoubtTest, OfflineAMartKeepsTheSaleInDoubtAsUnsentWithItsUuids)
{
    const qint64 store = openSale("mart", {{"Shampoo", 1.0}});
    sale().addToCart(product("Shampoo"));
    firstPayment = sale().paymentUuid();
    saleUuid = sale().newOrder()->uuid.value_or(QString());
    settle();
    spoilNextSale(test::Failure::Kind::CorruptGzip);
    pay();
    ASSERT_TRUE(showsBanner(translate("order_answer_unreadable"))) << bannerText().toStdString();

    startAgain(test::FakeBackend::closedBaseUrl());
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    ASSERT_NO_FATAL_FAILURE(clickShown("resendSale"));
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    ASSERT_NO_FATAL_FAILURE(closeReceipt());
    EXPECT_EQ(localOrders(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));

    // A new sale rung offline carries the user too.
    ASSERT_TRUE(gridShows(1));
    sale().addToCart(product("Shampoo"), {}, 2);
    pay();
    ASSERT_TRUE(test::waitUntil([&] { return localOrders() == 2; }));

    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    test::await(locator.get<CurrentContext>().pushUnsentRecords());
    const std::vector<Json> stored = backend.records(store, "orders");
    ASSERT_EQ(stored.size(), 2u);
    for (const Json& order : stored) {
        EXPECT_EQ(order["user_id"], ownerId) << order.dump();
        EXPECT_EQ(order["status"], "A") << order.dump();
        EXPECT_EQ(order["payments"].size(), 1u) << order.dump();
    }
    const auto first = std::find_if(stored.begin(), stored.end(),
        [&](const Json& order) { return order["uuid"] == saleUuid.toStdString(); });
    ASSERT_NE(first, stored.end());
    EXPECT_EQ((*first)["payments"][0]["uuid"], firstPayment.toStdString());
    EXPECT_EQ(localOrders(), 0);
}

// A sale kept in doubt whose line on disk was damaged (its payment reads negative) is checked
// as an answer is: never put back into the cart with its payment counted, but copied aside, and
// the cashier told where.
TEST_F(SaleInDoubtTest, ADamagedSaleInDoubtIsSetAsideAndNotRestored)
{
    const test::SetAsideFolder documents;
    payButterInDoubt(test::Failure::Kind::CorruptGzip);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    DbCollection kept = locator.get<LocalDatabaseClient>().collection("writes_in_doubt");
    std::optional<DbRecord> record = test::await(kept.findFirst());
    ASSERT_TRUE(record);
    Json damaged = record->value;
    damaged["order"]["payments"][0]["amount"] = -2.25;
    test::await(kept.updateKey(record->key, std::move(damaged)));

    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil([&] {
        return bannerText().contains(QStringLiteral("in-doubt-")) && shown("cartEmpty");
    })) << bannerText().toStdString();
    EXPECT_TRUE(sale().items().empty());
    EXPECT_FALSE(shown("saleInDoubtNotice"));
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));
    const QString copy = bannerText()
                             .section(QStringLiteral("in-doubt-"), 1)
                             .section(QStringLiteral(".json"), 0, 0);
    EXPECT_EQ(copy, saleUuid);
}

} // namespace
