#pragma once

#include "data/local/local_data_source.h"
#include "domain/entities/store.h"

// The "stores" collection: the stores of the signed-in account, kept for offline start.
// Also: deleteAll.
class StoreDataSource : public LocalDataSource {
public:
    explicit StoreDataSource(LocalDatabaseClient& client) : LocalDataSource(client, "stores") { }

    // Every stored store in key order as "data"; "data" is absent when there is none.
    QCoro::Task<StoresResponse> getStoresFromDb();
    // Adds the store with "created_at" and "updated_at" set to now ("dd/MM/yyyy HH:mm:ss"),
    // in place of the back end's values. Gives the new key.
    QCoro::Task<qint64> insert(const StoreModel& store);
};
