#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/report.h"
#include "domain/params/report_params.h"

class ReportApi {
public:
    explicit ReportApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<ReportSaleResponse> getReportSale(GetReportSaleParams params);
    QCoro::Task<ReportByCustomersResponse> getReportByCustomers(GetReportByCustomersParams params);
    QCoro::Task<ReportByCustomersUnpaidResponse> getReportByCustomersUnpaid(
        GetReportByCustomersUnpaidParams params);
    QCoro::Task<ReportByDatesResponse> getReportByDates(GetReportByDatesParams params);
    QCoro::Task<ReportByUsersResponse> getReportByUsers(GetReportByUsersParams params);
    QCoro::Task<ReportStockIngredientsResponse> getReportStockIngredients(
        GetReportStockIngredientsParams params);
    QCoro::Task<ReportStockProductsResponse> getReportStockProducts(
        GetReportStockProductsParams params);

private:
    template <class R> QCoro::Task<R> report(const char* path, QList<QueryItem> query);

    ApiClient& m_client;
};
