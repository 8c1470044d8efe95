#include "data/repositories/report_repository_impl.h"

QCoro::Task<ReportSaleResponse> ReportRepositoryImpl::getReportSale(GetReportSaleParams params)
{
    co_return co_await m_api.getReportSale(std::move(params));
}

QCoro::Task<ReportByCustomersResponse> ReportRepositoryImpl::getReportByCustomers(
    GetReportByCustomersParams params)
{
    co_return co_await m_api.getReportByCustomers(std::move(params));
}

QCoro::Task<ReportByCustomersUnpaidResponse> ReportRepositoryImpl::getReportByCustomersUnpaid(
    GetReportByCustomersUnpaidParams params)
{
    co_return co_await m_api.getReportByCustomersUnpaid(std::move(params));
}

QCoro::Task<ReportByDatesResponse> ReportRepositoryImpl::getReportByDates(
    GetReportByDatesParams params)
{
    co_return co_await m_api.getReportByDates(std::move(params));
}

QCoro::Task<ReportByUsersResponse> ReportRepositoryImpl::getReportByUsers(
    GetReportByUsersParams params)
{
    co_return co_await m_api.getReportByUsers(std::move(params));
}

QCoro::Task<ReportStockIngredientsResponse> ReportRepositoryImpl::getReportStockIngredients(
    GetReportStockIngredientsParams params)
{
    co_return co_await m_api.getReportStockIngredients(std::move(params));
}

QCoro::Task<ReportStockProductsResponse> ReportRepositoryImpl::getReportStockProducts(
    GetReportStockProductsParams params)
{
    co_return co_await m_api.getReportStockProducts(std::move(params));
}
