/*
 * Defines one final class per category operation. Each is a UseCase bound at compile time to a
 * CategoryRepository member pointer, along with its result and parameter types, and adds nothing
 * beyond the inherited constructors.
 */
#pragma once

// Categories. Each use case hands its argument to one CategoryRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/category_repository.h"

// Fixes the repository type, so each class below names only its result, its parameter and the
// member to call.
template <class Result, class Params, auto Op>
using CategoryUseCase = UseCase<CategoryRepository, Result, Params, Op>;

// The optional<bool> parameter is passed on as getCategories' save flag.
class GetCategoriesUseCase final : public CategoryUseCase<CategoriesResponse, std::optional<bool>,
                                       &CategoryRepository::getCategories> {
public:
    using UseCase::UseCase;
};

// Params is void here, matching getCategoriesLocal's empty parameter list.
class GetCategoriesLocalUseCase final
    : public CategoryUseCase<CategoriesResponse, void, &CategoryRepository::getCategoriesLocal> {
public:
    using UseCase::UseCase;
};

class InsertCategoryUseCase final
    : public CategoryUseCase<Category, Category, &CategoryRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateCategoryUseCase final
    : public CategoryUseCase<Category, Category, &CategoryRepository::update> {
public:
    using UseCase::UseCase;
};

// Answers the repository's bool, not the category.
class DeleteCategoryUseCase final
    : public CategoryUseCase<bool, Category, &CategoryRepository::remove> {
public:
    using UseCase::UseCase;
};
