/*
 * Tests the kitchen and coffee order displays end to end against a fake back end. Each test seeds
 * orders in a store, signs in, opens the display from the home grid, then reads cards by object
 * name and taps their buttons. The fixture looks up card widgets afresh on every call because
 * cards are redrawn on each change. It checks the recorded requests for the cooking-update bodies
 * and for the number of GET polls. The bell's ring count shows whether a poll brought in a new
 * order. open builds the app graph, so it must run before any call that needs the window, the
 * store or the bell.
 */
#include "presentation/session_fixture.h"

#include <algorithm>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "app/app_entry.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/loading_overlay.h"
#include "core/widgets/routes.h"
#include "presentation/kitchen/coffee_order_display_screen.h"
#include "presentation/kitchen/kitchen_display_screen.h"
#include "presentation/kitchen/store/kitchen_display_store.h"
#include "presentation/store/store/store_store.h"
#include "support/store_rows.h"

namespace {

// A fixed moment that open puts on the app clock, so relative ages such as "5 minutes ago" come
// out the same on every run.
const QDateTime now = QDateTime::fromString(
    QStringLiteral("2026-03-01 12:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));

// Formats the time that lies minutes × 60 seconds before now, in the same pattern as now.
// minutesAgo(0) gives now itself, and minutesAgo(5) gives five minutes earlier.
std::string minutesAgo(int minutes)
{
    return now.addSecs(-60 * minutes).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Builds one order line. The completed and delivered counts default to JSON null, which the
// display counts as 0: a line of quantity 2 with both left null shows "0 / 2 open".
Json displayLine(qint64 id, const char* name, double quantity, Json completed = nullptr,
    Json delivered = nullptr)
{
    return Json {{"id", id}, {"name", name}, {"quantity", quantity},
        {"completed_quantity", completed}, {"delivered_quantity", delivered}};
}

} // namespace

// The owner signs in, picks a restaurant or a coffee shop, and opens its display from the
// home grid. The displays poll every 40 ms here, so that polling shows within a test.
class OrderDisplayTest : public SessionTest {
protected:
    // Creates a restaurant and a coffee shop for the signed-in owner, and adds table 7001 to the
    // restaurant for the pending order to refer to. The owner object is kept so that addOrder can
    // attach it to every order.
    void SetUp() override
    {
        SessionTest::SetUp();
        restaurant = backend.addStore(
            Json {{"name", "Riverside Kitchen"}, {"store_type", "restaurant"}}, ownerId);
        coffee = backend.addStore(Json {{"name", "Bean There"}, {"store_type", "coffee"}}, ownerId);
        backend.add(restaurant, "tables", Json {{"id", 7001}, {"name", "T1"}});
        owner = Json {{"id", ownerId}, {"name", "Dara Owner"}};
    }

    qint64 addOrder(qint64 store, Json order)
    {
        // Overwrites any user given in the order, so every card subtitle ends with this owner's
        // name.
        order["user"] = owner;
        // Returns the id the back end assigned; the cards and their request paths are keyed by
        // this id.
        return backend.add(store, "orders", std::move(order));
    }

    // From the sign-in to the display, the way the user goes there.
    void open(qint64 store, const char* tile, const QString& route,
        std::chrono::milliseconds poll = std::chrono::milliseconds(40))
    {
        // The poll interval is set at build time. The default of 40 ms lets tests watch several
        // polls; tests that count requests exactly pass an hour, so only the first poll and the
        // polls triggered by updates happen.
        graph.build({.baseUrl = backend.baseUrl(), .displayPollInterval = poll});
        // Set after build and before sign-in, so the display computes card ages from the fixed
        // moment and not from the wall clock.
        graph.clock().setCurrentDateTime(now);
        ASSERT_NO_FATAL_FAILURE(signInAndEnter(store));
        QWidget* homeTile = find<QWidget>(tile);
        // The tile must exist and be enabled; otherwise the click below would do nothing and
        // reaches would only time out.
        ASSERT_TRUE(homeTile && homeTile->isEnabled()) << tile;
        QTest::mouseClick(homeTile, Qt::LeftButton);
        ASSERT_TRUE(reaches(route));
    }

    KitchenDisplayStore& store() const { return locator.get<KitchenDisplayStore>(); }

    QWidget* card(qint64 order) const
    {
        // Searches only the current screen, so it returns null once the card is gone or the
        // display has been left. shows() and the "leaves the display" check rely on this.
        return screen()->findChild<QWidget*>(QStringLiteral("orderCard_%1").arg(order));
    }
    // A widget of a card, by name, found afresh: cards are drawn again on every change.
    template <class T = QWidget> T* in(qint64 order, const QString& name) const
    {
        QWidget* c = card(order);
        return c ? c->findChild<T*>(name) : nullptr;
    }
    QString textOf(qint64 order, const QString& name) const
    {
        auto* label = in<QLabel>(order, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString badge(qint64 order, const QString& row) const
    {
        QWidget* r = in(order, row);
        auto* label = r ? r->findChild<QLabel*>(QStringLiteral("badge")) : nullptr;
        // Joins the visible count with the label's "badge" property. For example, text "1 / 2"
        // with property "open" gives "1 / 2 open".
        return label ? label->text() + QLatin1Char(' ') + label->property("badge").toString()
                     : QStringLiteral("<none>");
    }
    bool hasControls(qint64 order, const QString& row) const
    {
        QWidget* r = in(order, row);
        // True only when the row carries both the plus and the minus button.
        return r && r->findChild<QToolButton*>(QStringLiteral("plusButton"))
            && r->findChild<QToolButton*>(QStringLiteral("minusButton"));
    }
    void tap(qint64 order, const QString& row, const char* button)
    {
        QWidget* r = in(order, row);
        // These assertions return only from this helper; the test goes on, but the failure is
        // already recorded.
        ASSERT_TRUE(r) << row.toStdString();
        auto* b = r->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Taps and waits until the update is answered and the poll it starts has been shown, so
    // that no poll asked for before the tap is still on its way back.
    void tapAndSettle(qint64 order, const QString& row, const char* button)
    {
        // The spy is set up before the tap so that the first ordersChanged, which can come at
        // once, is counted.
        QSignalSpy changed(&store(), &KitchenDisplayStore::ordersChanged);
        tap(order, row, button);
        // One change for the tap itself, one for the poll after the update.
        ASSERT_TRUE(test::waitUntil([&] { return changed.count() >= 2 && !store().loading(); }))
            << row.toStdString() << " " << button;
    }
    QString header(qint64 order) const
    {
        auto* band = in(order, QStringLiteral("cardHeader"));
        // Reads the band's "cardHeader" property, which is "open" or "done" in these tests, rather
        // than any visible text.
        return band ? band->property("cardHeader").toString() : QStringLiteral("<none>");
    }

    std::vector<test::RecordedRequest> updatesOf(qint64 order) const
    {
        // Every cooking-update POST recorded for the order, in the order sent, so index 4 is the
        // fifth update.
        return requestsTo("POST", "/api/orders/" + std::to_string(order) + "/cooking-update");
    }
    bool shows(qint64 order) const
    {
        // Waits until the card is drawn; returns false on timeout, which the tests turn into a
        // failed assertion.
        return test::waitUntil([&] { return card(order) != nullptr; });
    }

    qint64 restaurant = 0;
    qint64 coffee = 0;
    Json owner;
};

TEST_F(OrderDisplayTest, KitchenCardsShowTableWaiterBadgesAndWhatEachStatusAllows)
{
    // Status B with its single line fully cooked and delivered; it is the oldest order at 50
    // minutes.
    const qint64 billed = addOrder(restaurant,
        Json {{"status", "B"}, {"created_at", minutesAgo(50)},
            {"items", Json::array({displayLine(31, "Soup", 1, 1.0, 1.0)})}});
    // An unreadable created_at, a table given only as an embedded name, and three lines at
    // different stages: 1 of 2 cooked, 1 of 1 cooked and delivered, and 0 of 2.
    const qint64 cooking = addOrder(restaurant,
        Json {{"status", "K"}, {"created_at", "not a date"}, {"table", {{"name", "T2"}}},
            {"items",
                Json::array({displayLine(21, "Lok Lak", 2, 1.0, 0.0),
                    displayLine(22, "Coconut", 1, 1.0, 1.0),
                    displayLine(23, "Tea", 2, 0.0, 0.0)})}});
    // The table is given both by id and as an embedded object; the title uses its name.
    const qint64 pending = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(5)}, {"table_id", 7001},
            {"table", {{"id", 7001}, {"name", "T1"}}},
            {"items", Json::array({displayLine(11, "Fried Rice", 2)})}});
    // No table and no lines; the title keeps its prefix with an empty name.
    const qint64 empty = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(1)}, {"items", Json::array()}});

    open(restaurant, "homeTile_kitchen_display", Routes::kitchenDisplay);
    ASSERT_TRUE(shows(pending));
    auto* display = qobject_cast<KitchenDisplayScreen*>(screen());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->appBar()->title(), QStringLiteral("Kitchen display"));

    // Newest first, as the back end answered.
    QLayout* cards = find<QWidget>("orderCards")->layout();
    QStringList sequence;
    // Reads the cards' object names in layout order, top to bottom.
    for (int i = 0; i < cards->count(); ++i)
        sequence << cards->itemAt(i)->widget()->objectName();
    EXPECT_EQ(sequence,
        (QStringList {QStringLiteral("orderCard_%1").arg(empty),
            QStringLiteral("orderCard_%1").arg(pending),
            QStringLiteral("orderCard_%1").arg(cooking),
            QStringLiteral("orderCard_%1").arg(billed)}));

    EXPECT_EQ(textOf(pending, QStringLiteral("cardTitle")), QStringLiteral("Table #T1"));
    EXPECT_EQ(textOf(pending, QStringLiteral("cardSubtitle")),
        QStringLiteral("5 minutes ago, Dara Owner"));
    EXPECT_EQ(textOf(empty, QStringLiteral("cardTitle")), QStringLiteral("Table #"));
    EXPECT_EQ(
        textOf(cooking, QStringLiteral("cardSubtitle")), QStringLiteral("not a date, Dara Owner"))
        << "a date that cannot be read still draws the card";

    // Pending: badges, no controls, "accept".
    EXPECT_EQ(header(pending), QStringLiteral("open"));
    // A null completed count reads as 0. The badge stays "open" until the cooked count reaches the
    // quantity.
    EXPECT_EQ(badge(pending, QStringLiteral("cookRow_11")), QStringLiteral("0 / 2 open"));
    EXPECT_FALSE(hasControls(pending, QStringLiteral("cookRow_11")));
    EXPECT_FALSE(in(pending, QStringLiteral("deliverRow_11")));
    EXPECT_TRUE(in(pending, QStringLiteral("acceptButton")));
    EXPECT_FALSE(in(pending, QStringLiteral("doneButton")));
    EXPECT_EQ(textOf(pending, QStringLiteral("toBeCookedBand")), QStringLiteral("To be cooked"));

    // Cooking: controls on both sections, only cooked lines to deliver, "done".
    EXPECT_EQ(badge(cooking, QStringLiteral("cookRow_21")), QStringLiteral("1 / 2 open"));
    EXPECT_EQ(badge(cooking, QStringLiteral("cookRow_22")), QStringLiteral("1 / 1 done"));
    EXPECT_EQ(badge(cooking, QStringLiteral("deliverRow_21")), QStringLiteral("0 / 1 open"));
    EXPECT_EQ(badge(cooking, QStringLiteral("deliverRow_22")), QStringLiteral("1 / 1 done"));
    EXPECT_FALSE(in(cooking, QStringLiteral("deliverRow_23"))) << "nothing cooked yet";
    EXPECT_TRUE(hasControls(cooking, QStringLiteral("cookRow_23")));
    EXPECT_TRUE(hasControls(cooking, QStringLiteral("deliverRow_21")));
    EXPECT_TRUE(in(cooking, QStringLiteral("doneButton")));
    EXPECT_FALSE(in(cooking, QStringLiteral("acceptButton")));

    // Billed: every line cooked, green, nothing to press.
    EXPECT_EQ(header(billed), QStringLiteral("done"));
    EXPECT_FALSE(hasControls(billed, QStringLiteral("cookRow_31")));
    EXPECT_FALSE(hasControls(billed, QStringLiteral("deliverRow_31")));
    EXPECT_FALSE(in<QPushButton>(billed, QStringLiteral("acceptButton")));
    EXPECT_FALSE(in<QPushButton>(billed, QStringLiteral("doneButton")));

    // An order with no lines counts as done.
    EXPECT_EQ(header(empty), QStringLiteral("done")) << "no lines: nothing left to cook";
}

TEST_F(OrderDisplayTest, KitchenTapsSendTheLineAndButtonsSendTheStatus)
{
    const qint64 cooking = addOrder(restaurant,
        Json {{"status", "K"}, {"created_at", minutesAgo(3)},
            {"items",
                Json::array(
                    {displayLine(21, "Lok Lak", 2, 1.0, 1.0), displayLine(22, "Tea", 1)})}});
    const qint64 pending = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(2)},
            {"items", Json::array({displayLine(11, "Rice", 1), displayLine(12, "Soup", 2, 0.0)})}});
    // An hour-long interval keeps timer polls out, so the request counts below grow only through
    // taps.
    open(restaurant, "homeTile_kitchen_display", Routes::kitchenDisplay, std::chrono::hours(1));
    ASSERT_TRUE(shows(cooking));

    tapAndSettle(cooking, QStringLiteral("cookRow_21"), "plusButton");
    EXPECT_EQ(badge(cooking, QStringLiteral("cookRow_21")), QStringLiteral("2 / 2 done"));
    ASSERT_TRUE(showsBanner(QStringLiteral("Items data have been updated")));
    ASSERT_EQ(updatesOf(cooking).size(), 1u);
    EXPECT_EQ(updatesOf(cooking)[0].json,
        (Json {{"order_id", cooking}, {"status", nullptr},
            {"items", {{"21", {{"completed_quantity", 2.0}, {"delivered_quantity", 1.0}}}}}}));

    // Lowering the cooked count leaves the delivered count; at 0 the line leaves the section.
    tapAndSettle(cooking, QStringLiteral("cookRow_21"), "minusButton");
    // Cooked goes 2 to 1 to 0, one request per tap. At 0 the deliver row disappears, even though
    // the delivered count stays 1.
    tapAndSettle(cooking, QStringLiteral("cookRow_21"), "minusButton");
    ASSERT_EQ(updatesOf(cooking).size(), 3u);
    EXPECT_EQ(badge(cooking, QStringLiteral("cookRow_21")), QStringLiteral("0 / 2 open"));
    EXPECT_FALSE(in(cooking, QStringLiteral("deliverRow_21")));
    // Back at 1 cooked, the kept delivered count of 1 reappears as "1 / 1 done".
    tapAndSettle(cooking, QStringLiteral("cookRow_21"), "plusButton");
    ASSERT_EQ(updatesOf(cooking).size(), 4u);
    EXPECT_EQ(badge(cooking, QStringLiteral("deliverRow_21")), QStringLiteral("1 / 1 done"));

    // Minus at 0 still sends.
    tapAndSettle(cooking, QStringLiteral("cookRow_22"), "minusButton");
    ASSERT_EQ(updatesOf(cooking).size(), 5u);
    EXPECT_EQ(updatesOf(cooking)[4].json["items"]["22"]["completed_quantity"], 0.0);

    // "done" sends every line and no status.
    ASSERT_TRUE(test::waitUntil([&] { return !store().loading(); }));
    QTest::mouseClick(in<QPushButton>(cooking, QStringLiteral("doneButton")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return updatesOf(cooking).size() == 6; }));
    const Json done = updatesOf(cooking)[5].json;
    EXPECT_EQ(done["status"], nullptr);
    // "done" on a kitchen card sends both lines of the order with a null status.
    EXPECT_EQ(done["items"].size(), 2u);

    // "accept" sends "K" with every line; the poll that follows shows the order cooking.
    ASSERT_TRUE(test::waitUntil([&] { return !store().loading(); }));
    QTest::mouseClick(in<QPushButton>(pending, QStringLiteral("acceptButton")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return updatesOf(pending).size() == 1; }));
    // "accept" is the only button here that sends a status; the poll after it shows the order with
    // cooking controls.
    EXPECT_EQ(updatesOf(pending)[0].json["status"], "K");
    EXPECT_EQ(updatesOf(pending)[0].json["items"].size(), 2u);
    EXPECT_TRUE(test::waitUntil([&] { return in(pending, QStringLiteral("doneButton")); }));
    EXPECT_TRUE(hasControls(pending, QStringLiteral("cookRow_12")));
    // The one ring comes from the first list; polls that follow this display's own updates do not
    // ring.
    EXPECT_EQ(graph.bell().rings(), 1) << "changes made here do not ring";
}

TEST_F(OrderDisplayTest, CoffeeCardsShowWaitingNumbersAndDoneCompletesTheOrder)
{
    // Has no items key at all. This differs from the empty list further down, which counts as
    // done.
    const qint64 noList = addOrder(
        coffee, Json {{"status", "K"}, {"waiting_number", 5}, {"created_at", minutesAgo(9)}});
    // Status B, yet every line is made, so the card is done and can be completed.
    const qint64 made = addOrder(coffee,
        Json {{"status", "B"}, {"waiting_number", 6}, {"created_at", minutesAgo(4)},
            {"items",
                Json::array(
                    {displayLine(61, "Latte", 2, 2.0), displayLine(62, "Croissant", 1, 1.0)})}});
    const qint64 making = addOrder(coffee,
        Json {{"status", "B"}, {"waiting_number", 7}, {"created_at", minutesAgo(1)},
            {"items", Json::array({displayLine(71, "Matcha", 1, 0.0)})}});
    // Has no created_at; the subtitle then reads as if the order had just been made.
    const qint64 empty
        = addOrder(coffee, Json {{"status", "K"}, {"waiting_number", 8}, {"items", Json::array()}});

    open(coffee, "homeTile_order_display", Routes::coffeeOrderDisplay, std::chrono::hours(1));
    ASSERT_TRUE(shows(making));
    ASSERT_TRUE(qobject_cast<CoffeeOrderDisplayScreen*>(screen()));
    // Coffee cards are titled by waiting number instead of by table.
    EXPECT_EQ(textOf(making, QStringLiteral("cardTitle")), QStringLiteral("Waiting number #7"));
    EXPECT_EQ(
        textOf(making, QStringLiteral("cardSubtitle")), QStringLiteral("a minute ago, Dara Owner"));
    EXPECT_EQ(
        textOf(empty, QStringLiteral("cardSubtitle")), QStringLiteral("a moment ago, Dara Owner"))
        << "no creation time counts as now";

    // Coffee cards have one row per line instead of separate cook and deliver rows, and the rows
    // carry controls whatever the order's status.
    EXPECT_EQ(badge(making, QStringLiteral("lineRow_71")), QStringLiteral("0 / 1 open"));
    EXPECT_TRUE(hasControls(making, QStringLiteral("lineRow_71"))) << "whatever the status";
    // "done" shows only when every line is made: an order without an items key is open with no
    // button, while an empty items list is done and has one.
    EXPECT_FALSE(in(making, QStringLiteral("doneButton")));
    EXPECT_EQ(header(noList), QStringLiteral("open"));
    EXPECT_FALSE(in(noList, QStringLiteral("doneButton")));
    EXPECT_EQ(header(empty), QStringLiteral("done"));
    EXPECT_TRUE(in(empty, QStringLiteral("doneButton")));
    EXPECT_EQ(header(made), QStringLiteral("done"));

    // A plain tap suffices here because the waits below cover both the update and the following
    // poll.
    tap(making, QStringLiteral("lineRow_71"), "plusButton");
    ASSERT_TRUE(test::waitUntil([&] { return in(making, QStringLiteral("doneButton")); }))
        << "done appears once every line is made";
    ASSERT_TRUE(test::waitUntil([&] { return !store().loading(); }));

    QTest::mouseClick(in<QPushButton>(made, QStringLiteral("doneButton")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return updatesOf(made).size() == 1; }));
    // Completing a coffee order sends status "A" and each line's made count. The delivered counts,
    // never set, go back as null.
    EXPECT_EQ(updatesOf(made)[0].json,
        (Json {{"order_id", made}, {"status", "A"},
            {"items",
                {{"61", {{"completed_quantity", 2.0}, {"delivered_quantity", nullptr}}},
                    {"62", {{"completed_quantity", 1.0}, {"delivered_quantity", nullptr}}}}}}));
    // The poll after the update no longer brings the order back, so its card is removed.
    EXPECT_TRUE(test::waitUntil([&] { return card(made) == nullptr; }))
        << "the completed order leaves the display with the next poll";
}

TEST_F(OrderDisplayTest, PollsWhileOpenRefreshesOnDemandAndStopsWhenClosed)
{
    const qint64 first = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(2)},
            {"items", Json::array({displayLine(11, "Rice", 1)})}});
    open(restaurant, "homeTile_kitchen_display", Routes::kitchenDisplay);
    ASSERT_TRUE(shows(first));
    // The first list, which contains an order, rings once.
    EXPECT_EQ(graph.bell().rings(), 1);
    // Counts every GET to the orders path, both timer polls and refreshes.
    const auto polls = [&] { return requestsTo("GET", "/api/orders").size(); };
    ASSERT_TRUE(test::waitUntil([&] { return polls() >= 3; })) << "it keeps polling";

    // A new order arrives: the next poll shows it and rings.
    const qint64 second = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(1)},
            {"items", Json::array({displayLine(12, "Soup", 1)})}});
    ASSERT_TRUE(shows(second));
    EXPECT_EQ(graph.bell().rings(), 2);

    // A failed poll keeps the cards and shows nothing: the banner left from signing in stays.
    const QString bannerBefore = bannerText();
    test::Failure broken;
    broken.kind = test::Failure::Kind::ServerError;
    backend.setFailure(broken);
    const std::size_t before = polls();
    // Two more polls with the server failing, so failed answers have come in; the cards and banner
    // must survive them.
    ASSERT_TRUE(test::waitUntil([&] { return polls() >= before + 2; }));
    EXPECT_TRUE(card(first) && card(second));
    EXPECT_EQ(bannerText(), bannerBefore);
    backend.clearFailure();

    click("backButton");
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    // Lets the navigation finish before snapshotting the count, so a poll already sent is counted
    // in afterClose.
    test::processPending();
    const std::size_t afterClose = polls();
    // No poll timer runs any more, and what was asked before is answered.
    ASSERT_TRUE(test::waitUntil([&] {
        // Looks across the whole window, so a poll timer left running on any screen would keep
        // this waiting.
        const auto timers = window->findChildren<QTimer*>(QStringLiteral("pollTimer"));
        return std::none_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); });
    }));
    settle();
    EXPECT_EQ(polls(), afterClose) << "a closed display polls no more";

    // Opened again: the last list at once, then a poll at once.
    backend.clearRequests();
    QTest::mouseClick(find<QWidget>("homeTile_kitchen_display"), Qt::LeftButton);
    ASSERT_TRUE(reaches(Routes::kitchenDisplay));
    // Checked right after arrival, before that poll can answer: the cards come from the list the
    // store kept.
    EXPECT_TRUE(card(first) && card(second)) << "the store kept the last list";
    EXPECT_TRUE(test::waitUntil([&] { return polls() >= 1; }));
}

TEST_F(OrderDisplayTest, RefreshButtonPollsAtOnce)
{
    open(restaurant, "homeTile_kitchen_display", Routes::kitchenDisplay, std::chrono::hours(1));
    const auto polls = [&] { return requestsTo("GET", "/api/orders").size(); };
    // Exactly one poll, the one made on opening, since the hour-long interval adds none.
    ASSERT_TRUE(test::waitUntil([&] { return polls() == 1; }));
    // The store has no orders, so no card exists for any id, 1 included.
    EXPECT_FALSE(card(1)) << "no orders: an empty display";
    const qint64 arrived = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(0)},
            {"items", Json::array({displayLine(11, "Rice", 1)})}});
    // Refresh asks at once instead of waiting out the hour; a second GET must show the new order.
    click("refreshButton");
    EXPECT_TRUE(shows(arrived));
    EXPECT_EQ(polls(), 2u);
}

// A poll held by a slow back end draws no spinner over the cards and their controls: the
// display keeps showing the last list, which is all a poll would change.
TEST_F(OrderDisplayTest, APollHeldByTheBackEndShowsNoSpinner)
{
    const qint64 order = addOrder(restaurant,
        Json {{"status", "K"}, {"created_at", minutesAgo(2)},
            {"items", Json::array({displayLine(11, "Rice", 2)})}});
    open(restaurant, "homeTile_kitchen_display", Routes::kitchenDisplay);
    ASSERT_TRUE(shows(order));
    LoadingOverlay* overlay = installLoadingOverlay(*window);
    // Holds every GET to the orders path at the back end until the gate opens; waitingAt counts
    // the held requests.
    const int gate = backend.closeGate("GET", "/api/orders");
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) >= 1; }));
    test::processPending();
    // A held poll registers nothing with the overlay, so the cards' controls stay usable.
    EXPECT_EQ(overlay->pending(), 0);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(hasControls(order, QStringLiteral("cookRow_11")));
    backend.openGate(gate);
    // Opening the gate and settling lets the held answer arrive before the test tears down.
    settle();
}

// The back end answers slower than the display polls: each answer still shows unless a newer
// one already has, so a new order appears and rings.
TEST_F(OrderDisplayTest, AnswersSlowerThanThePollIntervalStillShow)
{
    const qint64 first = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(2)},
            {"items", Json::array({displayLine(11, "Rice", 1)})}});
    open(restaurant, "homeTile_kitchen_display", Routes::kitchenDisplay);
    ASSERT_TRUE(shows(first));
    const int rings = graph.bell().rings();

    test::Failure slow;
    slow.kind = test::Failure::Kind::Delay;
    // 200 ms per answer against a 40 ms interval, so several polls are in flight at once.
    slow.delay = std::chrono::milliseconds(200);
    slow.pathContains = "/api/orders";
    backend.setFailure(slow);
    const qint64 second = addOrder(restaurant,
        Json {{"status", "P"}, {"created_at", minutesAgo(1)},
            {"items", Json::array({displayLine(12, "Soup", 1)})}});
    EXPECT_TRUE(shows(second));
    // The new order rings exactly once, however many of the overlapping answers bring it.
    EXPECT_EQ(graph.bell().rings(), rings + 1);
    backend.clearFailure();
}

// Tapping "accept" disables every card's button while the update runs; the focus then passes
// from card to card, which must not carry the view away from the card tapped.
TEST_F(OrderDisplayTest, AcceptingACardKeepsTheViewInPlace)
{
    std::vector<qint64> ids;
    // Twelve pending orders created 30 down to 19 minutes ago, so the last id is the newest and
    // its card is drawn first.
    for (int i = 0; i < 12; ++i)
        ids.push_back(addOrder(restaurant,
            Json {{"status", "P"}, {"created_at", minutesAgo(30 - i)},
                {"items", Json::array({displayLine(100 + i, "Rice", 1)})}}));
    open(restaurant, "homeTile_kitchen_display", Routes::kitchenDisplay, std::chrono::hours(1));
    ASSERT_TRUE(shows(ids.front()));
    auto* area = find<QScrollArea>("ordersArea");
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 0; })) << "the cards overflow";
    // Pins the view at the top, where the tapped card sits.
    bar->setValue(0);

    // The newest order is drawn first, at the top.
    const qint64 tapped = ids.back();
    auto* accept = in<QPushButton>(tapped, QStringLiteral("acceptButton"));
    ASSERT_TRUE(accept && accept->isVisible());
    QTest::mouseClick(accept, Qt::LeftButton);
    // The click disables the card buttons and moves focus between cards; the scroll position must
    // stay put.
    EXPECT_EQ(bar->value(), 0) << "while the update runs";
    ASSERT_TRUE(
        test::waitUntil([&] { return updatesOf(tapped).size() == 1 && !store().loading(); }));
    ASSERT_TRUE(
        test::waitUntil([&] { return in(tapped, QStringLiteral("doneButton")) != nullptr; }));
    // Lets queued focus and layout events run before the final check, so a late scroll would be
    // caught.
    test::processPending();
    EXPECT_EQ(bar->value(), 0);
}
