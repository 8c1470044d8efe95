#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "domain/usecases/category_use_cases.h"

// The product categories of the current store: the local copy first, then the back end's
// list; the category the form creates or edits. One instance serves every screen.
class CategoryStore : public QObject {
    Q_OBJECT
public:
    CategoryStore(GetCategoriesUseCase& getCategories,
        GetCategoriesLocalUseCase& getCategoriesLocal, InsertCategoryUseCase& insertCategory,
        UpdateCategoryUseCase& updateCategory, DeleteCategoryUseCase& deleteCategory,
        std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);

    const std::optional<CategoriesResponse>& categoriesResponse() const
    {
        return m_categoriesResponse;
    }
    const std::shared_ptr<Category>& category() const { return m_category; }
    // "create" or "update": what the form's save does.
    const std::optional<QString>& categoryActionType() const { return m_categoryActionType; }
    // True while the latest request of getCategories runs.
    bool loading() const { return m_loading; }
    ErrorStore& errorStore() { return *m_errorStore; }

    void setCategoriesResponse(std::optional<CategoriesResponse> response);
    void setCategory(std::shared_ptr<Category> category);
    void setCategoryActionType(std::optional<QString> actionType);

    // Unless save is exactly true, shows the local copy first; then shows the back end's list,
    // which replaces the local copy (save true) or is merged into it. A failure leaves what is
    // shown, goes into the error store and reaches the caller.
    QCoro::Task<CategoriesResponse> getCategories(std::optional<bool> save = std::nullopt);

    // Each acts on category() (a new empty one when none is set) and reloads the list without
    // waiting. Insert and update failures show an error banner, delete failures go into the
    // error store; every failure also reaches the caller.
    QCoro::Task<Category> insert();
    QCoro::Task<Category> update();
    // The back end's success flag; the list is reloaded whatever it says.
    QCoro::Task<bool> remove();

    QString toString() const;

signals:
    void categoriesResponseChanged();
    void categoryChanged();
    void categoryActionTypeChanged();
    void loadingChanged();

private:
    template <class UseCase> QCoro::Task<Category> save(UseCase& useCase);
    Category target() const;
    void reload();
    void setLoading(bool loading);

    GetCategoriesUseCase& m_getCategories;
    GetCategoriesLocalUseCase& m_getCategoriesLocal;
    InsertCategoryUseCase& m_insertCategory;
    UpdateCategoryUseCase& m_updateCategory;
    DeleteCategoryUseCase& m_deleteCategory;
    std::unique_ptr<ErrorStore> m_errorStore;

    std::optional<CategoriesResponse> m_categoriesResponse;
    std::shared_ptr<Category> m_category;
    std::optional<QString> m_categoryActionType;
    bool m_loading = false;
    // Counts the requests started, so that only the latest one ends the loading state.
    quint64 m_fetchSerial = 0;
};
