#pragma once

#include "data/network/api/report_api.h"
#include "domain/repositories/report_repository.h"

class ReportRepositoryImpl final : public ReportRepository {
public:
    explicit ReportRepositoryImpl(ReportApi& api) : m_api(api) { }

    QCoro::Task<ReportSaleResponse> getReportSale(GetReportSaleParams params) override;
    QCoro::Task<ReportByCustomersResponse> getReportByCustomers(
        GetReportByCustomersParams params) override;
    QCoro::Task<ReportByCustomersUnpaidResponse> getReportByCustomersUnpaid(
        GetReportByCustomersUnpaidParams params) override;
    QCoro::Task<ReportByDatesResponse> getReportByDates(GetReportByDatesParams params) override;
    QCoro::Task<ReportByUsersResponse> getReportByUsers(GetReportByUsersParams params) override;
    QCoro::Task<ReportStockIngredientsResponse> getReportStockIngredients(
        GetReportStockIngredientsParams params) override;
    QCoro::Task<ReportStockProductsResponse> getReportStockProducts(
        GetReportStockProductsParams params) override;

private:
    ReportApi& m_api;
};
