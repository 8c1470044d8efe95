#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/entities/table_model.h"
#include "domain/usecases/table_use_cases.h"

using TableList = std::vector<std::shared_ptr<TableModel>>;

// What the table store runs, by name.
struct TableUseCases {
    GetTablesUseCase& getTables;
    GetTablesLocalUseCase& getTablesLocal;
    InsertTableUseCase& insert;
    UpdateTableUseCase& update;
    DeleteTableUseCase& remove;
};

// The restaurant's tables as the table screens show them (the local copy first, then the back
// end's list), the tables the sale's table picker offers (a list of their own, asked for sale)
// and the table the form creates or edits.
class TableStore : public QObject {
    Q_OBJECT
public:
    TableStore(
        TableUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);

    // None until the first load and after the list closes.
    const std::optional<TablesResponse>& tablesResponse() const { return m_tablesResponse; }
    // For an existing table, the very object of the list's row.
    const std::shared_ptr<TableModel>& table() const { return m_table; }
    // "create" or "update": what the form's save does.
    const std::optional<QString>& tableActionType() const { return m_tableActionType; }
    // True while the back end's list is being fetched (not during the local read before it).
    bool loading() const { return m_fetching.loading(); }
    ErrorStore& errorStore() { return *m_errorStore; }

    void setTablesResponse(std::optional<TablesResponse> response);
    void setTable(std::shared_ptr<TableModel> table);
    void setTableActionType(std::optional<QString> actionType);

    // Unless save is true, shows the local copy first; then shows the back end's list, which
    // replaces the local copy (save true) or is merged into it. A failure of the back end goes
    // into the error store and leaves what is shown; the outcome says failed.
    QCoro::Task<ActionOutcome<TablesResponse>> getTables(std::optional<bool> save = std::nullopt);

    // Each acts on table() (a new empty one when none is set) and, once the back end has
    // answered, reloads the list without waiting. A failure's text goes into the error store.
    QCoro::Task<ActionOutcome<TableModel>> insert();
    QCoro::Task<ActionOutcome<TableModel>> update();
    // The back end's success flag; the list is reloaded whatever it says.
    QCoro::Task<ActionOutcome<bool>> remove();

    // The sale's table picker: the tables for sale, empty until loaded.
    const TableList& saleTables() const { return m_saleTables; }
    // Empties the picker's tables, then shows the back end's tables for sale, or the local ones
    // when it fails (without a word); ends with what is shown.
    QCoro::Task<TableList> getSaleTables();

    QString toString() const;

signals:
    void tablesResponseChanged();
    void saleTablesChanged();
    void tableChanged();
    void tableActionTypeChanged();
    void loadingChanged();

private:
    TableModel target() const;
    void reload();
    void setSaleTables(TableList tables);

    TableUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_reading;
    StoreAction m_fetching;
    StoreAction m_saving;
    std::optional<TablesResponse> m_tablesResponse;
    std::shared_ptr<TableModel> m_table;
    std::optional<QString> m_tableActionType;

    // Quiet: the local tables stand in for the back end's.
    StoreAction m_askingSale {m_errorStore.get()};
    StoreAction m_readingSale {m_errorStore.get()};
    TableList m_saleTables;
};
