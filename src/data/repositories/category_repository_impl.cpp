#include "data/repositories/category_repository_impl.h"

QCoro::Task<CategoriesResponse> CategoryRepositoryImpl::getCategories(std::optional<bool> save)
{
    if (save != true) {
        auto answer = co_await m_api.getCategories();
        co_return co_await m_mirror.apply(std::move(answer), false);
    }
    // The local copy is replaced only by an answer that holds the list.
    const auto fetch = [this](qint64) { return m_api.getCategories(); };
    auto whole = co_await local_mirror::readWholeList<CategoriesResponse>(fetch);
    co_return co_await m_mirror.apply(std::move(whole), true);
}

QCoro::Task<CategoriesResponse> CategoryRepositoryImpl::getCategoriesLocal()
{
    co_return co_await m_dataSource.getCategoriesFromDb();
}

QCoro::Task<Category> CategoryRepositoryImpl::insert(Category category)
{
    Category saved = co_await m_api.insert(std::move(category));
    m_mirror.added(saved);
    co_return saved;
}

QCoro::Task<Category> CategoryRepositoryImpl::update(Category category)
{
    Category saved = co_await m_api.update(std::move(category));
    m_mirror.changed(saved);
    co_return saved;
}

QCoro::Task<bool> CategoryRepositoryImpl::remove(Category category)
{
    Category copy = Category::fromJson(category.toJson());
    const bool removed = co_await m_api.remove(std::move(copy));
    // Also when the back end answers false: the local copy follows the request, not the answer.
    m_mirror.removed(category);
    co_return removed;
}
