/*
 * Report fetches. Each public method picks an endpoint and a key set and forwards to the report
 * template. The template converts the query into items restricted to those keys, awaits one GET
 * and reads the whole answer as the requested type.
 */
#include "data/network/api/report_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

// Defined in this file, where all of its instantiations occur.
template <class R>
QCoro::Task<R> ReportApi::report(QString path, ReportQuery::Keys keys, ReportQuery query)
{
    const QString address = m_client.url(path);
    // keys limits which fields of query become items: sale for the sale report, pageAndUnpaid for
    // customers, and page for the rest.
    const QList<QueryItem> items = query.toQuery(keys);
    const ApiResponse r = co_await m_client.get(address, items);
    co_return apiAnswer::whole<R>(r);
}

QCoro::Task<ReportSaleResponse> ReportApi::getReportSale(ReportQuery query)
{
    // Returns the task directly, without co_await. The template's by-value parameters live in its
    // own coroutine frame, so nothing refers back to this call.
    return report<ReportSaleResponse>(
        Endpoints::reportSale, ReportQuery::Keys::sale, std::move(query));
}

QCoro::Task<ReportByCustomersResponse> ReportApi::getReportByCustomers(ReportQuery query)
{
    return report<ReportByCustomersResponse>(
        Endpoints::reportByCustomers, ReportQuery::Keys::pageAndUnpaid, std::move(query));
}

QCoro::Task<ReportByCustomersUnpaidResponse> ReportApi::getReportByCustomersUnpaid(
    ReportQuery query)
{
    return report<ReportByCustomersUnpaidResponse>(
        Endpoints::reportByCustomersUnpaid, ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportByDatesResponse> ReportApi::getReportByDates(ReportQuery query)
{
    return report<ReportByDatesResponse>(
        Endpoints::reportByDates, ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportByUsersResponse> ReportApi::getReportByUsers(ReportQuery query)
{
    return report<ReportByUsersResponse>(
        Endpoints::reportByUsers, ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportStockIngredientsResponse> ReportApi::getReportStockIngredients(ReportQuery query)
{
    return report<ReportStockIngredientsResponse>(
        Endpoints::reportStockIngredients, ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportStockProductsResponse> ReportApi::getReportStockProducts(ReportQuery query)
{
    return report<ReportStockProductsResponse>(
        Endpoints::reportStockProducts, ReportQuery::Keys::page, std::move(query));
}
