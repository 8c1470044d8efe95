#include "data/network/api/category_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<CategoriesResponse> CategoryApi::getCategories()
{
    const ApiResponse r = co_await m_client.get(m_client.url(QStringLiteral("/categories")));
    co_return apiAnswer::whole<CategoriesResponse>(r);
}

QCoro::Task<Category> CategoryApi::insert(Category category)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/categories")), category.toJson());
    co_return apiAnswer::dataOrEmpty<Category>(r);
}

QCoro::Task<Category> CategoryApi::update(Category category)
{
    const ApiResponse r = co_await m_client.put(
        m_client.url(Endpoints::updateCategory(category.id)), category.toJson());
    co_return apiAnswer::whole<Category>(r);
}

QCoro::Task<bool> CategoryApi::remove(Category category)
{
    const ApiResponse r
        = co_await m_client.deleteRequest(m_client.url(Endpoints::updateCategory(category.id)));
    co_return apiAnswer::success(r);
}
