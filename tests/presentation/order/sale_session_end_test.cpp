#include "presentation/order/sale_till_fixture.h"

namespace {

// The back end ends the session (every token revoked) while a sale is being paid.
class SaleSessionEndTest : public SaleTillTest { };

// A mart sells offline: the paid sale is kept here as an unsent record (not left in the cart,
// where it could be paid twice) and goes to the back end once the owner signs in again.
TEST_F(SaleSessionEndTest, AMartSalePaidAfterTheSessionEndedIsKeptAndSentAfterSignIn)
{
    const qint64 store = openSaleWithTwoWaters("mart");
    ASSERT_NO_FATAL_FAILURE(payWithRevokedToken());

    EXPECT_TRUE(showsBanner(translate("sale_kept_session_ended"))) << bannerText().toStdString();
    EXPECT_EQ(localOrders(), 1);
    EXPECT_TRUE(backend.records(store, "orders").empty());
    EXPECT_TRUE(sale().items().empty());

    ASSERT_NO_FATAL_FAILURE(signInAgainOnStoreList());
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    ASSERT_TRUE(test::waitUntil([&] { return test::storeAction(screen(), store, "login"); }));
    ASSERT_TRUE(test::clickStoreAction(screen(), store, "login"));
    QPushButton* send = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        auto* guard = window->findChild<QDialog*>(QStringLiteral("storeSwitchGuard"));
        send = guard && guard->isVisible()
            ? guard->findChild<QPushButton*>(QStringLiteral("guardYes"))
            : nullptr;
        return send != nullptr;
    }));
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));

    const std::vector<Json> received = backend.records(store, "orders");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front()["status"], "A");
    EXPECT_EQ(received.front()["total"], 1.0);
    EXPECT_EQ(localOrders(), 0);
}

// A restaurant does not sell offline: the sale stays in the cart for the same account, which
// pays it once signed in again.
TEST_F(SaleSessionEndTest, ARestaurantSalePaidAfterTheSessionEndedComesBackInTheCart)
{
    const qint64 store = openSaleWithTwoWaters("restaurant");
    const std::optional<QString> uuid = sale().newOrder()->uuid;
    ASSERT_NO_FATAL_FAILURE(payWithRevokedToken());

    EXPECT_TRUE(showsBanner(translate("sale_in_cart_session_ended"))) << bannerText().toStdString();
    EXPECT_EQ(localOrders(), 0);
    EXPECT_TRUE(backend.records(store, "orders").empty());

    ASSERT_NO_FATAL_FAILURE(signInAndEnter(store));
    openFromHome(Routes::pos);
    ASSERT_EQ(sale().items().size(), 1u);
    EXPECT_EQ(sale().items().front()->quantity, 2.0);
    EXPECT_EQ(sale().newOrder()->uuid, uuid);

    ASSERT_NO_FATAL_FAILURE(pay());
    ASSERT_TRUE(test::waitUntil([&] { return backend.records(store, "orders").size() == 1; }));
    EXPECT_EQ(backend.records(store, "orders").front()["status"], "A");
    EXPECT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
}

// A bill goes the same way as a payment: kept in the cart and told.
TEST_F(SaleSessionEndTest, ARestaurantBillAfterTheSessionEndedStaysInTheCart)
{
    const qint64 store = openSaleWithTwoWaters("restaurant");
    settle();
    backend.revokeTokens();
    click("billOrder");
    ASSERT_TRUE(reaches(Routes::login));
    EXPECT_TRUE(showsBanner(translate("sale_in_cart_session_ended"))) << bannerText().toStdString();

    ASSERT_NO_FATAL_FAILURE(signInAndEnter(store));
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_TRUE(backend.records(store, "orders").empty());
}

// Another account entering the store starts with an empty cart: the sale was not theirs.
TEST_F(SaleSessionEndTest, AnotherAccountDoesNotGetTheCutOffSale)
{
    const qint64 store = openSaleWithTwoWaters("restaurant");
    backend.addMember(store, clerkId, "sale");
    ASSERT_NO_FATAL_FAILURE(payWithRevokedToken());

    ASSERT_NO_FATAL_FAILURE(signInAndEnter(store, clerkPhone, clerkPassword));
    EXPECT_TRUE(sale().items().empty());
}

// The cut-off sale outlives the program: started again, the same account finds it in the cart
// of the same store, with its uuid, and it is stored once.
TEST_F(SaleSessionEndTest, ARestaurantSaleCutOffBySessionEndComesBackAfterARestart)
{
    const qint64 store = openSaleWithTwoWaters("restaurant");
    const std::optional<QString> uuid = sale().newOrder()->uuid;
    ASSERT_NO_FATAL_FAILURE(payWithRevokedToken());
    EXPECT_EQ(keptInDoubt(), 1);

    startAgain();
    ASSERT_NO_FATAL_FAILURE(signInAndEnter(store));
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    EXPECT_EQ(sale().items().front()->quantity, 2.0);
    EXPECT_EQ(sale().newOrder()->uuid, uuid);

    // Kept on disk, it is sent again as it was.
    ASSERT_TRUE(test::waitUntil([&] { return shown("resendSale"); }));
    ASSERT_NO_FATAL_FAILURE(clickShown("resendSale"));
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    const std::vector<Json> stored = backend.records(store, "orders");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()["uuid"], uuid->toStdString());
    EXPECT_EQ(stored.front()["status"], "A");
    EXPECT_EQ(keptInDoubt(), 0);
}

} // namespace
