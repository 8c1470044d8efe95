#pragma once

#include <memory>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/category.h"

class CategoryStore;
class QToolButton;
class RecordListBody;
class CurrentContext;

// The store's categories: a table on wide windows, a list on narrow ones, the download that
// makes the local copy equal to the back end's, and the form to add (with "create_category")
// or edit one (with "update_category", from the table's button as from a row).
class CategoryListScreen : public Screen {
    Q_OBJECT
public:
    explicit CategoryListScreen(QWidget* parent = nullptr);
    // Leaving the list drops its rows: the next visit starts again from the local copy.
    ~CategoryListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCategories();
    void editIfAllowed(int row);
    void addCategory();
    bool allowed(const char* permission) const;

    CategoryStore& m_store;
    CurrentContext& m_context;
    QToolButton* m_sync;
    QToolButton* m_refresh;
    RecordTableModel<Category>* m_model;
    RecordTableView* m_list;
    RowActionDelegate* m_edit;
    RecordListBody* m_body;
};
