#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "presentation/store/store/store_store.h"

class CurrentContext;
class CategoryStore;
class SaleStore;
class DeviceSettings;
class StoreStore;
class UserStore;
struct StoreModel;

// How a store switch ended.
enum class StoreSwitchResult {
    sameStore, // the chosen store is the current one: saved again, nothing cleared
    kept, // declined or failed before anything changed: the terminal stays on its store
    failed, // failed after the previous store's data was cleared
    switched, // the new store's data is down and the user is checked in
};

// The store switch as a flow outside any widget: it runs on the stores alone, goes on when the
// screen that started it is gone, and is tested without a window. The screen gives the one
// question it may ask (push the records still waiting for the back end? none: keep everything)
// and the way to tell the person something (a failure, or what was downloaded), and restarts
// the screen tree on sameStore and switched.
struct StoreSwitchFlow {
    StoreStore& stores;
    UserStore& users;
    SaleStore& sale;
    CategoryStore& categories;
    // Where the switch notes that it is under way, from the clearing of the previous store's
    // data until the new store is entered or forgotten, so a start after a crash can undo it.
    DeviceSettings& settings;
    // Who works where: the store the terminal is in, and who switches.
    CurrentContext& context;

    using AskToPush = std::function<QCoro::Task<std::optional<bool>>()>;
    // A translated text for the person, and how it is shown.
    using Tell = std::function<void(const QString& text, Telling how)>;

    // Leaves nothing of the previous store's products, customers, orders, categories or sale
    // on the terminal, downloads the new store's catalogue and checks the user in. Failures and
    // the download's totals are told on the way.
    QCoro::Task<StoreSwitchResult> run(
        std::shared_ptr<StoreModel> store, AskToPush askToPush, Tell tell = {}) const;
};
