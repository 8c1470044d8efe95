#pragma once

// The filters of every report request, sent as a GET query with every key of its report
// present (an unset value as an empty key).

#include <optional>

#include <QDateTime>

#include "core/http/query_string.h"
#include "core/json/json.h"

struct ReportQuery {
    // Which keys a report's request carries, in this order.
    enum class Keys {
        // search (always empty: the sale report has no search), start_date, end_date,
        // customer_id, user_id.
        sale,
        // search, start_date, end_date, page, per_page (always empty: the back end's own).
        page,
        // The page keys, then unpaid (the report per customer).
        pageAndUnpaid,
    };

    std::optional<QString> search;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<qint64> page;
    // The sale report only.
    std::optional<qint64> userId;
    std::optional<qint64> customerId;
    // The report per customer only.
    std::optional<bool> unpaid;

    Json toJson(Keys keys) const;
    QList<QueryItem> toQuery(Keys keys) const { return queryItemsFromJson(toJson(keys)); }
};
