#include "data/network/api/table_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<TablesResponse> TableApi::getTables(GetTablesParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/tables")), params.toQuery());
    co_return apiAnswer::whole<TablesResponse>(r);
}

QCoro::Task<TableModel> TableApi::insert(TableModel table)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/tables")), table.toJson());
    co_return apiAnswer::dataOrEmpty<TableModel>(r);
}

QCoro::Task<TableModel> TableApi::update(TableModel table)
{
    const ApiResponse r
        = co_await m_client.put(m_client.url(Endpoints::updateTable(table.id)), table.toJson());
    co_return apiAnswer::whole<TableModel>(r);
}

QCoro::Task<bool> TableApi::remove(TableModel table)
{
    const ApiResponse r
        = co_await m_client.deleteRequest(m_client.url(Endpoints::updateTable(table.id)));
    co_return apiAnswer::success(r);
}
