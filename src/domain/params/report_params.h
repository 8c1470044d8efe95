#pragma once

// Filters of the report requests, sent as GET queries with every key present.

#include <optional>

#include <QDateTime>

#include "core/http/query_string.h"
#include "core/json/json.h"

struct GetReportSaleParams {
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<qint64> userId;
    std::optional<qint64> customerId;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

// A page of a report over a period, with an optional search.
struct ReportPageParams {
    std::optional<QString> search;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<qint64> page;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};

struct GetReportByCustomersUnpaidParams : ReportPageParams { };
struct GetReportByDatesParams : ReportPageParams { };
struct GetReportByUsersParams : ReportPageParams { };
struct GetReportStockProductsParams : ReportPageParams { };
struct GetReportStockIngredientsParams : ReportPageParams { };

struct GetReportByCustomersParams : ReportPageParams {
    std::optional<bool> unpaid;

    Json toJson() const;
    QList<QueryItem> toQuery() const { return queryItemsFromJson(toJson()); }
};
