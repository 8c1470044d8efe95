/*
 * Declares the table repository: tables are read from and written to the table API, and a
 * LocalMirror keeps the local table store in step so the list can also be read without the API.
 */
#pragma once

#include "data/local/table_data_source.h"
#include "data/network/api/table_api.h"
#include "data/repositories/local_mirror.h"
#include "domain/entities/table_model.h"
#include "domain/repositories/table_repository.h"

class TableRepositoryImpl final : public TableRepository {
public:
    /* The mirror is built over the same data source that getTablesLocal reads, so writes passed
       through the mirror show up in local reads. */
    TableRepositoryImpl(TableDataSource& dataSource, TableApi& api)
        : m_dataSource(dataSource), m_api(api), m_mirror(dataSource)
    { }

    QCoro::Task<TablesResponse> getTables(GetTablesParams params) override;
    QCoro::Task<TablesResponse> getTablesLocal() override;
    QCoro::Task<TableModel> insert(TableModel table) override;
    QCoro::Task<TableModel> update(TableModel table) override;
    QCoro::Task<bool> remove(TableModel table) override;

private:
    TableDataSource& m_dataSource;
    TableApi& m_api;
    /* Declared last, so it is constructed after the two references. */
    LocalMirror<TableModel, TablesResponse, TableDataSource> m_mirror;
};
