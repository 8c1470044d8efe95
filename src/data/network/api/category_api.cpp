/*
 * Category calls over ApiClient. Each one builds its address from Endpoints, awaits a single
 * request and hands the answer to an apiAnswer reader. Insert and update send the record's toJson
 * body. Remove reports only what apiAnswer::success reads from the answer.
 */
#include "data/network/api/category_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<CategoriesResponse> CategoryApi::getCategories()
{
    const QString address = m_client.url(Endpoints::categories);
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::whole<CategoriesResponse>(r);
}

QCoro::Task<Category> CategoryApi::insert(Category category)
{
    const QString address = m_client.url(Endpoints::categories);
    ApiBody body = category.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // The answer is read with dataOrEmpty and then passed through created. Update instead reads
    // the whole answer with whole.
    co_return apiAnswer::created(apiAnswer::dataOrEmpty<Category>(r));
}

QCoro::Task<Category> CategoryApi::update(Category category)
{
    const QString address = m_client.url(Endpoints::updateCategory(category.id));
    ApiBody body = category.toJson();
    const ApiResponse r = co_await m_client.put(address, std::move(body));
    co_return apiAnswer::whole<Category>(r);
}

QCoro::Task<bool> CategoryApi::remove(Category category)
{
    // The delete goes to the same per-id address that update uses.
    const QString address = m_client.url(Endpoints::updateCategory(category.id));
    const ApiResponse r = co_await m_client.deleteRequest(address);
    co_return apiAnswer::success(r);
}
