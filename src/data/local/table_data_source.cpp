/*
 * Reads every table record, leaving "data" unset when the collection is empty.
 */
#include "data/local/table_data_source.h"
#include "domain/entities/table_model.h"

QCoro::Task<TablesResponse> TableDataSource::getTablesFromDb()
{
    TablesResponse response;
    DbFinder all;
    auto tables = co_await read(std::move(all));
    if (!tables.empty())
        response.data = std::move(tables);
    co_return response;
}
