#include "data/local/table_data_source.h"

QCoro::Task<TablesResponse> TableDataSource::getTablesFromDb()
{
    TablesResponse response;
    auto tables = co_await read({});
    if (!tables.empty())
        response.data = std::move(tables);
    co_return response;
}
