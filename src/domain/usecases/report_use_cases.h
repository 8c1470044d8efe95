#pragma once

// Reports. Each use case hands its argument to one ReportRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/report_repository.h"

template <class Result, class Params, auto Op>
using ReportUseCase = UseCase<ReportRepository, Result, Params, Op>;

class GetReportSaleUseCase final : public ReportUseCase<ReportSaleResponse, GetReportSaleParams,
                                       &ReportRepository::getReportSale> {
public:
    using UseCase::UseCase;
};

class GetReportByCustomersUseCase final
    : public ReportUseCase<ReportByCustomersResponse, GetReportByCustomersParams,
          &ReportRepository::getReportByCustomers> {
public:
    using UseCase::UseCase;
};

class GetReportByCustomersUnpaidUseCase final
    : public ReportUseCase<ReportByCustomersUnpaidResponse, GetReportByCustomersUnpaidParams,
          &ReportRepository::getReportByCustomersUnpaid> {
public:
    using UseCase::UseCase;
};

class GetReportByDatesUseCase final
    : public ReportUseCase<ReportByDatesResponse, GetReportByDatesParams,
          &ReportRepository::getReportByDates> {
public:
    using UseCase::UseCase;
};

class GetReportByUsersUseCase final
    : public ReportUseCase<ReportByUsersResponse, GetReportByUsersParams,
          &ReportRepository::getReportByUsers> {
public:
    using UseCase::UseCase;
};

class GetReportStockProductsUseCase final
    : public ReportUseCase<ReportStockProductsResponse, GetReportStockProductsParams,
          &ReportRepository::getReportStockProducts> {
public:
    using UseCase::UseCase;
};

class GetReportStockIngredientsUseCase final
    : public ReportUseCase<ReportStockIngredientsResponse, GetReportStockIngredientsParams,
          &ReportRepository::getReportStockIngredients> {
public:
    using UseCase::UseCase;
};
