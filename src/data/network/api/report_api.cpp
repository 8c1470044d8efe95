#include "data/network/api/report_api.h"

#include "data/network/api_answer.h"

template <class R>
QCoro::Task<R> ReportApi::report(const char* path, ReportQuery::Keys keys, ReportQuery query)
{
    const QString address = m_client.url(QString::fromLatin1(path));
    const QList<QueryItem> items = query.toQuery(keys);
    const ApiResponse r = co_await m_client.get(address, items);
    co_return apiAnswer::whole<R>(r);
}

QCoro::Task<ReportSaleResponse> ReportApi::getReportSale(ReportQuery query)
{
    return report<ReportSaleResponse>("/report/sale", ReportQuery::Keys::sale, std::move(query));
}

QCoro::Task<ReportByCustomersResponse> ReportApi::getReportByCustomers(ReportQuery query)
{
    return report<ReportByCustomersResponse>(
        "/report/by-customers", ReportQuery::Keys::pageAndUnpaid, std::move(query));
}

QCoro::Task<ReportByCustomersUnpaidResponse> ReportApi::getReportByCustomersUnpaid(
    ReportQuery query)
{
    return report<ReportByCustomersUnpaidResponse>(
        "/report/by-customers-unpaid", ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportByDatesResponse> ReportApi::getReportByDates(ReportQuery query)
{
    return report<ReportByDatesResponse>(
        "/report/by-dates", ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportByUsersResponse> ReportApi::getReportByUsers(ReportQuery query)
{
    return report<ReportByUsersResponse>(
        "/report/by-users", ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportStockIngredientsResponse> ReportApi::getReportStockIngredients(ReportQuery query)
{
    return report<ReportStockIngredientsResponse>(
        "/report/stock-ingredients", ReportQuery::Keys::page, std::move(query));
}

QCoro::Task<ReportStockProductsResponse> ReportApi::getReportStockProducts(ReportQuery query)
{
    return report<ReportStockProductsResponse>(
        "/report/stock-products", ReportQuery::Keys::page, std::move(query));
}
