#include "presentation/order/sale_in_doubt_fixture.h"

#include <ostream>
#include <string>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QToolButton>

#include "core/widgets/app_bar.h"
#include "presentation/context/current_context.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "presentation/setting/store/language_store.h"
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

// A record in doubt as it may be found on disk, damaged: how it is spoilt, and the language
// the program starts again in.
struct DamagedRecord {
    const char* name;
    void (*spoil)(Json& order);
    const char* language;
};

void PrintTo(const DamagedRecord& record, std::ostream* out)
{
    *out << record.name;
}

// A sale kept in doubt that cannot be read whole, or whose lines, totals and payments do not
// agree, is checked as an answer is: never put back into the cart, but copied aside as it was
// stored, and the cashier told in a sentence of the language shown that names the copy. Nothing
// more of it is sent.
class DamagedSaleInDoubtTest : public SaleInDoubtTest,
                               public ::testing::WithParamInterface<DamagedRecord> { };

INSTANTIATE_TEST_SUITE_P(Records, DamagedSaleInDoubtTest,
    ::testing::Values(DamagedRecord {"negativePayment",
                          [](Json& order) { order["payments"][0]["amount"] = -2.25; }, "en"},
        DamagedRecord {"totalBelowItsLines", [](Json& order) { order["total"] = 0.01; }, "km"},
        DamagedRecord {"linePricedPastAnyAmount",
            [](Json& order) {
                order["items"][0]["price"] = 1e308;
                order["total"] = 1e308;
            },
            "zh"},
        DamagedRecord {"thousandsOfPayments",
            [](Json& order) {
                Json payments = Json::array();
                for (int i = 0; i < 3000; ++i)
                    payments.push_back(
                        Json {{"uuid", "cent-" + std::to_string(i)}, {"amount", 0.01}});
                order["payments"] = std::move(payments);
                order["total"] = 30.0;
                order["items"][0]["price"] = 30.0;
            },
            "en"},
        DamagedRecord {"amountWrittenAsText",
            [](Json& order) { order["payments"][0]["amount"] = "2.25"; }, "km"},
        DamagedRecord {"anotherOrdersUuid",
            [](Json& order) { order["uuid"] = "f47ac10b-58cc-4372-a567-0e02b2c3d479"; }, "zh"},
        DamagedRecord {"itemsAnObject",
            [](Json& order) {
                order["items"] = Json {{"0", order["items"][0]}};
            },
            "en"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DamagedSaleInDoubtTest, IsSetAsideAndToldNotRestored)
{
    const test::SetAsideFolder documents;
    const qint64 store = payButterInDoubt(test::Failure::Kind::CorruptGzip);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    DbCollection kept = locator.get<LocalDatabaseClient>().collection("writes_in_doubt");
    std::optional<DbRecord> record = test::await(kept.findFirst());
    ASSERT_TRUE(record);
    Json damaged = record->value;
    GetParam().spoil(damaged["order"]);
    test::await(kept.updateKey(record->key, damaged));
    const QString language = QString::fromLatin1(GetParam().language);
    locator.get<LanguageStore>().changeLanguage(language);
    settle();

    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    ASSERT_EQ(locator.get<LanguageStore>().locale(), language);
    openFromHome(Routes::pos);
    const QString copy
        = QDir(documents.path()).filePath(QStringLiteral("in-doubt-%1.json").arg(saleUuid));
    const QString told = translate("record_in_doubt_set_aside", {{QStringLiteral("copy"), copy}});
    EXPECT_FALSE(told.startsWith(QStringLiteral("record_in_doubt"))) << "a sentence, not the key";
    EXPECT_TRUE(told.contains(copy));
    EXPECT_TRUE(test::waitUntil([&] { return bannerText() == told && shown("cartEmpty"); }))
        << bannerText().toStdString();
    EXPECT_TRUE(sale().items().empty());
    EXPECT_FALSE(shown("saleInDoubtNotice"));
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));

    // The copy holds the record as it was stored.
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(json::parse(std::string_view(file.readAll().toStdString())), damaged);

    // Nothing of it was sent again.
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/orders").size(), 1u);
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 2.25));
}

// A sale in doubt with a line taken back (a quantity below zero) is sound: it comes back.
TEST_F(SaleInDoubtTest, ASaleInDoubtWithALineTakenBackComesBack)
{
    const qint64 store = openSale("mart", {{"Butter", 2.25}, {"Cheddar", 3.25}});
    sale().addToCart(product("Cheddar"));
    sale().addToCart(product("Butter"), {}, -1);
    firstPayment = sale().paymentUuid();
    saleUuid = sale().newOrder()->uuid.value_or(QString());
    settle();
    spoilNextSale(test::Failure::Kind::CorruptGzip);
    pay();
    ASSERT_TRUE(showsBanner(translate("order_answer_unreadable"))) << bannerText().toStdString();

    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    ASSERT_NO_FATAL_FAILURE(clickShown("resendSale"));
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    ASSERT_NO_FATAL_FAILURE(expectStoredOnce(store, 1.0));
}

// The owner pays the rest of an order a clerk made, taken back into the sale (Edit), and the
// request is lost with the program: the payment in doubt is the owner's, who took the money, and
// comes back to the owner's till, where it is sent once.
TEST_F(SaleInDoubtTest, APaymentOnAnotherAccountsOrderComesBackToTheCashierWhoTookIt)
{
    const qint64 store = openSale("mart", {{"Tea", 5.75}});
    backend.addMember(store, clerkId, "sale");
    const std::string clerksOrder = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
    backend.add(store, "orders",
        Json {{"uuid", clerksOrder}, {"status", "B"}, {"user_id", clerkId}, {"total", 5.75},
            {"subtotal", 5.75}, {"received_amount", 1.0}, {"created_at", "2026-03-01 10:00:00"},
            {"items",
                Json::array(
                    {Json {{"id", 9001}, {"name", "Tea"}, {"price", 5.75}, {"quantity", 1}}})},
            {"payments",
                Json::array({Json {{"id", 9002}, {"uuid", "clerks-dollar"}, {"amount", 1.0},
                    {"user_id", clerkId}}})}});
    const auto order
        = std::make_shared<Order>(Order::fromJson(backend.records(store, "orders")[0]));
    // What the order detail's Edit does.
    sale().extractSavedOrder(order);
    firstPayment = sale().paymentUuid();
    settle();
    const int lost = backend.closeGate("POST", "/api/orders");
    PaymentDialog* dialog = openPayment();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->entry().amount, 4.75);
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(lost) == 1; }));

    // Killed while the request is on its way.
    startAgain();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    openFromHome(Routes::pos);
    ASSERT_TRUE(test::waitUntil(
        [&] { return sale().newOrder()->uuid == QString::fromStdString(clerksOrder); }));
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    ASSERT_EQ(sale().salePayment() ? sale().salePayment()->amount : std::nullopt, 4.75);

    backend.openGate(lost);
    ASSERT_NO_FATAL_FAILURE(clickShown("resendSale"));
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().empty(); }));
    const std::vector<Json> stored = backend.records(store, "orders");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["user_id"], clerkId) << "the order stays the clerk's";
    EXPECT_DOUBLE_EQ(stored[0]["received_amount"].get<double>(), 5.75);
    EXPECT_EQ(stored[0]["status"], "A");
    ASSERT_EQ(stored[0]["payments"].size(), 2u) << stored[0].dump();
    EXPECT_EQ(stored[0]["payments"][1]["uuid"], firstPayment.toStdString());
    EXPECT_EQ(stored[0]["payments"][1]["amount"], 4.75);
    EXPECT_EQ(stored[0]["payments"][1]["user_id"], ownerId);
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));
}

// Signing out with a sale in doubt says that it stays, and for whom; another account that signs
// in is not given it, and the owner is, on signing in again.
TEST_F(SaleInDoubtTest, SigningOutWithASaleInDoubtSaysWhomItWaitsFor)
{
    const qint64 store = payButterInDoubt(test::Failure::Kind::CorruptGzip);
    backend.addMember(store, clerkId, "sale");
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    navigator()->pop();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    find<QAction>("check_out")->trigger();
    ASSERT_TRUE(reaches(Routes::checkIn));
    find<QToolButton>("userMenuButton");
    find<QAction>("logout")->trigger();
    ASSERT_TRUE(reaches(Routes::login));
    EXPECT_TRUE(showsBanner(
        translate("kept_in_doubt_for", {{QStringLiteral("name"), QStringLiteral("Dara Owner")}})))
        << bannerText().toStdString();
    EXPECT_EQ(keptInDoubt(), 1);

    signInAndEnter(store, clerkPhone, clerkPassword);
    openFromHome(Routes::pos);
    ASSERT_TRUE(gridShows(2));
    settle();
    EXPECT_TRUE(sale().items().empty()) << "not the clerk's sale";
    EXPECT_EQ(keptInDoubt(), 1);
}

} // namespace

// The banner that tells why a sale in doubt takes no change leaves its two ways out, "send
// again" and "check", uncovered, at the size of a counter terminal's screen.
TEST_F(SaleInDoubtTest, TheFrozenSalesBannerLeavesItsButtonsUncovered)
{
    payButterInDoubt(test::Failure::Kind::CorruptGzip);
    window->resize(1280, 720);
    ASSERT_NO_FATAL_FAILURE(expectFrozen());
    test::clickThrough(find<QWidget>("orderNoteButton"));
    ASSERT_TRUE(showsBanner(translate("sale_in_doubt_frozen")));
    NotificationBanner* banner = NotificationBanner::current(window.get());
    ASSERT_TRUE(banner);
    const QRect placed(banner->mapToGlobal(QPoint(0, 0)), banner->size());
    for (const char* name : {"resendSale", "checkSale"}) {
        auto* button = find<QWidget>(name);
        EXPECT_FALSE(placed.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            << name;
    }
}
