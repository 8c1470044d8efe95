#pragma once

#include "data/local/synced_record_data_source.h"
#include "domain/entities/product.h"

// The "products" collection. Also: insertOrUpdate, insert, update, remove, getAllSortedByFilter
// and deleteAll.
class ProductDataSource : public SyncedRecordDataSource<Product, ProductsResponse> {
public:
    explicit ProductDataSource(LocalDatabaseClient& client)
        : SyncedRecordDataSource(client, "products")
    { }

    // The products made or changed on the terminal and not yet sent.
    QCoro::Task<std::vector<std::shared_ptr<Product>>> getTempProductsFromDb()
    {
        return getUnsynced();
    }

    QCoro::Task<ProductsResponse> filterWithPaginate(std::vector<DbFilter> filters, qint64 page)
    {
        qDebug().noquote() << "Loading from database";
        return SyncedRecordDataSource::filterWithPaginate(std::move(filters), page);
    }
};
