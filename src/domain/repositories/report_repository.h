/*
 * Declares one awaited call per report. Each call receives a whole ReportQuery by value and
 * answers its own response type, so adding a report means a new member here and a new use case
 * bound to it.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/report.h"
#include "domain/params/report_params.h"

// The back end's reports, each asked with a ReportQuery; nothing is kept locally.
class ReportRepository {
public:
    virtual ~ReportRepository() = default;

    virtual QCoro::Task<ReportSaleResponse> getReportSale(ReportQuery query) = 0;
    // The per-customer report and its unpaid variant are separate calls, answering different
    // response types from the same query type.
    virtual QCoro::Task<ReportByCustomersResponse> getReportByCustomers(ReportQuery query) = 0;
    virtual QCoro::Task<ReportByCustomersUnpaidResponse> getReportByCustomersUnpaid(
        ReportQuery query)
        = 0;
    virtual QCoro::Task<ReportByDatesResponse> getReportByDates(ReportQuery query) = 0;
    virtual QCoro::Task<ReportByUsersResponse> getReportByUsers(ReportQuery query) = 0;
    virtual QCoro::Task<ReportStockIngredientsResponse> getReportStockIngredients(ReportQuery query)
        = 0;
    virtual QCoro::Task<ReportStockProductsResponse> getReportStockProducts(ReportQuery query) = 0;
};
