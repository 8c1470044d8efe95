/*
 * Reads every category record, leaving "data" unset when the collection is empty.
 */
#include "data/local/category_data_source.h"

QCoro::Task<CategoriesResponse> CategoryDataSource::getCategoriesFromDb()
{
    CategoriesResponse response;
    DbFinder all;
    auto categories = co_await read(std::move(all));
    if (!categories.empty())
        response.data = std::move(categories);
    co_return response;
}
