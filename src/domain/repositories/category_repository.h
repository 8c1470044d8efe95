#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "domain/entities/category.h"

// Categories on the back end, mirrored locally for the sale screen.
class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;

    // With save exactly true the answer replaces the local copy; otherwise it is merged in.
    virtual QCoro::Task<CategoriesResponse> getCategories(std::optional<bool> save) = 0;
    // "data" absent when nothing is stored.
    virtual QCoro::Task<CategoriesResponse> getCategoriesLocal() = 0;
    virtual QCoro::Task<Category> insert(Category category) = 0;
    virtual QCoro::Task<Category> update(Category category) = 0;
    virtual QCoro::Task<bool> remove(Category category) = 0;
};
