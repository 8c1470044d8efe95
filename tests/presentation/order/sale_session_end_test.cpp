#include "presentation/signed_in_fixture.h"

#include <QDialog>

#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_client.h"
#include "presentation/order/sale_stores.h"
#include "presentation/order/widgets/payment_dialog.h"

namespace {

// The back end ends the session (every token revoked) while a sale is being paid.
class SaleSessionEndTest : public SignedInStoreTest, protected SaleStores {
protected:
    // The owner's store of the type, with a water at 0.5, entered; the sale screen open with two
    // waters in the cart.
    qint64 openSaleWithTwoWaters(const char* type)
    {
        const qint64 store = addOwnStore("Night Market", type);
        backend.add(store, "products", Json {{"name", "Water"}, {"price", 0.5}, {"status", 1}});
        enter(store);
        openFromHome(Routes::pos);
        EXPECT_TRUE(test::waitUntil([&] {
            const auto& products = productStore().saleProducts();
            return products && products->data && !products->data->empty();
        }));
        sale().addToCart(productStore().saleProducts()->data->front(), {}, 2);
        return store;
    }

    void pay()
    {
        click("payOrder");
        PaymentDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = window->findChild<PaymentDialog*>();
            return dialog && dialog->isVisible();
        }));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }

    // Once the sale screen has loaded what it shows.
    void payWithRevokedToken()
    {
        settle();
        backend.revokeTokens();
        ASSERT_NO_FATAL_FAILURE(pay());
        ASSERT_TRUE(reaches(Routes::login));
    }

    void signInAgainOnStoreList()
    {
        type("identifierField", ownerEmail);
        type("passwordField", ownerPassword);
        click("loginButton");
        ASSERT_TRUE(reaches(Routes::storeList));
    }

    static qint64 localOrders()
    {
        return test::await(locator.get<LocalDatabaseClient>().collection("orders").count());
    }
    static qint64 keptInDoubt()
    {
        return test::await(
            locator.get<LocalDatabaseClient>().collection("writes_in_doubt").count());
    }

    // The program ends here (closed, or crashed) and starts again over the same database and
    // preferences.
    void startAgain()
    {
        window.reset();
        graph.rebuild(backend.baseUrl(), true, true);
        showApp();
    }
};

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

    ASSERT_NO_FATAL_FAILURE(pay());
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    const std::vector<Json> stored = backend.records(store, "orders");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()["uuid"], uuid->toStdString());
    EXPECT_EQ(keptInDoubt(), 0);
}

// The back end stores a paid mart sale but its answer's body cannot be read (it does not
// decompress, or its JSON is cut short): the sale's outcome is unknown, so it is not kept as an
// unsent record to be pushed again. It stays in the cart, also across a restart, and paid again
// it is stored once.
class UnreadableSaleAnswerTest : public SaleSessionEndTest,
                                 public ::testing::WithParamInterface<test::Failure::Kind> { };

INSTANTIATE_TEST_SUITE_P(Bodies, UnreadableSaleAnswerTest,
    ::testing::Values(test::Failure::Kind::CorruptGzip, test::Failure::Kind::TruncatedJson));

TEST_P(UnreadableSaleAnswerTest, ComesBackAfterARestartAndIsStoredOnce)
{
    const qint64 store = openSaleWithTwoWaters("mart");
    const std::optional<QString> uuid = sale().newOrder()->uuid;
    settle();
    test::Failure unreadable;
    unreadable.kind = GetParam();
    unreadable.pathContains = "/api/orders";
    unreadable.times = 1;
    backend.setFailure(unreadable);
    ASSERT_NO_FATAL_FAILURE(pay());
    EXPECT_TRUE(showsBanner(translate("order_outcome_unknown"))) << bannerText().toStdString();
    EXPECT_EQ(localOrders(), 0) << "not an unsent record";
    EXPECT_EQ(backend.records(store, "orders").size(), 1u);

    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    EXPECT_EQ(sale().newOrder()->uuid, uuid);
    ASSERT_NO_FATAL_FAILURE(pay());
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    const std::vector<Json> stored = backend.records(store, "orders");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()["status"], "A");
    EXPECT_EQ(localOrders(), 0);
    EXPECT_EQ(keptInDoubt(), 0);
}

} // namespace
