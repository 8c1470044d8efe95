/*
 * Table calls over ApiClient. Listing can ask for a given page, and insert, update and remove
 * follow the same shape as the other record calls.
 */
#include "data/network/api/table_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"
#include "domain/entities/table_model.h"

QCoro::Task<TablesResponse> TableApi::getTables(GetTablesParams params)
{
    // Asking for page 1 adds no "page" item, so this sends exactly the query built from params.
    co_return co_await getTables(std::move(params), 1);
}

QCoro::Task<TablesResponse> TableApi::getTables(GetTablesParams params, qint64 page)
{
    const QString address = m_client.url(QStringLiteral("/tables"));
    auto query = params.toQuery();
    // Example: page 3 appends page=3. A page of 1, 0 or below appends nothing, so the server's
    // default page is asked.
    if (page > 1)
        query.append(QueryItem {QStringLiteral("page"), QString::number(page)});
    const ApiResponse r = co_await m_client.get(address, query);
    co_return apiAnswer::whole<TablesResponse>(r);
}

QCoro::Task<TableModel> TableApi::insert(TableModel table)
{
    const QString address = m_client.url(QStringLiteral("/tables"));
    ApiBody body = table.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::created(apiAnswer::dataOrEmpty<TableModel>(r));
}

QCoro::Task<TableModel> TableApi::update(TableModel table)
{
    const QString address = m_client.url(Endpoints::updateTable(table.id));
    ApiBody body = table.toJson();
    const ApiResponse r = co_await m_client.put(address, std::move(body));
    co_return apiAnswer::whole<TableModel>(r);
}

QCoro::Task<bool> TableApi::remove(TableModel table)
{
    // The delete goes to the same per-id address as update.
    const QString address = m_client.url(Endpoints::updateTable(table.id));
    const ApiResponse r = co_await m_client.deleteRequest(address);
    co_return apiAnswer::success(r);
}
