#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QStringList>

#include "core/json/json.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/pagination.h"
#include "domain/entities/product.h"
#include "domain/entities/supplier.h"
#include "domain/entities/user.h"

// One movement of stock of a product, a variant or an ingredient; also one line of a stock
// adjustment sent to the back end.
struct Stock {
    std::optional<qint64> id;
    std::optional<qint64> productId;
    std::optional<qint64> variantId;
    std::optional<qint64> ingredientId;
    std::optional<QString> operation; // one of stockOperations()
    std::optional<double> quantity;
    std::optional<double> cost;
    std::optional<double> totalCost;
    std::optional<QString> note;
    std::optional<QDateTime> createdAt;
    std::shared_ptr<Product> product;
    std::shared_ptr<Variant> variant;
    std::shared_ptr<User> user;
    std::shared_ptr<Supplier> supplier;
    std::shared_ptr<Ingredient> ingredient;

    // "created_at" must be a text; one that is no ISO 8601 date-time leaves the time absent.
    static Stock fromJson(const Json& j);
    // Writes the time as ISO 8601 text, so the form reads back.
    Json toJson() const;

    // "product-variant-ingredient" ids, an absent id written as "null".
    QString checkKey() const;
    QString formattedCreatedAt() const;
    QString formatedQuantity() const;
};

using StocksResponse = PagedResponse<Stock, true>;

// The stock operations in the order the adjustment screen offers them.
const QStringList& stockOperations();
