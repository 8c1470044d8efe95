/*
 * Keeps the ingredient list's query, its loaded rows and the record the form works on, and runs
 * the back-end use cases through two StoreAction runners. m_fetching runs list loads, and only the
 * newest load applies its answer; m_saving runs insert, update and remove. A load first merges the
 * given search and page into the stored params, then replaces the rows (page 1 or none) or appends
 * the answer to them (page 2 on). Each successful save ends by loading page 1 again with the kept
 * search, so the rows show the change.
 */
#include "presentation/ingredient/store/ingredient_store.h"

#include "core/async/detach.h"
#include "domain/entities/ingredient.h"

// m_errorStore is declared before both runners, so it already holds the moved-in store when its
// pointer is handed to them; declaring it after them would hand them an unset pointer.
IngredientStore::IngredientStore(
    IngredientUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_fetching(m_errorStore.get(), StoreAction::Runs::newestWins), m_saving(m_errorStore.get())
{
    // Only list loads drive loadingChanged, which matches loading() reading m_fetching alone; a
    // running insert, update or remove emits nothing here.
    connect(&m_fetching, &StoreAction::loadingChanged, this, &IngredientStore::loadingChanged);
}

void IngredientStore::setIngredientsResponse(std::optional<IngredientsResponse> response)
{
    m_ingredientsResponse = std::move(response);
    emit ingredientsResponseChanged();
}

void IngredientStore::setGetIngredientsParams(GetIngredientsParams params)
{
    m_params = std::move(params);
    emit getIngredientsParamsChanged();
}

// Compared by pointer, not by contents: setting the same shared record again emits nothing, while
// a different object with equal fields does emit.
void IngredientStore::setIngredient(std::shared_ptr<Ingredient> ingredient)
{
    if (ingredient == m_ingredient)
        return;
    m_ingredient = std::move(ingredient);
    emit ingredientChanged();
}

void IngredientStore::setIngredientActionType(std::optional<QString> actionType)
{
    if (actionType == m_actionType)
        return;
    m_actionType = std::move(actionType);
    emit ingredientActionTypeChanged();
}

void IngredientStore::getIngredients(std::optional<QString> search, std::optional<qint64> page)
{
    detach(loadIngredients(std::move(search), page));
}

QCoro::Task<ActionOutcome<IngredientsResponse>> IngredientStore::loadIngredients(
    std::optional<QString> search, std::optional<qint64> page)
{
    // An absent search or page keeps the stored one, so a bare call repeats the last query; a
    // given one stays in the params for later loads such as the next page.
    if (search)
        m_params.search = std::move(search);
    if (page)
        m_params.page = page;
    // The use case gets its own copy, so later writes to m_params cannot change a load already on
    // its way.
    GetIngredientsParams query = m_params;
    // No page, or page 1, replaces the rows; page 2 on appends. E.g. after page 1 showed 20 rows,
    // a page-2 answer of 20 rows is shown as 40 rows, with every other field taken from the page-2
    // answer.
    const bool appends = query.page.value_or(1) >= 2;
    QCoro::Task<IngredientsResponse> work = m_useCases.getIngredients.call(std::move(query));
    return m_fetching.run(std::move(work), [this, appends](const IngredientsResponse& answer) {
        IngredientsResponse shown = answer;
        // With no rows loaded yet, a later page's answer is shown on its own, as if it were page
        // 1.
        if (appends && m_ingredientsResponse && m_ingredientsResponse->data) {
            auto rows = *m_ingredientsResponse->data;
            if (answer.data)
                rows.insert(rows.end(), answer.data->begin(), answer.data->end());
            shown.data = std::move(rows);
        }
        setIngredientsResponse(std::move(shown));
    });
}

Ingredient IngredientStore::target() const
{
    // The use cases take a copy; the shared record keeps what the form wrote into it.
    return m_ingredient ? Ingredient(*m_ingredient) : Ingredient {};
}

void IngredientStore::reloadFirstPage()
{
    // A later page reloaded on its own would be appended to rows that already hold the record.
    getIngredients(std::nullopt, 1);
}

QCoro::Task<ActionOutcome<Ingredient>> IngredientStore::insert()
{
    Ingredient sent = target();
    QCoro::Task<Ingredient> work = m_useCases.insert.call(std::move(sent));
    // The reload runs only on success, and the record the back end returns is not kept.
    return m_saving.run(std::move(work), [this](const Ingredient&) { reloadFirstPage(); });
}

QCoro::Task<ActionOutcome<Ingredient>> IngredientStore::update()
{
    Ingredient sent = target();
    QCoro::Task<Ingredient> work = m_useCases.update.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Ingredient&) { reloadFirstPage(); });
}

QCoro::Task<ActionOutcome<bool>> IngredientStore::remove()
{
    Ingredient sent = target();
    QCoro::Task<bool> work = m_useCases.remove.call(std::move(sent));
    return m_saving.run(std::move(work), [this](bool) { reloadFirstPage(); });
}

// filteredIngredients and success are written as fixed text; both pending and loading follow the
// list load only.
QString IngredientStore::toString() const
{
    const auto text = [](const Json& json) { return QString::fromStdString(json.dump()); };
    const QString pending = loading() ? QStringLiteral("pending") : QStringLiteral("done");
    return QStringLiteral("fetchIngredientsFuture: ") + pending
        + QStringLiteral(",\ningredientsResponse: ")
        + (m_ingredientsResponse ? text(m_ingredientsResponse->toJson()) : QStringLiteral("null"))
        + QStringLiteral(",\ngetIngredientsParams: ") + text(m_params.toJson())
        + QStringLiteral(",\nfilteredIngredients: [],\ningredient: ")
        + (m_ingredient ? text(m_ingredient->toJson()) : QStringLiteral("null"))
        + QStringLiteral(",\ningredientActionType: ")
        + m_actionType.value_or(QStringLiteral("null"))
        + QStringLiteral(",\nsuccess: false,\nloading: ")
        + (loading() ? QStringLiteral("true") : QStringLiteral("false"));
}
