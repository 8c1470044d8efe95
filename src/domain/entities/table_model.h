/*
 * Declares the table record and TablesResponse, a paged list of tables whose second PagedResponse
 * argument is true, where stores and users pass false.
 */
#pragma once

#include <optional>

#include "core/json/json.h"
#include "domain/entities/pagination.h"

// A restaurant table.
struct TableModel {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> note;
    // How many people the table seats.
    std::optional<qint64> personCount;
    std::optional<bool> status;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> storeId;

    static TableModel fromJson(const Json& j);
    Json toJson() const;

    QString formattedCreatedAt() const;
};

using TablesResponse = PagedResponse<TableModel, true>;
