/*
 * Holds the table screens' state in one QObject: the shown list, the record the form edits with
 * its action type, and the sale picker's list, each setter emitting its own change signal. Loads
 * run through separate StoreAction instances that share one error store, so the local read, the
 * back end fetch, the writes and the two sale lookups each keep their own status and quiet rule.
 * Writes send a copy of the current record and then start a fresh list load without awaiting it.
 */
#include "presentation/table/store/table_store.h"

#include <QStringList>

#include "core/async/detach.h"
#include "domain/entities/table_model.h"

TableStore::TableStore(
    TableUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_reading(m_errorStore.get()), m_fetching(m_errorStore.get(), StoreAction::Runs::newestWins),
      m_saving(m_errorStore.get())
{
    // Only m_fetching's loading state is forwarded, so loadingChanged says nothing about the local
    // read or the writes; newestWins is set on the back end fetch alone.
    connect(&m_fetching, &StoreAction::loadingChanged, this, &TableStore::loadingChanged);
    // A local read that fails ends the load without a message of its own.
    m_reading.setQuietWhen([](const Failure&) { return true; });
    // A failed sale lookup is silent too, since getSaleTables reads the local tables instead.
    m_askingSale.setQuietWhen([](const Failure&) { return true; });
}

void TableStore::setTablesResponse(std::optional<TablesResponse> response)
{
    m_tablesResponse = std::move(response);
    emit tablesResponseChanged();
}

void TableStore::setTable(std::shared_ptr<TableModel> table)
{
    // Compared by pointer: passing the same shared record again emits nothing, while an equal copy
    // counts as a change.
    if (table == m_table)
        return;
    m_table = std::move(table);
    emit tableChanged();
}

void TableStore::setTableActionType(std::optional<QString> actionType)
{
    if (actionType == m_tableActionType)
        return;
    m_tableActionType = std::move(actionType);
    emit tableActionTypeChanged();
}

QCoro::Task<ActionOutcome<TablesResponse>> TableStore::getTables(std::optional<bool> save)
{
    const auto show = [this](const TablesResponse& response) { setTablesResponse(response); };
    if (save != true) {
        QCoro::Task<TablesResponse> local = m_useCases.getTablesLocal.call();
        QCoro::Task<ActionOutcome<TablesResponse>> reading = m_reading.run(std::move(local), show);
        const ActionOutcome<TablesResponse> shown = co_await std::move(reading);
        // When the local read does not end ok, the back end is never asked and the local outcome
        // is returned as is.
        if (!shown.ok())
            co_return shown;
    }
    GetTablesParams params;
    params.save = save == true;
    params.forSale = false;
    QCoro::Task<TablesResponse> work = m_useCases.getTables.call(std::move(params));
    QCoro::Task<ActionOutcome<TablesResponse>> running = m_fetching.run(std::move(work), show);
    const ActionOutcome<TablesResponse> outcome = co_await std::move(running);
    co_return outcome;
}

void TableStore::setSaleTables(TableList tables)
{
    m_saleTables = std::move(tables);
    emit saleTablesChanged();
}

QCoro::Task<TableList> TableStore::getSaleTables()
{
    // Emptied first, so the picker shows nothing left over from an earlier lookup while this one
    // runs.
    setSaleTables({});
    GetTablesParams params;
    params.save = false;
    params.forSale = true;
    const auto show
        = [this](TablesResponse& answer) { setSaleTables(answer.data.value_or(TableList {})); };
    QCoro::Task<TablesResponse> work = m_useCases.getTables.call(params);
    QCoro::Task<ActionOutcome<TablesResponse>> asking = m_askingSale.run(std::move(work), show);
    const ActionOutcome<TablesResponse> answer = co_await std::move(asking);
    // Any failure of the back end falls back to the tables kept on this terminal.
    if (answer.status == ActionStatus::failed) {
        QCoro::Task<TablesResponse> local = m_useCases.getTablesLocal.call();
        QCoro::Task<ActionOutcome<TablesResponse>> reading
            = m_readingSale.run(std::move(local), show);
        co_await std::move(reading);
    }
    // An abandoned lookup returns an empty list; a failed one returns whatever the local read
    // left, which stays empty if that read showed nothing.
    if (answer.status == ActionStatus::abandoned)
        co_return TableList {};
    TableList tables = m_saleTables;
    co_return tables;
}

TableModel TableStore::target() const
{
    // The use cases take a copy; the shared record keeps what the form wrote into it.
    return m_table ? *m_table : TableModel {};
}

void TableStore::reload()
{
    // Starts the same local-then-fetch load as a plain getTables() and drops its outcome; nobody
    // waits for it.
    detach(getTables());
}

QCoro::Task<ActionOutcome<TableModel>> TableStore::insert()
{
    TableModel sent = target();
    QCoro::Task<TableModel> work = m_useCases.insert.call(std::move(sent));
    // The task returned is m_saving's own; reload is the callback handed to run, and the copy from
    // target() is what goes out.
    return m_saving.run(std::move(work), [this](const TableModel&) { reload(); });
}

QCoro::Task<ActionOutcome<TableModel>> TableStore::update()
{
    TableModel sent = target();
    QCoro::Task<TableModel> work = m_useCases.update.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const TableModel&) { reload(); });
}

QCoro::Task<ActionOutcome<bool>> TableStore::remove()
{
    TableModel sent = target();
    QCoro::Task<bool> work = m_useCases.remove.call(std::move(sent));
    return m_saving.run(std::move(work), [this](bool) { reload(); });
}

QString TableStore::toString() const
{
    // Both the first and the last line of this debug text come from the fetch's loading state.
    const auto describe = [](const auto& value) {
        return value ? QString::fromStdString(value->toJson().dump()) : QStringLiteral("null");
    };
    const QStringList lines {
        QStringLiteral("fetchTablesFuture: ")
            + (loading() ? QStringLiteral("pending") : QStringLiteral("done")),
        QStringLiteral("tablesResponse: ") + describe(m_tablesResponse),
        QStringLiteral("table: ") + describe(m_table),
        QStringLiteral("tableActionType: ") + m_tableActionType.value_or(QStringLiteral("null")),
        QStringLiteral("loading: ")
            + (loading() ? QStringLiteral("true") : QStringLiteral("false")),
    };
    return lines.join(u'\n');
}
