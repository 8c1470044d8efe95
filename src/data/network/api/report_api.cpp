#include "data/network/api/report_api.h"

#include "data/network/api_answer.h"

template <class R> QCoro::Task<R> ReportApi::report(const char* path, QList<QueryItem> query)
{
    const QString address = m_client.url(QString::fromLatin1(path));
    const ApiResponse r = co_await m_client.get(address, query);
    co_return apiAnswer::whole<R>(r);
}

QCoro::Task<ReportSaleResponse> ReportApi::getReportSale(GetReportSaleParams params)
{
    return report<ReportSaleResponse>("/report/sale", params.toQuery());
}

QCoro::Task<ReportByCustomersResponse> ReportApi::getReportByCustomers(
    GetReportByCustomersParams params)
{
    return report<ReportByCustomersResponse>("/report/by-customers", params.toQuery());
}

QCoro::Task<ReportByCustomersUnpaidResponse> ReportApi::getReportByCustomersUnpaid(
    GetReportByCustomersUnpaidParams params)
{
    return report<ReportByCustomersUnpaidResponse>("/report/by-customers-unpaid", params.toQuery());
}

QCoro::Task<ReportByDatesResponse> ReportApi::getReportByDates(GetReportByDatesParams params)
{
    return report<ReportByDatesResponse>("/report/by-dates", params.toQuery());
}

QCoro::Task<ReportByUsersResponse> ReportApi::getReportByUsers(GetReportByUsersParams params)
{
    return report<ReportByUsersResponse>("/report/by-users", params.toQuery());
}

QCoro::Task<ReportStockIngredientsResponse> ReportApi::getReportStockIngredients(
    GetReportStockIngredientsParams params)
{
    return report<ReportStockIngredientsResponse>("/report/stock-ingredients", params.toQuery());
}

QCoro::Task<ReportStockProductsResponse> ReportApi::getReportStockProducts(
    GetReportStockProductsParams params)
{
    return report<ReportStockProductsResponse>("/report/stock-products", params.toQuery());
}
