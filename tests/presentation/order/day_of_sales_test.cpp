#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QAbstractAnimation>
#include <QApplication>

#include "presentation/order/pos_fixture.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "support/settle.h"
#include "support/window_input.h"

// The table of hooks QtCore calls as every object is made and destroyed (the one debuggers
// use to follow a program's objects).
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

// Counts the objects alive while it lives: QtCore tells it of each one made and destroyed.
class LiveObjects {
public:
    LiveObjects()
    {
        const std::lock_guard lock(s_mutex);
        s_alive.clear();
        m_added = std::exchange(qtHookData[addObjectHook], reinterpret_cast<quintptr>(&added));
        m_removed
            = std::exchange(qtHookData[removeObjectHook], reinterpret_cast<quintptr>(&removed));
    }
    ~LiveObjects()
    {
        qtHookData[addObjectHook] = m_added;
        qtHookData[removeObjectHook] = m_removed;
    }
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    // Made and not yet destroyed since it began counting.
    static qint64 count()
    {
        const std::lock_guard lock(s_mutex);
        return qint64(s_alive.size());
    }
    // The classes of those, most numerous first.
    static std::string classes()
    {
        const std::lock_guard lock(s_mutex);
        std::map<std::string, int> byClass;
        for (QObject* object : s_alive)
            ++byClass[object->metaObject()->className()];
        std::vector<std::pair<int, std::string>> sorted;
        for (const auto& [name, n] : byClass)
            sorted.emplace_back(n, name);
        std::sort(sorted.rbegin(), sorted.rend());
        std::string text;
        for (const auto& [n, name] : sorted)
            text += name + " " + std::to_string(n) + "; ";
        return text;
    }

private:
    static constexpr int addObjectHook = 3;
    static constexpr int removeObjectHook = 4;
    // Objects are made on other threads too (the network's).
    static void added(QObject* object)
    {
        const std::lock_guard lock(s_mutex);
        s_alive.insert(object);
    }
    static void removed(QObject* object)
    {
        const std::lock_guard lock(s_mutex);
        s_alive.erase(object);
    }

    static inline std::mutex s_mutex;
    static inline std::set<QObject*> s_alive;
    quintptr m_added = 0;
    quintptr m_removed = 0;
};

class DayOfSalesTest : public SaleScreenTest {
protected:
    static bool noAnimationRuns()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (const auto* animation : top->findChildren<QAbstractAnimation*>()) {
                if (animation->state() == QAbstractAnimation::Running)
                    return false;
            }
        }
        return true;
    }

    // A sale as a cashier makes it all day: a scan, Pay, Enter on the payment, the receipt
    // closed with Escape.
    void sell(PosScreen* pos)
    {
        // The window system gives the keyboard back to the sale screen once the receipt has
        // gone; offscreen, the test does.
        pos->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pos));
        test::scanThrough(QStringLiteral("8850555"));
        ASSERT_TRUE(test::waitUntil([&] { return !sale().items().empty(); }));
        test::clickThrough(child<QPushButton>(pos, "payOrder"));
        ASSERT_TRUE(dialogOf<PaymentDialog>(pos));
        test::keyThrough(Qt::Key_Return);
        ASSERT_TRUE(dialogOf<ReceiptDialog>(pos));
        test::keyThrough(Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<ReceiptDialog*>(); }));
        backend.clearRequests();
    }
};

// Hundreds of sales leave nothing behind: the objects and widgets alive after the first sales
// are as many after a few hundred more, whatever the banners, dialogs and connections of each.
TEST_F(DayOfSalesTest, SalesLeaveNoObjectsBehind)
{
    addProduct(Json {
        {"name", "Mineral Water"}, {"uuid", "mineral"}, {"barcode", "8850555"}, {"price", 0.75}});
    useStore("mart");
    auto pos = openPos();
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(sell(pos.get()));
    ASSERT_TRUE(test::settle(backend));
    const LiveObjects live;
    const qsizetype widgets = QApplication::allWidgets().size();

    // What one sale leaves until the next (its banner, the connection) is there after 100
    // sales as after 200: nothing grows with them.
    const auto sell100 = [&] {
        for (int i = 0; i < 100; ++i)
            ASSERT_NO_FATAL_FAILURE(sell(pos.get())) << "sale " << i;
        ASSERT_TRUE(test::settle(backend));
        // The last sale's banner may still be sliding in: count once it stands.
        ASSERT_TRUE(test::waitUntil(noAnimationRuns));
        test::processPending();
    };
    ASSERT_NO_FATAL_FAILURE(sell100());
    const qint64 after100 = LiveObjects::count();
    const std::string classes100 = LiveObjects::classes();
    ASSERT_NO_FATAL_FAILURE(sell100());

    EXPECT_EQ(backend.records(storeId, "orders").size(), 210u);
    EXPECT_LE(LiveObjects::count(), after100)
        << "after 100 sales: " << classes100 << "\nafter 200: " << LiveObjects::classes();
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

} // namespace
