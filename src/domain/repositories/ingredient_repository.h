/*
 * Declares the awaited operations for listing, adding, changing and deleting ingredients. Listing
 * takes GetIngredientsParams, and remove answers only a bool rather than the ingredient.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/ingredient.h"
#include "domain/params/list_params.h"

// The store's ingredients; kept only on the back end.
class IngredientRepository {
public:
    virtual ~IngredientRepository() = default;

    virtual QCoro::Task<IngredientsResponse> getIngredients(GetIngredientsParams params) = 0;
    virtual QCoro::Task<Ingredient> insert(Ingredient ingredient) = 0;
    virtual QCoro::Task<Ingredient> update(Ingredient ingredient) = 0;
    virtual QCoro::Task<bool> remove(Ingredient ingredient) = 0;
};
