#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/report.h"
#include "domain/params/report_params.h"

// The back end's reports; nothing is kept locally.
class ReportRepository {
public:
    virtual ~ReportRepository() = default;

    virtual QCoro::Task<ReportSaleResponse> getReportSale(GetReportSaleParams params) = 0;
    virtual QCoro::Task<ReportByCustomersResponse> getReportByCustomers(
        GetReportByCustomersParams params)
        = 0;
    virtual QCoro::Task<ReportByCustomersUnpaidResponse> getReportByCustomersUnpaid(
        GetReportByCustomersUnpaidParams params)
        = 0;
    virtual QCoro::Task<ReportByDatesResponse> getReportByDates(GetReportByDatesParams params) = 0;
    virtual QCoro::Task<ReportByUsersResponse> getReportByUsers(GetReportByUsersParams params) = 0;
    virtual QCoro::Task<ReportStockIngredientsResponse> getReportStockIngredients(
        GetReportStockIngredientsParams params)
        = 0;
    virtual QCoro::Task<ReportStockProductsResponse> getReportStockProducts(
        GetReportStockProductsParams params)
        = 0;
};
