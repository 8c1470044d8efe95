/*
 * Holds the category screens' shared state (the listed response, the record being edited and its
 * action type) and runs the category use cases through store actions. getCategories shows the
 * local copy first unless asked to save, then fetches from the back end; only that fetch drives
 * loadingChanged. Sale categories go through the local-then-fetch helper with a quiet refresh.
 * Insert, update and remove send a copy of the current record and reload the list after a success.
 */
#include "presentation/category/store/category_store.h"

#include "core/async/detach.h"
#include "core/store/local_first.h"

CategoryStore::CategoryStore(
    CategoryUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore))
{
    connect(&m_fetching, &StoreAction::loadingChanged, this, &CategoryStore::loadingChanged);
    // Every failure of the sale refresh is marked quiet.
    m_refreshingSale.setQuietWhen([](const Failure&) { return true; });
}

void CategoryStore::setCategoriesResponse(std::optional<CategoriesResponse> response)
{
    m_categoriesResponse = std::move(response);
    emit categoriesResponseChanged();
}

void CategoryStore::setCategory(std::shared_ptr<Category> category)
{
    m_category = std::move(category);
    emit categoryChanged();
}

void CategoryStore::setCategoryActionType(std::optional<QString> actionType)
{
    m_categoryActionType = std::move(actionType);
    emit categoryActionTypeChanged();
}

QCoro::Task<CategoriesResponse> CategoryStore::getCategories(std::optional<bool> save)
{
    const auto show
        = [this](const CategoriesResponse& response) { setCategoriesResponse(response); };
    // An unset or false save takes the local step first; only true goes straight to the back end.
    if (save != true) {
        QCoro::Task<CategoriesResponse> local = m_useCases.getCategoriesLocal.call();
        QCoro::Task<ActionOutcome<CategoriesResponse>> reading
            = m_reading.run(std::move(local), show);
        const ActionOutcome<CategoriesResponse> shown = co_await std::move(reading);
        shown.rethrowFailure();
        // If the local read did not succeed, the back-end fetch is skipped and an empty response
        // is returned.
        if (!shown.ok())
            co_return CategoriesResponse {};
    }
    // The flag is up before the request goes out.
    const auto request = [this, save] { return m_useCases.getCategories.call(save); };
    QCoro::Task<ActionOutcome<CategoriesResponse>> running = m_fetching.run(request, show);
    const ActionOutcome<CategoriesResponse> outcome = co_await std::move(running);
    outcome.rethrowFailure();
    // An outcome without a value gives an empty response.
    CategoriesResponse answer = outcome.value.value_or(CategoriesResponse {});
    co_return answer;
}

QCoro::Task<void> CategoryStore::getSaleCategories()
{
    QCoro::Task<CategoriesResponse> local = m_useCases.getCategoriesLocal.call();
    QCoro::Task<void> showing = showLocalThenFetch(
        m_readingSale, std::move(local), m_refreshingSale,
        [this] { return m_useCases.getCategories.call(false); },
        [this](CategoriesResponse& found) {
            m_saleCategories = std::move(found);
            emit saleCategoriesChanged();
        });
    co_await std::move(showing);
}

Category CategoryStore::target() const
{
    // The use cases take a copy; the shared record keeps what the form wrote into it.
    return m_category ? Category::fromJson(m_category->toJson()) : Category {};
}

void CategoryStore::reload()
{
    // A failed reload is already in the error store; nobody else waits for it.
    detach([](QCoro::Task<CategoriesResponse> reloading) -> QCoro::Task<void> {
        try {
            co_await std::move(reloading);
        } catch (...) { }
    }(getCategories()));
}

QCoro::Task<ActionOutcome<Category>> CategoryStore::insert()
{
    Category sent = target();
    QCoro::Task<Category> work = m_useCases.insert.call(std::move(sent));
    // Success starts a list reload, and the caller still gets the outcome to act on.
    return m_saving.run(std::move(work), [this](const Category&) { reload(); });
}

QCoro::Task<ActionOutcome<Category>> CategoryStore::update()
{
    Category sent = target();
    QCoro::Task<Category> work = m_useCases.update.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Category&) { reload(); });
}

QCoro::Task<ActionOutcome<bool>> CategoryStore::remove()
{
    Category sent = target();
    QCoro::Task<bool> work = m_useCases.remove.call(std::move(sent));
    return m_saving.run(std::move(work), [this](bool) { reload(); });
}

QString CategoryStore::toString() const
{
    const auto text = [](const auto& json) { return QString::fromStdString(json.dump()); };
    const auto optionalText = [](const std::optional<QString>& value) {
        return value ? *value : QStringLiteral("null");
    };
    // Gives a text dump of the state: whether the fetch is loading, the response and the record as
    // JSON or "null", and the action type.
    return QStringLiteral("fetchCategorysFuture: ")
        + (loading() ? QStringLiteral("pending") : QStringLiteral("done"))
        + QStringLiteral(",\ncategoriesResponse: ")
        + (m_categoriesResponse ? text(m_categoriesResponse->toJson()) : QStringLiteral("null"))
        + QStringLiteral(",\nfilteredCategorys: [],\ncategory: ")
        + (m_category ? text(m_category->toJson()) : QStringLiteral("null"))
        + QStringLiteral(",\ncategoryActionType: ") + optionalText(m_categoryActionType)
        + QStringLiteral(",\nsuccess: false,\nloading: ")
        + (loading() ? QStringLiteral("true") : QStringLiteral("false"));
}
