/*
 * Declares the ingredient record, with every field optional, and its paged list answer, which also
 * carries the four list counts (Counted is true).
 */
#pragma once

#include <optional>

#include "core/json/json.h"
#include "domain/entities/pagination.h"

// A raw material of restaurants and coffee shops.
struct Ingredient {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<double> quantity;
    std::optional<double> cost;
    std::optional<double> unitsPerBox;
    std::optional<double> unitCapacity;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> storeId;

    static Ingredient fromJson(const Json& j);
    Json toJson() const;

    QString getFormattedCreatedAt() const;
};

using IngredientsResponse = PagedResponse<Ingredient, true>;
