/*
 * Declares the ingredient list, insert, update and remove calls over one shared ApiClient.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/ingredient.h"
#include "domain/params/list_params.h"

class IngredientApi {
public:
    explicit IngredientApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<IngredientsResponse> getIngredients(GetIngredientsParams params);
    QCoro::Task<Ingredient> insert(Ingredient ingredient);
    // Sent as POST with "_method" "PUT" in the body.
    QCoro::Task<Ingredient> update(Ingredient ingredient);
    QCoro::Task<bool> remove(Ingredient ingredient);

private:
    // Borrowed, not owned: the client must outlive this object.
    ApiClient& m_client;
};
