/*
 * Defines one final class per report. Each is a UseCase over ReportRepository whose parameter is
 * always a ReportQuery, bound at compile time to the matching member pointer. Callers reach each
 * report through its own class, and the classes add only the inherited constructors.
 */
#pragma once

// Reports. Each use case hands its ReportQuery to one ReportRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/report_repository.h"

// Unlike the other aliases, this one fixes Params to ReportQuery as well, so each class supplies
// only its result type and member.
template <class Result, auto Op>
using ReportUseCase = UseCase<ReportRepository, Result, ReportQuery, Op>;

// Bound to getReportSale, answering ReportSaleResponse.
class GetReportSaleUseCase final
    : public ReportUseCase<ReportSaleResponse, &ReportRepository::getReportSale> {
public:
    using UseCase::UseCase;
};

class GetReportByCustomersUseCase final
    : public ReportUseCase<ReportByCustomersResponse, &ReportRepository::getReportByCustomers> {
public:
    using UseCase::UseCase;
};

// A separate class from the per-customer report, because its member and response type differ.
class GetReportByCustomersUnpaidUseCase final
    : public ReportUseCase<ReportByCustomersUnpaidResponse,
          &ReportRepository::getReportByCustomersUnpaid> {
public:
    using UseCase::UseCase;
};

class GetReportByDatesUseCase final
    : public ReportUseCase<ReportByDatesResponse, &ReportRepository::getReportByDates> {
public:
    using UseCase::UseCase;
};

class GetReportByUsersUseCase final
    : public ReportUseCase<ReportByUsersResponse, &ReportRepository::getReportByUsers> {
public:
    using UseCase::UseCase;
};

// Stock products and stock ingredients are two classes with distinct response types.
class GetReportStockProductsUseCase final
    : public ReportUseCase<ReportStockProductsResponse, &ReportRepository::getReportStockProducts> {
public:
    using UseCase::UseCase;
};

class GetReportStockIngredientsUseCase final : public ReportUseCase<ReportStockIngredientsResponse,
                                                   &ReportRepository::getReportStockIngredients> {
public:
    using UseCase::UseCase;
};
