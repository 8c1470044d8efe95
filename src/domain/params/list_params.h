#pragma once

// Filters and paging of the list requests. Each turns into its query with every key present,
// in the order the back end documents; toQuery() gives the items for encodeQuery().

#include <optional>

#include <QDateTime>

#include "core/http/query_string.h"
#include "core/json/json.h"

struct GetOrdersParams {
    std::optional<qint64> page = 1;
    std::optional<QString> search;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<qint64> customerId;
    std::optional<qint64> userId;
    std::optional<bool> unpaid;
    std::optional<QString> status;
    std::optional<QString> orderBy;
    std::optional<QString> orderDir;
    std::optional<qint64> itemsPerPage = 20;
    std::optional<QString> screen;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetProductsParams {
    std::optional<QString> search;
    std::optional<bool> lowQuantity;
    std::optional<qint64> page;
    std::optional<qint64> perPage;
    std::optional<qint64> categoryId;
    std::optional<QString> productType;
    std::optional<qint64> status;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetCustomersParams {
    std::optional<QString> search;
    std::optional<qint64> page;
    std::optional<qint64> perPage;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetIngredientsParams {
    std::optional<QString> search;
    std::optional<qint64> page;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetSuppliersParams {
    std::optional<QString> search;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetStocksParams {
    std::optional<QString> search;
    std::optional<qint64> page;
    std::optional<qint64> productId;
    std::optional<QString> productType;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetTablesParams {
    std::optional<bool> save; // also: replace the local copy with the answer
    std::optional<bool> forSale;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetUsersParams {
    std::optional<bool> ignoreStoreUsers = true; // the back end is always asked to leave them out

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};
