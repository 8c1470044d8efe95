#pragma once

#include "data/local/local_data_source.h"
#include "domain/entities/table_model.h"

// The "tables" collection, a mirror of the back end's tables found by "id".
// Also: insert, update, remove and deleteAll.
class TableDataSource : public RecordDataSource<TableModel> {
public:
    explicit TableDataSource(LocalDatabaseClient& client) : RecordDataSource(client, "tables", "id")
    { }

    QCoro::Task<InsertOrUpdateResult> insertOrUpdate(const TableModel& table)
    {
        return insertOrUpdateJson(table.toJson());
    }

    // Every table in key order as "data"; "data" is absent when there is none. No other member
    // is set.
    QCoro::Task<TablesResponse> getTablesFromDb();
};
