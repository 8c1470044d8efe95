#pragma once

#include <optional>

#include "core/json/json.h"

// A way to pay defined by the store; the cash entry has no id.
struct PaymentMethod {
    std::optional<qint64> id;
    std::optional<QString> title;

    static PaymentMethod fromJson(const Json& j);
    Json toJson() const;
};
