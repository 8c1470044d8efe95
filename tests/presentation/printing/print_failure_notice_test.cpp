#include <QPushButton>
#include <QToolButton>

#include "fake_printer/fake_printer_server.h"
#include "presentation/order/sale_till_fixture.h"
#include "presentation/order/widgets/select_table_and_person.h"

namespace {

// The restaurant's kitchen printer is off: a port on loopback that refuses every connection.
class KitchenTicketNoticeTest : public SaleTillTest {
protected:
    void SetUp() override
    {
        SaleTillTest::SetUp();
        AppGraph::Options options;
        options.baseUrl = backend.baseUrl();
        options.tcpPrinters = true;
        graph.build(options);
    }

    test::FakePrinterServer kitchenOff {test::FakePrinterServer::Mode::off};
    const quint16 kitchenPort = kitchenOff.port();
};

// A waiter saves a table's order while the kitchen printer cannot be reached: the success of the
// save is not the last word; a lasting message names the ticket and the printer.
TEST_F(KitchenTicketNoticeTest, ASavedOrderWhoseTicketMissesTheKitchenPrinterSaysSo)
{
    const qint64 store = addOwnStore("Night Kitchen", "restaurant");
    const qint64 kitchen = backend.add(store, "printers",
        Json {{"name", "Kitchen"}, {"address", "127.0.0.1"}, {"port", std::to_string(kitchenPort)},
            {"type", "network"}, {"store_id", store}});
    const qint64 food = backend.add(store, "categories",
        Json {{"name", "Food"}, {"displays_on_pos", true}, {"printer_id", kitchen}});
    const qint64 window4 = backend.add(
        store, "tables", Json {{"name", "Window 4"}, {"status", true}, {"person_count", 2}});
    backend.add(store, "products",
        Json {{"name", "Soup"}, {"price", 3.5}, {"status", 1}, {"type", 1}, {"category_id", food}});
    enter(store);
    openFromHome(Routes::pos);
    ASSERT_TRUE(gridShows(1));
    sale().addToCart(product("Soup"));

    clickShown("saveOrder");
    SelectTableAndPerson* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        picker = window->findChild<SelectTableAndPerson*>();
        return picker && picker->isVisible()
            && picker->findChild<QPushButton*>(QStringLiteral("table_%1").arg(window4));
    }));
    test::clickThrough(picker->findChild<QPushButton*>(QStringLiteral("table_%1").arg(window4)));
    test::clickThrough(picker->confirmButton());

    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", "/api/orders").empty(); }));
    // A refused connection is known once the connection attempt gives up (5 s).
    NotificationBanner* notice = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            notice = NotificationBanner::current(window.get());
            return notice && notice->title() == QStringLiteral("Not printed");
        },
        std::chrono::seconds(30)))
        << bannerText().toStdString();
    const std::string number
        = backend.records(store, "orders").back().value("order_number", std::string());
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(notice->message(),
        QStringLiteral("Kitchen ticket for Window 4 #%1 was not printed: the printer "
                       "127.0.0.1:%2 could not be reached.")
            .arg(QString::fromStdString(number))
            .arg(kitchenPort));
    // It waits for the waiter: no timer takes it away.
    EXPECT_TRUE(notice->findChild<QToolButton*>(QStringLiteral("bannerClose")));
    settle();
    EXPECT_EQ(NotificationBanner::current(window.get()), notice) << "told once";
}

} // namespace
