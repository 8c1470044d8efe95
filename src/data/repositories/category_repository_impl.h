/*
 * Declares the category repository, which holds a category data source and API by reference, so
 * both must outlive it. It also owns a LocalMirror built on that same data source.
 */
#pragma once

#include "data/local/category_data_source.h"
#include "data/network/api/category_api.h"
#include "data/repositories/local_mirror.h"
#include "domain/repositories/category_repository.h"

class CategoryRepositoryImpl final : public CategoryRepository {
public:
    CategoryRepositoryImpl(CategoryDataSource& dataSource, CategoryApi& api)
        : m_dataSource(dataSource), m_api(api), m_mirror(dataSource)
    { }

    QCoro::Task<CategoriesResponse> getCategories(std::optional<bool> save) override;
    QCoro::Task<CategoriesResponse> getCategoriesLocal() override;
    QCoro::Task<Category> insert(Category category) override;
    QCoro::Task<Category> update(Category category) override;
    QCoro::Task<bool> remove(Category category) override;

private:
    CategoryDataSource& m_dataSource;
    CategoryApi& m_api;
    /* The mirror can replace the stored categories with a whole fetched list, or fold fetched
       records in until one is already up to date. It copies saved changes to the store without
       waiting. */
    LocalMirror<Category, CategoriesResponse, CategoryDataSource> m_mirror;
};
