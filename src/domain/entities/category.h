#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "domain/entities/pagination.h"
#include "domain/entities/printer_model.h"

// A group of products; names the printer of its products' kitchen tickets.
struct Category {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<bool> displaysOnPos;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> productsCount;
    std::optional<qint64> printerId;
    std::shared_ptr<PrinterModel> printer;

    static Category fromJson(const Json& j);
    // "printer" is written only while "printer_id" is set.
    Json toJson() const;

    QString formattedCreatedAt() const;
};

struct CategoriesResponse : DataResponse<Category> {
    static CategoriesResponse fromJson(const Json& j) { return {DataResponse::fromJson(j)}; }
    // The sale screen's filters: an "all" entry without id, then the categories shown on the
    // sale screen; empty when there are no categories at all.
    std::vector<std::shared_ptr<Category>> getCategoriesWithAll() const;
};
