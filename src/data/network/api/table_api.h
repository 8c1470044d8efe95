#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/table_model.h"
#include "domain/params/list_params.h"

class TableApi {
public:
    explicit TableApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<TablesResponse> getTables(GetTablesParams params);
    // One page of the list; the first is asked as getTables(params) asks it.
    QCoro::Task<TablesResponse> getTables(GetTablesParams params, qint64 page);
    QCoro::Task<TableModel> insert(TableModel table);
    QCoro::Task<TableModel> update(TableModel table);
    QCoro::Task<bool> remove(TableModel table);

private:
    ApiClient& m_client;
};
