#pragma once

#include <memory>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/ingredient.h"

class BusyIndicator;
class IngredientStore;
class PagedListBody;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class CurrentContext;

using IngredientModel = RecordTableModel<Ingredient>;

// The search over the store's ingredients, shown over the ingredient list: every change of the
// query loads page 1 of the list with that search, and the rows follow the store's answer, so
// they are never older than the latest search or edit.
class IngredientSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit IngredientSearchPage(IngredientStore& store, QWidget* parent = nullptr);

    QLineEdit* queryField() const { return m_query; }
    void focusQuery();
    void retranslate();

signals:
    void ingredientChosen(std::shared_ptr<Ingredient> ingredient);
    void closed();

private:
    void search(const QString& query);
    void showResults();

    IngredientStore& m_store;
    QToolButton* m_back;
    QLineEdit* m_query;
    QToolButton* m_clear;
    QStackedWidget* m_pages;
    BusyIndicator* m_busy;
    IngredientModel* m_model;
    RecordTableView* m_results;
};

// The store's ingredients: a table on wide windows and a list on narrow ones, pages loaded as
// the list is scrolled, the search, and the form to add or edit one (editing needs
// "update_ingredient" on every layout).
class IngredientListScreen : public Screen {
    Q_OBJECT
public:
    explicit IngredientListScreen(QWidget* parent = nullptr);
    // Leaving the list drops its rows and its query: the next visit starts on page 1 unfiltered.
    ~IngredientListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showIngredients();
    void openForm(std::shared_ptr<Ingredient> ingredient, const QString& actionType);
    void editIfAllowed(const std::shared_ptr<Ingredient>& ingredient);
    void loadNextPage();
    int rowNumberOf(const Ingredient& ingredient) const;
    void openSearch();
    void closeSearch();

    IngredientStore& m_store;
    CurrentContext& m_context;
    QToolButton* m_searchButton;
    QToolButton* m_refresh;
    IngredientModel* m_model;
    RecordTableView* m_list;
    PagedListBody* m_body;
    QStackedWidget* m_pages;
    IngredientSearchPage* m_searchPage;
};
