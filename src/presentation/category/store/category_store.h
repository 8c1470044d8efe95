#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/usecases/category_use_cases.h"

// What the category store runs, by name.
struct CategoryUseCases {
    GetCategoriesUseCase& getCategories;
    GetCategoriesLocalUseCase& getCategoriesLocal;
    InsertCategoryUseCase& insert;
    UpdateCategoryUseCase& update;
    DeleteCategoryUseCase& remove;
};

// The product categories of the current store: the local copy first, then the back end's
// list; the sale screen's chips (a list of their own, which the category list's closing does
// not empty); the category the form creates or edits. One instance serves every screen.
class CategoryStore : public QObject {
    Q_OBJECT
public:
    CategoryStore(CategoryUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    const std::optional<CategoriesResponse>& categoriesResponse() const
    {
        return m_categoriesResponse;
    }
    const std::shared_ptr<Category>& category() const { return m_category; }
    // "create" or "update": what the form's save does.
    const std::optional<QString>& categoryActionType() const { return m_categoryActionType; }
    // True while a request of getCategories runs.
    bool loading() const { return m_fetching.loading(); }
    ErrorStore& errorStore() { return *m_errorStore; }

    void setCategoriesResponse(std::optional<CategoriesResponse> response);
    void setCategory(std::shared_ptr<Category> category);
    void setCategoryActionType(std::optional<QString> actionType);

    // Unless save is exactly true, shows the local copy first; then shows the back end's list,
    // which replaces the local copy (save true) or is merged into it. A failure leaves what is
    // shown, goes into the error store and reaches the caller.
    QCoro::Task<CategoriesResponse> getCategories(std::optional<bool> save = std::nullopt);

    // Each acts on category() (a new empty one when none is set) and, once the back end has
    // answered, reloads the list without waiting. A failure's text goes into the error store
    // and the outcome says failed.
    QCoro::Task<ActionOutcome<Category>> insert();
    QCoro::Task<ActionOutcome<Category>> update();
    // The back end's success flag; the list is reloaded whatever it says.
    QCoro::Task<ActionOutcome<bool>> remove();

    // The sale screen's chips: absent until their first load.
    const std::optional<CategoriesResponse>& saleCategories() const { return m_saleCategories; }
    // Shows the local copy, then the back end's list, which replaces it; a failure of the back
    // end leaves the local copy without a word.
    QCoro::Task<void> getSaleCategories();

    QString toString() const;

signals:
    void categoriesResponseChanged();
    void saleCategoriesChanged();
    void categoryChanged();
    void categoryActionTypeChanged();
    void loadingChanged();

private:
    Category target() const;
    void reload();

    CategoryUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    // Loading while any request to the back end runs; every answer is shown in turn.
    StoreAction m_fetching {m_errorStore.get()};
    StoreAction m_saving {m_errorStore.get()};
    // The local copy shown first; not part of the loading state.
    StoreAction m_reading {m_errorStore.get()};

    std::optional<CategoriesResponse> m_categoriesResponse;
    std::shared_ptr<Category> m_category;
    std::optional<QString> m_categoryActionType;

    StoreAction m_readingSale {m_errorStore.get()};
    // Quiet: the sale screen needs no word about the back end's list.
    StoreAction m_refreshingSale {m_errorStore.get()};
    std::optional<CategoriesResponse> m_saleCategories;
};
