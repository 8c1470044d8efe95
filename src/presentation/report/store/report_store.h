#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/usecases/report_use_cases.h"

class Clock;

// What the report store runs, by name.
struct ReportUseCases {
    GetReportSaleUseCase& sale;
    GetReportByCustomersUseCase& byCustomers;
    GetReportByDatesUseCase& byDates;
    GetReportByUsersUseCase& byUsers;
    GetReportByCustomersUnpaidUseCase& byCustomersUnpaid;
    GetReportStockIngredientsUseCase& stockIngredients;
    GetReportStockProductsUseCase& stockProducts;
};

// The reports of the current store: for each report the last answer and, for the paged ones,
// the query the report screens edit in place. Every load returns at once; the answer lands in
// the report's response when it arrives. A page above 1 adds its rows below the rows held;
// page 1 (or none) replaces them. When a report is asked for again before its previous answer
// came, only the newest request's answer is placed: an older answer arriving late would show
// rows of a filter that is no longer the one on screen.
//
// Failures of the sale, customer, unpaid, date and employee reports go to the error store;
// failures of the two stock reports are told through stockReportFailed and leave the error
// store alone.
class ReportStore : public QObject {
    Q_OBJECT
public:
    ReportStore(ReportUseCases useCases, std::unique_ptr<ErrorStore> errorStore, Clock& clock,
        QObject* parent = nullptr);

    ErrorStore& errorStore() { return *m_errorStore; }
    // True while any report request is pending.
    bool loading() const;

    const std::optional<ReportSaleResponse>& reportSaleResponse() const
    {
        return m_reportSaleResponse;
    }
    const std::optional<ReportByCustomersResponse>& reportByCustomersResponse() const
    {
        return m_reportByCustomersResponse;
    }
    const std::optional<ReportByCustomersUnpaidResponse>& reportByCustomersUnpaidResponse() const
    {
        return m_reportByCustomersUnpaidResponse;
    }
    const std::optional<ReportByDatesResponse>& reportByDatesResponse() const
    {
        return m_reportByDatesResponse;
    }
    const std::optional<ReportByUsersResponse>& reportByUsersResponse() const
    {
        return m_reportByUsersResponse;
    }
    const std::optional<ReportStockProductsResponse>& reportStockProductsResponse() const
    {
        return m_reportStockProductsResponse;
    }
    const std::optional<ReportStockIngredientsResponse>& reportStockIngredientsResponse() const
    {
        return m_reportStockIngredientsResponse;
    }

    // The queries; screens and the filter dialog write their fields in place (nobody is
    // told), and replace them through the setters (which tell).
    ReportQuery& getReportByCustomersParams() { return m_getReportByCustomersParams; }
    ReportQuery& getReportByCustomersUnpaidParams() { return m_getReportByCustomersUnpaidParams; }
    ReportQuery& getReportByDatesParams() { return m_getReportByDatesParams; }
    ReportQuery& getReportByUsersParams() { return m_getReportByUsersParams; }
    ReportQuery& getReportStockProductsParams() { return m_getReportStockProductsParams; }
    ReportQuery& getReportStockIngredientsParams() { return m_getReportStockIngredientsParams; }

    void setGetReportByCustomersParams(ReportQuery params);
    void setGetReportByCustomersUnpaidParams(ReportQuery params);
    void setGetReportByDatesParams(ReportQuery params);
    void setGetReportByUsersParams(ReportQuery params);
    void setGetReportStockProductsParams(ReportQuery params);
    void setGetReportStockIngredientsParams(ReportQuery params);

    void setReportSaleResponse(std::optional<ReportSaleResponse> response);
    void setReportByCustomersResponse(std::optional<ReportByCustomersResponse> response);
    void setReportByCustomersUnpaidResponse(
        std::optional<ReportByCustomersUnpaidResponse> response);
    void setReportByDatesResponse(std::optional<ReportByDatesResponse> response);
    void setReportByUsersResponse(std::optional<ReportByUsersResponse> response);
    void setReportStockProductsResponse(std::optional<ReportStockProductsResponse> response);
    void setReportStockIngredientsResponse(std::optional<ReportStockIngredientsResponse> response);

    // The sale report for exactly these filters (the store keeps none).
    void getReportSale(std::optional<QDateTime> startDate = std::nullopt,
        std::optional<QDateTime> endDate = std::nullopt,
        std::optional<qint64> userId = std::nullopt,
        std::optional<qint64> customerId = std::nullopt);
    // The paged reports with their stored query; a given page is written into it first.
    void getReportByCustomers(std::optional<qint64> page = std::nullopt);
    void getReportByCustomersUnpaid(std::optional<qint64> page = std::nullopt);
    void getReportByDates(std::optional<qint64> page = std::nullopt);
    void getReportByUsers(std::optional<qint64> page = std::nullopt);
    void getReportStockProducts(std::optional<qint64> page = std::nullopt);
    void getReportStockIngredients(std::optional<qint64> page = std::nullopt);

    QString toString() const;

signals:
    void loadingChanged();
    void reportSaleResponseChanged();
    void reportByCustomersResponseChanged();
    void reportByCustomersUnpaidResponseChanged();
    void reportByDatesResponseChanged();
    void reportByUsersResponseChanged();
    void reportStockProductsResponseChanged();
    void reportStockIngredientsResponseChanged();
    void getReportByCustomersParamsChanged();
    void getReportByCustomersUnpaidParamsChanged();
    void getReportByDatesParamsChanged();
    void getReportByUsersParamsChanged();
    void getReportStockProductsParamsChanged();
    void getReportStockIngredientsParamsChanged();
    // A stock report failed; the text is for a notification banner.
    void stockReportFailed(const QString& message);

private:
    // Replaces a held query or answer and tells it.
    template <class Value> void assign(Value& held, Value value, void (ReportStore::*changed)());
    template <class Response, class UseCase>
    void loadPage(StoreAction& action, UseCase& useCase, ReportQuery& query,
        std::optional<Response>& held, void (ReportStore::*changed)(), std::optional<qint64> page);
    template <class Response, class UseCase>
    QCoro::Task<void> loadStockPage(StoreAction& action, UseCase& useCase, ReportQuery& query,
        std::optional<Response>& held, void (ReportStore::*changed)(), std::optional<qint64> page);

    ReportUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_sale {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_byCustomers {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_byCustomersUnpaid {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_byDates {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_byUsers {m_errorStore.get(), StoreAction::Runs::newestWins};
    // Their failures become notifications, not error texts.
    StoreAction m_stockProducts {nullptr, StoreAction::Runs::newestWins};
    StoreAction m_stockIngredients {nullptr, StoreAction::Runs::newestWins};

    std::optional<ReportSaleResponse> m_reportSaleResponse;
    std::optional<ReportByCustomersResponse> m_reportByCustomersResponse;
    ReportQuery m_getReportByCustomersParams;
    std::optional<ReportByCustomersUnpaidResponse> m_reportByCustomersUnpaidResponse;
    ReportQuery m_getReportByCustomersUnpaidParams;
    std::optional<ReportByUsersResponse> m_reportByUsersResponse;
    ReportQuery m_getReportByUsersParams;
    std::optional<ReportByDatesResponse> m_reportByDatesResponse;
    ReportQuery m_getReportByDatesParams;
    ReportQuery m_getReportStockProductsParams;
    std::optional<ReportStockProductsResponse> m_reportStockProductsResponse;
    ReportQuery m_getReportStockIngredientsParams;
    std::optional<ReportStockIngredientsResponse> m_reportStockIngredientsResponse;
};
