#pragma once

#include "data/local/local_data_source.h"
#include "domain/entities/category.h"

// The "categories" collection, a mirror of the back end's categories found by "id".
// Also: insert, update, remove and deleteAll.
class CategoryDataSource : public RecordDataSource<Category> {
public:
    explicit CategoryDataSource(LocalDatabaseClient& client)
        : RecordDataSource(client, "categories", "id")
    { }

    QCoro::Task<InsertOrUpdateResult> insertOrUpdate(const Category& category)
    {
        return insertOrUpdateJson(category.toJson());
    }

    // Every category in key order as "data"; "data" is absent when there is none.
    QCoro::Task<CategoriesResponse> getCategoriesFromDb();
};
