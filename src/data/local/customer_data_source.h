#pragma once

#include "data/local/synced_record_data_source.h"
#include "domain/entities/customer.h"

// The "customers" collection. Also: insertOrUpdate, insert, update, remove, getAllSortedByFilter,
// filterWithPaginate and deleteAll.
class CustomerDataSource : public SyncedRecordDataSource<Customer, CustomersResponse> {
public:
    explicit CustomerDataSource(LocalDatabaseClient& client)
        : SyncedRecordDataSource(client, "customers")
    { }

    // The customers made or changed on the terminal and not yet sent.
    QCoro::Task<std::vector<std::shared_ptr<Customer>>> getTempCustomersFromDb()
    {
        return getUnsynced();
    }
};
