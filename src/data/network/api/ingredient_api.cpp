/*
 * Ingredient calls over ApiClient. Listing sends the params as a query string. Insert posts the
 * record's toJson body, update posts the same body with a method override, and remove reports only
 * what apiAnswer::success reads.
 */
#include "data/network/api/ingredient_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"
#include "domain/entities/ingredient.h"

QCoro::Task<IngredientsResponse> IngredientApi::getIngredients(GetIngredientsParams params)
{
    const QString address = m_client.url(QStringLiteral("/ingredients"));
    const auto query = params.toQuery();
    const ApiResponse r = co_await m_client.get(address, query);
    co_return apiAnswer::whole<IngredientsResponse>(r);
}

QCoro::Task<Ingredient> IngredientApi::insert(Ingredient ingredient)
{
    const QString address = m_client.url(QStringLiteral("/ingredients"));
    ApiBody body = ingredient.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::created(apiAnswer::dataOrEmpty<Ingredient>(r));
}

QCoro::Task<Ingredient> IngredientApi::update(Ingredient ingredient)
{
    Json body = ingredient.toJson();
    // Set after toJson, so this value replaces any "_method" key the record itself writes.
    body["_method"] = "PUT";
    const QString address = m_client.url(Endpoints::updateIngredient(ingredient.id));
    // The body is passed as a plain Json value and is not moved into an ApiBody.
    const ApiResponse r = co_await m_client.post(address, body);
    co_return apiAnswer::whole<Ingredient>(r);
}

QCoro::Task<bool> IngredientApi::remove(Ingredient ingredient)
{
    const QString address = m_client.url(Endpoints::updateIngredient(ingredient.id));
    const ApiResponse r = co_await m_client.deleteRequest(address);
    co_return apiAnswer::success(r);
}
