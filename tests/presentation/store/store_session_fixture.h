/*
 * Sets up two marts of one owner and signs in to the first, expecting only /home on the route
 * stack. The second mart gets 120 products, 250 customers and a category, and the first gets one
 * product. The helpers walk the UI to the store list and find buttons on the switch guard once it
 * shows. They also read the current store, the stored store id and local collection counts, so
 * tests can check what a switch leaves on the terminal.
 */
#pragma once

#include "presentation/context/current_context.h"
#include "presentation/session_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/local_db/local_database_client.h"
#include "data/local/product_data_source.h"
#include "data/preferences/shared_preference_helper.h"
#include "presentation/store/store/store_store.h"

#include "core/widgets/routes.h"
#include "presentation/home/home_screen.h"
#include "presentation/store/store_list_screen.h"
#include "support/store_rows.h"
#include "utils/widgets/notification_banner.h"

// Two marts of one owner; the second one holds a catalogue of its own. The owner signs in and
// works in the first one.
class StoreSwitchTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        corner = storeId;
        riverside
            = backend.addStore(Json {{"name", "Riverside Mart"}, {"store_type", "mart"}}, ownerId);
        // These counts make the switch read several pages; the switch test expects customer pages
        // 1, 2 and 3.
        for (int i = 1; i <= 120; ++i)
            backend.add(riverside, "products",
                Json {{"name", "Product " + std::to_string(i)}, {"price", 1.5}, {"status", 1}});
        for (int i = 1; i <= 250; ++i)
            backend.add(riverside, "customers", Json {{"name", "Customer " + std::to_string(i)}});
        backend.add(riverside, "categories", Json {{"name", "Drinks"}});
        // A lone product in the first mart shows whether a switch cleared or kept the local
        // catalogue.
        backend.add(corner, "products", Json {{"name", "Corner soap"}, {"status", 1}});

        ASSERT_NO_FATAL_FAILURE(signInAndEnter(corner));
        ASSERT_EQ(navigator()->routeStack(), QStringList {QStringLiteral("/home")});
    }

    // Null when the screen shown is of another type, since qobject_cast checks the type.
    template <class Screen> Screen* current() const { return qobject_cast<Screen*>(screen()); }

    bool storesShown()
    {
        return test::waitUntil([&] {
            const auto& stores = locator.get<StoreStore>().storesResponse();
            // Also waits for loading to end, so a refresh still under way is not taken for a
            // finished list.
            return stores && stores->data && stores->data->size() == 2
                && !locator.get<StoreStore>().loading();
        });
    }

    // From the home screen to the store list, as the user goes there.
    StoreListScreen* openStoreList()
    {
        auto* home = current<HomeScreen>();
        EXPECT_NE(home, nullptr);
        // Returns null after the failed expectation, so the caller's ASSERT_NE ends the test.
        if (!home)
            return nullptr;
        click("switchStoreButton");
        auto* list = current<StoreListScreen>();
        EXPECT_NE(list, nullptr);
        EXPECT_TRUE(storesShown());
        // Tests click the first mart's login action right after this returns, so its row must be
        // built.
        EXPECT_TRUE(test::waitUntil([&] { return test::storeAction(list, corner, "login"); }));
        return list;
    }

    // The switch guard's button, once the guard is open.
    QPushButton* guardButton(const char* name) const
    {
        QPushButton* button = nullptr;
        // The wait's result is ignored; if the guard never shows, null comes back and callers
        // assert on it.
        test::waitUntil([&] {
            auto* guard = window->findChild<QDialog*>(QStringLiteral("storeSwitchGuard"));
            button = guard && guard->isVisible()
                ? guard->findChild<QPushButton*>(QString::fromLatin1(name))
                : nullptr;
            return button != nullptr;
        });
        return button;
    }

    qint64 currentStoreId() const
    {
        const auto& store = locator.get<CurrentContext>().store();
        // 0 when there is no current store or it has no id; tests compare against 0 after a failed
        // switch.
        return store ? store->id.value_or(0) : 0;
    }
    static qint64 localCount(const char* collection)
    {
        return test::await(locator.get<LocalDatabaseClient>().collection(collection).count());
    }
    static std::optional<qint64> storedStoreId()
    {
        const auto store = test::await(locator.get<SharedPreferenceHelper>().getStore());
        // nullopt both when no store is stored and when the stored one has no id.
        return store ? store->id : std::nullopt;
    }

    qint64 corner = 0;
    qint64 riverside = 0;
};
