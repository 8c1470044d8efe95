/*
 * Each ingredient operation moves its argument into the matching ingredient API call and returns
 * the awaited answer as is; no local copy is read or written.
 */
#include "data/repositories/ingredient_repository_impl.h"
#include "domain/entities/ingredient.h"

QCoro::Task<IngredientsResponse> IngredientRepositoryImpl::getIngredients(
    GetIngredientsParams params)
{
    co_return co_await m_api.getIngredients(std::move(params));
}

QCoro::Task<Ingredient> IngredientRepositoryImpl::insert(Ingredient ingredient)
{
    co_return co_await m_api.insert(std::move(ingredient));
}

QCoro::Task<Ingredient> IngredientRepositoryImpl::update(Ingredient ingredient)
{
    co_return co_await m_api.update(std::move(ingredient));
}

QCoro::Task<bool> IngredientRepositoryImpl::remove(Ingredient ingredient)
{
    co_return co_await m_api.remove(std::move(ingredient));
}
