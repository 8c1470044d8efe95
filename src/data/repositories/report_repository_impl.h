/*
 * Report repository with one method per report kind, each taking a ReportQuery by value. All of
 * them are backed by a single borrowed ReportApi, which must outlive the repository.
 */
#pragma once

#include "data/network/api/report_api.h"
#include "domain/repositories/report_repository.h"

class ReportRepositoryImpl final : public ReportRepository {
public:
    explicit ReportRepositoryImpl(ReportApi& api) : m_api(api) { }

    QCoro::Task<ReportSaleResponse> getReportSale(ReportQuery query) override;
    QCoro::Task<ReportByCustomersResponse> getReportByCustomers(ReportQuery query) override;
    QCoro::Task<ReportByCustomersUnpaidResponse> getReportByCustomersUnpaid(
        ReportQuery query) override;
    QCoro::Task<ReportByDatesResponse> getReportByDates(ReportQuery query) override;
    QCoro::Task<ReportByUsersResponse> getReportByUsers(ReportQuery query) override;
    QCoro::Task<ReportStockIngredientsResponse> getReportStockIngredients(
        ReportQuery query) override;
    QCoro::Task<ReportStockProductsResponse> getReportStockProducts(ReportQuery query) override;

private:
    /* Not owned: bound once in the explicit constructor. */
    ReportApi& m_api;
};
