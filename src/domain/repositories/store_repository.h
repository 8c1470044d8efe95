#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "domain/entities/store.h"
#include "domain/entities/store_role.h"
#include "domain/params/form_params.h"

// The records made on this terminal that the back end does not have yet, by kind; `file` is
// where they were set aside, when they were.
struct UnsentRecords {
    qint64 orders = 0;
    qint64 products = 0;
    qint64 customers = 0;
    QString file;

    qint64 total() const { return orders + products + customers; }
};

// The stores of the signed-in account, the store selected on this terminal, and the local
// records that a logout or a store switch must deal with.
class StoreRepository {
public:
    virtual ~StoreRepository() = default;

    // The back end's list of stores; with save exactly true it also replaces the local list.
    // Without a connection the local list answers instead ("data" absent when it is empty).
    virtual QCoro::Task<StoresResponse> getStores(std::optional<bool> save) = 0;
    // One store; on success it also becomes the selected store of every later request.
    virtual QCoro::Task<StoreModel> getStore(qint64 id) = 0;
    // The selected store; absent when none was chosen.
    virtual QCoro::Task<std::optional<StoreModel>> getLocalStore() = 0;
    // Selects the store; false, and nothing written, for an absent store.
    virtual QCoro::Task<bool> saveLocalStore(std::optional<StoreModel> store) = 0;
    // Leaves no store selected.
    virtual QCoro::Task<bool> forgetLocalStore() = 0;
    virtual QCoro::Task<StoreModel> insert(StoreModel store) = 0;
    virtual QCoro::Task<StoreModel> update(StoreModel store) = 0;
    virtual QCoro::Task<bool> updateSetting(UpdateStoreSettingFormData setting) = 0;
    virtual QCoro::Task<bool> remove(StoreModel store) = 0;
    virtual QCoro::Task<StoreRolesResponse> getStoreRoles() = 0;
    // Whether customers, products or orders made on this terminal still wait for the back end.
    virtual QCoro::Task<bool> hasUnsyncData() = 0;
    // Empties the local products, customers, orders and categories.
    virtual QCoro::Task<bool> clearLocalData() = 0;
    // How many records of each kind wait for the back end.
    virtual QCoro::Task<UnsentRecords> countUnsentRecords() = 0;
    // Copies every record that waits for the back end, as stored, into a new file
    // "unsent-<time>.json" in the documents folder, readable by its owner only, before they are
    // deleted; no file when none waits. Throws when the copy cannot be written.
    virtual QCoro::Task<UnsentRecords> setAsideUnsentRecords() = 0;
};
