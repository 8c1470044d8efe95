#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/table_model.h"

class QCheckBox;
class QPushButton;
class QToolButton;
class RecordListBody;
class CurrentContext;
class TableStore;
class TextFieldWidget;

// The restaurant's tables: a table on wide windows, a list on narrow ones, the download that
// makes the local copy equal to the back end's, and the form to add (with "create_table") or
// edit one (with "update_table", from the table's button as from a row).
class TableListScreen : public Screen {
    Q_OBJECT
public:
    explicit TableListScreen(QWidget* parent = nullptr);
    // Leaving the list drops its rows: the next visit starts again from the local copy.
    ~TableListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTables();
    void editIfAllowed(int row);
    void addTable();
    bool allowed(const char* permission) const;

    TableStore& m_store;
    CurrentContext& m_context;
    QToolButton* m_sync;
    QToolButton* m_refresh;
    RecordTableModel<TableModel>* m_model;
    RecordTableView* m_list;
    RowActionDelegate* m_edit;
    RecordListBody* m_body;
};

// Creates or edits a table (the table store's record; the action type "update" edits,
// anything else creates): name, person count, note and whether it is in service.
class TableCUScreen : public Screen {
    Q_OBJECT
public:
    explicit TableCUScreen(QWidget* parent = nullptr);

    // Validates, writes the fields into the record, saves, and closes once it is saved.
    QCoro::Task<void> save();
    // Asks first; closes when the back end confirms the delete.
    QCoro::Task<void> handleDeleteTable();

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    // Writes the fields into the store's table (a new one when there is none).
    void writeTable();

    TableStore& m_store;
    CurrentContext& m_context;
    TextFieldWidget* m_name;
    TextFieldWidget* m_personCount;
    TextFieldWidget* m_note;
    QCheckBox* m_active;
    QPushButton* m_delete;
    QPushButton* m_save;
    FormParts::Writes m_writes;
};
