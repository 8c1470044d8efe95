#pragma once

#include <optional>

#include "core/json/json.h"

// Whom a store buys its stock from.
struct Supplier {
    std::optional<qint64> id;
    // Given by this terminal to a supplier it creates, so a create whose answer never came
    // can be found again.
    std::optional<QString> uuid;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> note;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> storeId;

    static Supplier fromJson(const Json& j);
    Json toJson() const;

    QString getEmailPhone() const;
};
