/*
 * Defines one final class per ingredient operation. Each is a UseCase bound at compile time to an
 * IngredientRepository member pointer with its result and parameter types, and adds only the
 * inherited constructors.
 */
#pragma once

// Ingredients. Each use case hands its argument to one IngredientRepository operation.

#include "core/usecase/use_case.h"
#include "domain/entities/ingredient.h"
#include "domain/repositories/ingredient_repository.h"

// Fixes the repository type; each class names its result, its parameter and the member.
template <class Result, class Params, auto Op>
using IngredientUseCase = UseCase<IngredientRepository, Result, Params, Op>;

// Takes GetIngredientsParams and answers IngredientsResponse.
class GetIngredientsUseCase final
    : public IngredientUseCase<IngredientsResponse, GetIngredientsParams,
          &IngredientRepository::getIngredients> {
public:
    using UseCase::UseCase;
};

class InsertIngredientUseCase final
    : public IngredientUseCase<Ingredient, Ingredient, &IngredientRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateIngredientUseCase final
    : public IngredientUseCase<Ingredient, Ingredient, &IngredientRepository::update> {
public:
    using UseCase::UseCase;
};

// Answers the repository's bool, not the ingredient.
class DeleteIngredientUseCase final
    : public IngredientUseCase<bool, Ingredient, &IngredientRepository::remove> {
public:
    using UseCase::UseCase;
};
