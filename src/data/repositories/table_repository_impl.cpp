#include "data/repositories/table_repository_impl.h"
#include "domain/entities/table_model.h"

QCoro::Task<TablesResponse> TableRepositoryImpl::getTables(GetTablesParams params)
{
    if (params.save != true) {
        auto answer = co_await m_api.getTables(std::move(params));
        co_return co_await m_mirror.apply(std::move(answer), false);
    }
    // The local copy is replaced only by the whole list, every page of it.
    const auto fetchPage = [this, params](qint64 page) { return m_api.getTables(params, page); };
    auto whole = co_await local_mirror::readWholeList<TablesResponse>(fetchPage);
    co_return co_await m_mirror.apply(std::move(whole), true);
}

QCoro::Task<TablesResponse> TableRepositoryImpl::getTablesLocal()
{
    co_return co_await m_dataSource.getTablesFromDb();
}

QCoro::Task<TableModel> TableRepositoryImpl::insert(TableModel table)
{
    TableModel saved = co_await m_api.insert(std::move(table));
    m_mirror.added(saved);
    co_return saved;
}

QCoro::Task<TableModel> TableRepositoryImpl::update(TableModel table)
{
    TableModel saved = co_await m_api.update(std::move(table));
    m_mirror.changed(saved);
    co_return saved;
}

QCoro::Task<bool> TableRepositoryImpl::remove(TableModel table)
{
    TableModel copy = TableModel::fromJson(table.toJson());
    const bool removed = co_await m_api.remove(std::move(copy));
    // Also when the back end answers false: the local copy follows the request, not the answer.
    m_mirror.removed(table);
    co_return removed;
}
