#include "presentation/category/store/category_store.h"

#include <QPointer>

#include "core/async/detach.h"
#include "utils/api_error_util.h"
#include "utils/widgets/common_widget.h"

CategoryStore::CategoryStore(GetCategoriesUseCase& getCategories,
    GetCategoriesLocalUseCase& getCategoriesLocal, InsertCategoryUseCase& insertCategory,
    UpdateCategoryUseCase& updateCategory, DeleteCategoryUseCase& deleteCategory,
    std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_getCategories(getCategories), m_getCategoriesLocal(getCategoriesLocal),
      m_insertCategory(insertCategory), m_updateCategory(updateCategory),
      m_deleteCategory(deleteCategory), m_errorStore(std::move(errorStore))
{ }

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
    if (save != true)
        setCategoriesResponse(co_await m_getCategoriesLocal.call());

    const quint64 serial = ++m_fetchSerial;
    setLoading(true);
    try {
        CategoriesResponse response = co_await m_getCategories.call(save);
        if (serial == m_fetchSerial)
            setLoading(false);
        setCategoriesResponse(response);
        co_return response;
    } catch (...) {
        if (serial == m_fetchSerial)
            setLoading(false);
        m_errorStore->setErrorMessage(ApiErrorUtil::handleError(std::current_exception()));
        throw;
    }
}

Category CategoryStore::target() const
{
    // The use cases take a copy; the shared record keeps what the form wrote into it.
    return m_category ? Category::fromJson(m_category->toJson()) : Category {};
}

void CategoryStore::reload()
{
    detach([](QPointer<CategoryStore> self) -> QCoro::Task<void> {
        if (self)
            co_await self->getCategories();
    }(this));
}

template <class UseCase> QCoro::Task<Category> CategoryStore::save(UseCase& useCase)
{
    try {
        Category sent = target();
        Category saved = co_await useCase.call(std::move(sent));
        reload();
        co_return saved;
    } catch (...) {
        CommonWidget::toast(ApiErrorUtil::handleError(std::current_exception()));
        throw;
    }
}

QCoro::Task<Category> CategoryStore::insert()
{
    return save(m_insertCategory);
}

QCoro::Task<Category> CategoryStore::update()
{
    return save(m_updateCategory);
}

QCoro::Task<bool> CategoryStore::remove()
{
    try {
        Category sent = target();
        const bool removed = co_await m_deleteCategory.call(std::move(sent));
        reload();
        co_return removed;
    } catch (...) {
        m_errorStore->setErrorMessage(ApiErrorUtil::handleError(std::current_exception()));
        throw;
    }
}

void CategoryStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QString CategoryStore::toString() const
{
    const auto text = [](const auto& json) { return QString::fromStdString(json.dump()); };
    const auto optionalText = [](const std::optional<QString>& value) {
        return value ? *value : QStringLiteral("null");
    };
    return QStringLiteral("fetchCategorysFuture: ")
        + (m_loading ? QStringLiteral("pending") : QStringLiteral("done"))
        + QStringLiteral(",\ncategoriesResponse: ")
        + (m_categoriesResponse ? text(m_categoriesResponse->toJson()) : QStringLiteral("null"))
        + QStringLiteral(",\nfilteredCategorys: [],\ncategory: ")
        + (m_category ? text(m_category->toJson()) : QStringLiteral("null"))
        + QStringLiteral(",\ncategoryActionType: ") + optionalText(m_categoryActionType)
        + QStringLiteral(",\nsuccess: false,\nloading: ")
        + (m_loading ? QStringLiteral("true") : QStringLiteral("false"));
}
