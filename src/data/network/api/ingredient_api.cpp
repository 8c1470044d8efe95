#include "data/network/api/ingredient_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<IngredientsResponse> IngredientApi::getIngredients(GetIngredientsParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/ingredients")), params.toQuery());
    co_return apiAnswer::whole<IngredientsResponse>(r);
}

QCoro::Task<Ingredient> IngredientApi::insert(Ingredient ingredient)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/ingredients")), ingredient.toJson());
    co_return apiAnswer::dataOrEmpty<Ingredient>(r);
}

QCoro::Task<Ingredient> IngredientApi::update(Ingredient ingredient)
{
    Json body = ingredient.toJson();
    body["_method"] = "PUT";
    const ApiResponse r
        = co_await m_client.post(m_client.url(Endpoints::updateIngredient(ingredient.id)), body);
    co_return apiAnswer::whole<Ingredient>(r);
}

QCoro::Task<bool> IngredientApi::remove(Ingredient ingredient)
{
    const ApiResponse r
        = co_await m_client.deleteRequest(m_client.url(Endpoints::updateIngredient(ingredient.id)));
    co_return apiAnswer::success(r);
}
