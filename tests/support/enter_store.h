#pragma once

// How a screen test enters a store: one step in place of building the store, keeping it and
// selecting it by hand. Needs the program's graph built (the store store registered); signing
// in, where the test needs it, comes before.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <QStringList>

#include "core/di/service_locator.h"
#include "domain/entities/currency.h"
#include "presentation/context/current_context.h"
#include "presentation/store/store/store_store.h"
#include "support/await.h"
#include "support/stores.h"

namespace test {

// What a test may set on the store it enters besides its type and the user's permissions.
struct StoreEntry {
    std::optional<qint64> id {}; // the back end's store, where the test talks to it
    QString name {};
    std::function<void(StoreModel&)> adjust {}; // further fields (currencies, taxes, printing)
};

// Counts in dollars, the symbol before the amount (for StoreEntry::adjust).
inline void inDollars(StoreModel& store)
{
    store.primaryCurrency = std::make_shared<Currency>(
        Currency::fromJson(Json {{"symbol", "$"}, {"position", "before"}}));
}

// Makes a store of this type, where the user holds exactly these permissions, the current one
// as choosing it on the store list does: kept on the terminal, so a screen or a program
// started afterwards opens in it, and selected with its currencies. Returns the store.
inline std::shared_ptr<StoreModel> enterStore(
    const char* type, const QStringList& permissions = allPermissions(), StoreEntry entry = {})
{
    auto store = std::make_shared<StoreModel>(storeOf(type, permissions));
    store->id = entry.id;
    if (!entry.name.isEmpty())
        store->name = entry.name;
    if (entry.adjust)
        entry.adjust(*store);
    EXPECT_TRUE(await(locator.get<StoreStore>().saveLocalStore(store))) << "the store was not kept";
    return store;
}

// Leaves the user only these permissions in the current store, keeping its id, as a change of
// role on the back end would; for a test that opens a screen again with fewer rights.
inline void keepOnlyPermissions(const char* type, const QStringList& permissions)
{
    const std::optional<qint64> id = locator.get<CurrentContext>().store()->id;
    *locator.get<CurrentContext>().store() = storeOf(type, permissions);
    locator.get<CurrentContext>().store()->id = id;
}

} // namespace test
