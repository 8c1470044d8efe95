/*
 * Declares one call per report type, each taking a ReportQuery and returning its own response
 * type.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/report.h"
#include "domain/params/report_params.h"

class ReportApi {
public:
    explicit ReportApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<ReportSaleResponse> getReportSale(ReportQuery query);
    QCoro::Task<ReportByCustomersResponse> getReportByCustomers(ReportQuery query);
    QCoro::Task<ReportByCustomersUnpaidResponse> getReportByCustomersUnpaid(ReportQuery query);
    QCoro::Task<ReportByDatesResponse> getReportByDates(ReportQuery query);
    QCoro::Task<ReportByUsersResponse> getReportByUsers(ReportQuery query);
    QCoro::Task<ReportStockIngredientsResponse> getReportStockIngredients(ReportQuery query);
    QCoro::Task<ReportStockProductsResponse> getReportStockProducts(ReportQuery query);

private:
    /* Shared path for all reports: only the endpoint, the key set and the response type vary. */
    template <class R>
    QCoro::Task<R> report(QString path, ReportQuery::Keys keys, ReportQuery query);

    /* Borrowed, not owned: the client must outlive this object. */
    ApiClient& m_client;
};
