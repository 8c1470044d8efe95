/*
 * Declares the category list, insert, update and remove calls as QCoro tasks that share one
 * ApiClient.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/category.h"

class CategoryApi {
public:
    explicit CategoryApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<CategoriesResponse> getCategories();
    QCoro::Task<Category> insert(Category category);
    QCoro::Task<Category> update(Category category);
    QCoro::Task<bool> remove(Category category);

private:
    /* Borrowed, not owned: the client must outlive this object. */
    ApiClient& m_client;
};
