/*
 * Ingredient repository that only forwards to an IngredientApi held by reference. The API object
 * must outlive the repository, and there is no local data source.
 */
#pragma once

#include "data/network/api/ingredient_api.h"
#include "domain/entities/ingredient.h"
#include "domain/repositories/ingredient_repository.h"

class IngredientRepositoryImpl final : public IngredientRepository {
public:
    explicit IngredientRepositoryImpl(IngredientApi& api) : m_api(api) { }

    QCoro::Task<IngredientsResponse> getIngredients(GetIngredientsParams params) override;
    QCoro::Task<Ingredient> insert(Ingredient ingredient) override;
    QCoro::Task<Ingredient> update(Ingredient ingredient) override;
    QCoro::Task<bool> remove(Ingredient ingredient) override;

private:
    IngredientApi& m_api;
};
