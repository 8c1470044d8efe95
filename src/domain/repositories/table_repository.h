#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/table_model.h"
#include "domain/params/list_params.h"

// Tables on the back end, mirrored locally for the sale screen.
class TableRepository {
public:
    virtual ~TableRepository() = default;

    // With params.save exactly true the answer replaces the local copy; otherwise it is merged.
    virtual QCoro::Task<TablesResponse> getTables(GetTablesParams params) = 0;
    // "data" absent when nothing is stored.
    virtual QCoro::Task<TablesResponse> getTablesLocal() = 0;
    virtual QCoro::Task<TableModel> insert(TableModel table) = 0;
    virtual QCoro::Task<TableModel> update(TableModel table) = 0;
    virtual QCoro::Task<bool> remove(TableModel table) = 0;
};
