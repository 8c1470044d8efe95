/*
 * Forwards every report request unchanged to the report API and returns its answer as is. Nothing
 * is cached or stored locally, so each report needs a working connection, and API failures reach
 * the caller directly.
 */
#include "data/repositories/report_repository_impl.h"

QCoro::Task<ReportSaleResponse> ReportRepositoryImpl::getReportSale(ReportQuery query)
{
    // The query is taken by value and moved into the API call, so the caller's copy is left
    // untouched.
    co_return co_await m_api.getReportSale(std::move(query));
}

QCoro::Task<ReportByCustomersResponse> ReportRepositoryImpl::getReportByCustomers(ReportQuery query)
{
    co_return co_await m_api.getReportByCustomers(std::move(query));
}

QCoro::Task<ReportByCustomersUnpaidResponse> ReportRepositoryImpl::getReportByCustomersUnpaid(
    ReportQuery query)
{
    co_return co_await m_api.getReportByCustomersUnpaid(std::move(query));
}

QCoro::Task<ReportByDatesResponse> ReportRepositoryImpl::getReportByDates(ReportQuery query)
{
    co_return co_await m_api.getReportByDates(std::move(query));
}

QCoro::Task<ReportByUsersResponse> ReportRepositoryImpl::getReportByUsers(ReportQuery query)
{
    co_return co_await m_api.getReportByUsers(std::move(query));
}

QCoro::Task<ReportStockIngredientsResponse> ReportRepositoryImpl::getReportStockIngredients(
    ReportQuery query)
{
    co_return co_await m_api.getReportStockIngredients(std::move(query));
}

QCoro::Task<ReportStockProductsResponse> ReportRepositoryImpl::getReportStockProducts(
    ReportQuery query)
{
    co_return co_await m_api.getReportStockProducts(std::move(query));
}
