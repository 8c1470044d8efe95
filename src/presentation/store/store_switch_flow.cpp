#include "presentation/store/store_switch_flow.h"

#include <QDebug>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "domain/repositories/device_settings.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_helpers.h"
#include "utils/widgets/common_widget.h"

namespace {

std::optional<qint64> idOf(const std::shared_ptr<StoreModel>& store)
{
    return store ? store->id : std::nullopt;
}

// How many records a download left on this terminal.
template <class Response> qint64 heldAfter(const Response& response)
{
    return response.localCount.value_or(0);
}

// Why the switch stopped after a push: the records the back end refused, what is still left,
// or the failure's own text.
QString unsentRecordsText(const SendTempResult& pushed)
{
    if (const RefusedRecords* refused = std::get_if<RefusedRecords>(&pushed))
        return translate("unsent_records_refused_switch",
            {{QStringLiteral("count"), QString::number(refused->count)}});
    if (const QString* failure = std::get_if<QString>(&pushed))
        return *failure;
    return translate("unsent_records_left");
}

// Empties the local copy after a switch that stopped; a failure to do so is only logged (the
// store is not current, and the next switch clears it).
QCoro::Task<void> clearQuietly(StoreStore& storeStore)
{
    try {
        co_await storeStore.clearLocalData();
    } catch (const std::exception& error) {
        qWarning().noquote() << "store switch: could not clear the downloaded records:"
                             << error.what();
    }
}

// Selects the store, downloads its catalogue and checks the user in.
QCoro::Task<StoreSwitchResult> enterStore(StoreStore& storeStore, UserStore& userStore,
    CategoryStore& categoryStore, std::shared_ptr<StoreModel> store, StoreSwitchFlow::Tell tell)
{
    const bool saved = co_await storeStore.saveLocalStore(store);
    if (!saved)
        co_return StoreSwitchResult::failed;
    // The previous store's staff must not be offered on the new store's check-in screen.
    userStore.clearStoreUsers();

    try {
        co_await categoryStore.getCategories(true);
    } catch (...) {
        // Kept in the category store's error state, which the screen watches.
        co_return StoreSwitchResult::failed;
    }
    // A failed download is in the store's error state, which the screen watches.
    const ActionOutcome<ProductsResponse> products = co_await storeStore.syncProducts();
    if (!products.ok())
        co_return StoreSwitchResult::failed;
    const ActionOutcome<CustomersResponse> customers = co_await storeStore.syncCustomers();
    if (!customers.ok())
        co_return StoreSwitchResult::failed;

    const QString items = translate("download_counts",
        {{QStringLiteral("products"), translateCount("count_products", heldAfter(*products.value))},
            {QStringLiteral("customers"),
                translateCount("count_customers", heldAfter(*customers.value))}});
    tell(translate("items_have_downloaded", {{QStringLiteral("items"), items}}), Telling::success);

    const ActionOutcome<bool> checkedIn = co_await userStore.checkIn();
    if (!checkedIn.ok() || !*checkedIn.value) {
        tell(translate("check_in_failed"), Telling::failure);
        co_return StoreSwitchResult::failed;
    }
    co_return StoreSwitchResult::switched;
}

} // namespace

QCoro::Task<StoreSwitchResult> StoreSwitchFlow::run(
    std::shared_ptr<StoreModel> store, AskToPush askToPush, Tell tell) const
{
    if (!tell)
        tell = [](const QString&, Telling) {};
    // Copied into the frame: the flow object may be a temporary of the caller.
    StoreStore& storeStore = stores;
    UserStore& userStore = users;
    SaleStore& saleStore = sale;
    CategoryStore& categoryStore = categories;
    DeviceSettings& deviceSettings = settings;
    CurrentContext& session = context;

    if (store->id == idOf(session.store())) {
        detach([](StoreStore& target, std::shared_ptr<StoreModel> chosen) -> QCoro::Task<void> {
            co_await target.saveLocalStore(std::move(chosen));
        }(storeStore, store));
        co_return StoreSwitchResult::sameStore;
    }

    UnsentRecords setAside;
    bool refused = false;
    try {
        const bool unsynced = co_await storeStore.hasUnsyncData();
        if (unsynced) {
            const std::optional<bool> answer = co_await askToPush();
            if (!answer)
                co_return StoreSwitchResult::kept;
            if (*answer) {
                const SendTempResult pushed = co_await storeStore.sendTempData();
                // Records the back end refuses would hold the terminal here for good: they are
                // set aside with the rest. Any other failure may pass: the terminal stays.
                refused = std::holds_alternative<RefusedRecords>(pushed);
                if (!isSendTempAccepted(pushed) && !refused) {
                    tell(unsentRecordsText(pushed), Telling::failure);
                    co_return StoreSwitchResult::kept;
                }
            }
            // Nothing unsent is deleted without a copy; no copy, no switch.
            setAside = co_await storeStore.setAsideUnsentRecords();
        }
        deviceSettings.markStoreSwitch(true);
        co_await storeStore.clearLocalData();
    } catch (...) {
        // Nothing has changed yet: the terminal stays on its store.
        deviceSettings.markStoreSwitch(false);
        const Failure failure = Failure::of(std::current_exception());
        SessionExpiry::tell(failure);
        tell(failure.text, Telling::failure);
        co_return StoreSwitchResult::kept;
    }
    const std::shared_ptr<User> user = session.user();
    saleStore.resetForEntry(user ? user->id : std::nullopt, store->id);
    // The store is selected first, so that the downloads go to it; it stays current only when
    // the whole switch has completed. Otherwise a second tap would enter it with a partial
    // catalogue and no check-in.
    const StoreSwitchResult entered
        = co_await enterStore(storeStore, userStore, categoryStore, store, tell);
    if (entered != StoreSwitchResult::switched) {
        co_await storeStore.forgetCurrentStore();
        // Nothing of a store that was not entered stays: what its downloads stored goes.
        co_await clearQuietly(storeStore);
    }
    deviceSettings.markStoreSwitch(false);
    // Last, so that no later banner hides where the copy is.
    if (setAside.total() > 0)
        tell(unsentRecordsSetAsideText(setAside, refused), Telling::setAside);
    co_return entered;
}
