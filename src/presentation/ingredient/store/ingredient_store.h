#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/entities/ingredient.h"
#include "domain/usecases/ingredient_use_cases.h"

// What the ingredient store runs, by name.
struct IngredientUseCases {
    GetIngredientsUseCase& getIngredients;
    InsertIngredientUseCase& insert;
    UpdateIngredientUseCase& update;
    DeleteIngredientUseCase& remove;
};

// The store's ingredients (always from the back end: there is no local copy), the query of the
// ingredient list and its search, and the ingredient the form creates or edits.
class IngredientStore : public QObject {
    Q_OBJECT
public:
    IngredientStore(IngredientUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    // The loaded pages; none until the first answer and after the list closes.
    const std::optional<IngredientsResponse>& ingredientsResponse() const
    {
        return m_ingredientsResponse;
    }
    const GetIngredientsParams& getIngredientsParams() const { return m_params; }
    const std::shared_ptr<Ingredient>& ingredient() const { return m_ingredient; }
    // "create" or "update": what the form's save does.
    const std::optional<QString>& ingredientActionType() const { return m_actionType; }
    // True while the latest load runs.
    bool loading() const { return m_fetching.loading(); }
    ErrorStore& errorStore() { return *m_errorStore; }

    void setIngredientsResponse(std::optional<IngredientsResponse> response);
    void setGetIngredientsParams(GetIngredientsParams params);
    void setIngredient(std::shared_ptr<Ingredient> ingredient);
    void setIngredientActionType(std::optional<QString> actionType);

    // Writes a given search and page into the query and starts loading; returns at once. Page
    // 1 (or none) replaces the rows, a later page is appended to them. Only the answer to the
    // latest load is applied, so a slow answer to an older search never replaces a newer one.
    // A failure's text goes into the error store and the rows stay.
    void getIngredients(
        std::optional<QString> search = std::nullopt, std::optional<qint64> page = std::nullopt);
    // The same load, awaited: ends when its answer has been applied (or has failed).
    QCoro::Task<ActionOutcome<IngredientsResponse>> loadIngredients(
        std::optional<QString> search = std::nullopt, std::optional<qint64> page = std::nullopt);

    // Each acts on ingredient() (a new empty one when none is set). On success the list loads
    // page 1 again with the search kept; a failure's text goes into the error store.
    QCoro::Task<ActionOutcome<Ingredient>> insert();
    QCoro::Task<ActionOutcome<Ingredient>> update();
    // The back end's success flag; the list is reloaded whether it says true or false.
    QCoro::Task<ActionOutcome<bool>> remove();

    QString toString() const;

signals:
    void ingredientsResponseChanged();
    void getIngredientsParamsChanged();
    void ingredientChanged();
    void ingredientActionTypeChanged();
    void loadingChanged();

private:
    Ingredient target() const;
    void reloadFirstPage();

    IngredientUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_fetching;
    StoreAction m_saving;
    std::optional<IngredientsResponse> m_ingredientsResponse;
    GetIngredientsParams m_params;
    std::shared_ptr<Ingredient> m_ingredient;
    std::optional<QString> m_actionType;
};
