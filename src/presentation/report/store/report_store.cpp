/*
 * Holds the query and the last answer of each report, with one StoreAction per report that runs
 * its use case. loading() is true while any of these actions runs. Setters assign a value and emit
 * its change signal. getReportSale builds a fresh query from its arguments and replaces the held
 * answer. The paged reports instead use their stored query, can set its page, send a copy, and
 * place the answer into the held response. The stock reports also signal a failed load through
 * stockReportFailed, and toString summarises the whole state for debugging.
 */
#include "presentation/report/store/report_store.h"

#include <QStringList>

#include "core/async/detach.h"
#include "core/time/clock.h"

namespace {

// The rows held followed by the rows of the new page.
template <class Response>
std::vector<std::shared_ptr<typename Response::Element>> reportStoreAppended(
    const std::optional<Response>& held, const Response& page)
{
    std::vector<std::shared_ptr<typename Response::Element>> rows;
    // Nothing held, or a held answer without data, starts the list empty, and a page without data
    // adds nothing. Example: 20 rows held plus a page of 10 rows gives 30 rows.
    if (held && held->data)
        rows = *held->data;
    if (page.data)
        rows.insert(rows.end(), page.data->begin(), page.data->end());
    return rows;
}

// Places an answer for a query: a page above 1 (read when the answer arrives) adds its rows
// below the rows held.
template <class Response>
void place(std::optional<Response>& held, const ReportQuery& query, const Response& answer)
{
    // All fields of the new answer are kept; only its data may be merged with what is held.
    Response placed = answer;
    // A query without a page counts as page 1, which replaces the held rows.
    if (query.page.value_or(1) > 1)
        placed.data = reportStoreAppended(held, answer);
    held = std::move(placed);
}

template <class Response> QString reportStoreDescribe(const std::optional<Response>& response)
{
    if (!response)
        return QStringLiteral("null");
    // An answer without data reads as "0 rows".
    return QStringLiteral("%1 rows").arg(response->data ? response->data->size() : 0);
}

QString describeQuery(const ReportQuery& query, ReportQuery::Keys keys = ReportQuery::Keys::page)
{
    // The keys default to page; toString passes pageAndUnpaid only for the by-customers query.
    return QString::fromStdString(query.toJson(keys).dump());
}

} // namespace

template <class Value>
void ReportStore::assign(Value& held, Value value, void (ReportStore::*changed)())
{
    // The signal is emitted even when the new value equals the old one.
    held = std::move(value);
    emit(this->*changed)();
}

ReportStore::ReportStore(
    ReportUseCases useCases, std::unique_ptr<ErrorStore> errorStore, Clock& clock, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore))
{
    // The product stock report starts on the day the program started.
    const QDateTime now = clock.currentDateTime();
    // Only the product stock query gets starting dates; the other queries keep their defaults.
    m_getReportStockProductsParams.startDate = now;
    m_getReportStockProductsParams.endDate = now;
    // Each action's loadingChanged is forwarded as the store's own loadingChanged.
    for (StoreAction* action : {&m_sale, &m_byCustomers, &m_byCustomersUnpaid, &m_byDates,
             &m_byUsers, &m_stockProducts, &m_stockIngredients})
        connect(action, &StoreAction::loadingChanged, this, &ReportStore::loadingChanged);
}

bool ReportStore::loading() const
{
    return m_sale.loading() || m_byCustomers.loading() || m_byCustomersUnpaid.loading()
        || m_byDates.loading() || m_byUsers.loading() || m_stockProducts.loading()
        || m_stockIngredients.loading();
}

void ReportStore::setGetReportByCustomersParams(ReportQuery params)
{
    assign(m_getReportByCustomersParams, std::move(params),
        &ReportStore::getReportByCustomersParamsChanged);
}

void ReportStore::setGetReportByCustomersUnpaidParams(ReportQuery params)
{
    assign(m_getReportByCustomersUnpaidParams, std::move(params),
        &ReportStore::getReportByCustomersUnpaidParamsChanged);
}

void ReportStore::setGetReportByDatesParams(ReportQuery params)
{
    assign(
        m_getReportByDatesParams, std::move(params), &ReportStore::getReportByDatesParamsChanged);
}

void ReportStore::setGetReportByUsersParams(ReportQuery params)
{
    assign(
        m_getReportByUsersParams, std::move(params), &ReportStore::getReportByUsersParamsChanged);
}

void ReportStore::setGetReportStockProductsParams(ReportQuery params)
{
    assign(m_getReportStockProductsParams, std::move(params),
        &ReportStore::getReportStockProductsParamsChanged);
}

void ReportStore::setGetReportStockIngredientsParams(ReportQuery params)
{
    assign(m_getReportStockIngredientsParams, std::move(params),
        &ReportStore::getReportStockIngredientsParamsChanged);
}

void ReportStore::setReportSaleResponse(std::optional<ReportSaleResponse> response)
{
    assign(m_reportSaleResponse, std::move(response), &ReportStore::reportSaleResponseChanged);
}

void ReportStore::setReportByCustomersResponse(std::optional<ReportByCustomersResponse> response)
{
    assign(m_reportByCustomersResponse, std::move(response),
        &ReportStore::reportByCustomersResponseChanged);
}

void ReportStore::setReportByCustomersUnpaidResponse(
    std::optional<ReportByCustomersUnpaidResponse> response)
{
    assign(m_reportByCustomersUnpaidResponse, std::move(response),
        &ReportStore::reportByCustomersUnpaidResponseChanged);
}

void ReportStore::setReportByDatesResponse(std::optional<ReportByDatesResponse> response)
{
    assign(
        m_reportByDatesResponse, std::move(response), &ReportStore::reportByDatesResponseChanged);
}

void ReportStore::setReportByUsersResponse(std::optional<ReportByUsersResponse> response)
{
    assign(
        m_reportByUsersResponse, std::move(response), &ReportStore::reportByUsersResponseChanged);
}

void ReportStore::setReportStockProductsResponse(
    std::optional<ReportStockProductsResponse> response)
{
    assign(m_reportStockProductsResponse, std::move(response),
        &ReportStore::reportStockProductsResponseChanged);
}

void ReportStore::setReportStockIngredientsResponse(
    std::optional<ReportStockIngredientsResponse> response)
{
    assign(m_reportStockIngredientsResponse, std::move(response),
        &ReportStore::reportStockIngredientsResponseChanged);
}

void ReportStore::getReportSale(std::optional<QDateTime> startDate,
    std::optional<QDateTime> endDate, std::optional<qint64> userId,
    std::optional<qint64> customerId)
{
    // Each call builds a new query from its arguments, so the stored queries play no part, and
    // absent arguments stay unset in it.
    ReportQuery params;
    params.startDate = std::move(startDate);
    params.endDate = std::move(endDate);
    params.userId = userId;
    params.customerId = customerId;
    QCoro::Task<ReportSaleResponse> work = m_useCases.sale.call(std::move(params));
    // The sale answer replaces the held one whole, with no paging.
    m_sale.start(std::move(work), [this](const ReportSaleResponse& answer) {
        m_reportSaleResponse = answer;
        emit reportSaleResponseChanged();
    });
}

template <class Response, class UseCase>
void ReportStore::loadPage(StoreAction& action, UseCase& useCase, ReportQuery& query,
    std::optional<Response>& held, void (ReportStore::*changed)(), std::optional<qint64> page)
{
    // A page argument changes the stored query, so it stays in effect for later calls that give no
    // page. Example: getReportByDates(2) followed by getReportByDates() asks for page 2 both
    // times.
    if (page)
        query.page = *page;
    // The use case gets its own copy, while the stored query stays in place for the callback to
    // read when the answer arrives.
    ReportQuery sent = query;
    QCoro::Task<Response> work = useCase.call(std::move(sent));
    // The callback holds references to the store's own members, so it reads the query and writes
    // the answer in their current state.
    action.start(std::move(work), [this, &query, &held, changed](const Response& answer) {
        place(held, query, answer);
        emit(this->*changed)();
    });
}

template <class Response, class UseCase>
QCoro::Task<void> ReportStore::loadStockPage(StoreAction& action, UseCase& useCase,
    ReportQuery& query, std::optional<Response>& held, void (ReportStore::*changed)(),
    std::optional<qint64> page)
{
    if (page)
        query.page = *page;
    ReportQuery sent = query;
    QCoro::Task<Response> work = useCase.call(std::move(sent));
    // Unlike start, run hands back an outcome, so a failure can be reported once the load ends.
    QCoro::Task<ActionOutcome<Response>> run
        = action.run(std::move(work), [this, &query, &held, changed](const Response& answer) {
              place(held, query, answer);
              emit(this->*changed)();
          });
    ActionOutcome<Response> outcome = co_await std::move(run);
    // Failed, not superseded nor abandoned: the store is there and this was its newest load.
    if (outcome.status == ActionStatus::failed)
        emit stockReportFailed(outcome.error);
}

void ReportStore::getReportByCustomers(std::optional<qint64> page)
{
    loadPage(m_byCustomers, m_useCases.byCustomers, m_getReportByCustomersParams,
        m_reportByCustomersResponse, &ReportStore::reportByCustomersResponseChanged, page);
}

void ReportStore::getReportByCustomersUnpaid(std::optional<qint64> page)
{
    loadPage(m_byCustomersUnpaid, m_useCases.byCustomersUnpaid, m_getReportByCustomersUnpaidParams,
        m_reportByCustomersUnpaidResponse, &ReportStore::reportByCustomersUnpaidResponseChanged,
        page);
}

void ReportStore::getReportByDates(std::optional<qint64> page)
{
    loadPage(m_byDates, m_useCases.byDates, m_getReportByDatesParams, m_reportByDatesResponse,
        &ReportStore::reportByDatesResponseChanged, page);
}

void ReportStore::getReportByUsers(std::optional<qint64> page)
{
    loadPage(m_byUsers, m_useCases.byUsers, m_getReportByUsersParams, m_reportByUsersResponse,
        &ReportStore::reportByUsersResponseChanged, page);
}

void ReportStore::getReportStockProducts(std::optional<qint64> page)
{
    // detach means the caller does not wait; a failure reaches callers only through
    // stockReportFailed.
    detach(loadStockPage(m_stockProducts, m_useCases.stockProducts, m_getReportStockProductsParams,
        m_reportStockProductsResponse, &ReportStore::reportStockProductsResponseChanged, page));
}

void ReportStore::getReportStockIngredients(std::optional<qint64> page)
{
    detach(loadStockPage(m_stockIngredients, m_useCases.stockIngredients,
        m_getReportStockIngredientsParams, m_reportStockIngredientsResponse,
        &ReportStore::reportStockIngredientsResponseChanged, page));
}

QString ReportStore::toString() const
{
    // A running action reads as "pending", and an idle one as "completed".
    const auto future = [](const StoreAction& action) {
        return action.loading() ? QStringLiteral("pending") : QStringLiteral("completed");
    };
    QStringList lines;
    lines << QStringLiteral("getReportByCustomersFuture: %1").arg(future(m_byCustomers));
    lines
        << QStringLiteral("getReportByCustomersUnpaidFuture: %1").arg(future(m_byCustomersUnpaid));
    lines << QStringLiteral("getReportByUsersFuture: %1").arg(future(m_byUsers));
    lines << QStringLiteral("getReportByDatesFuture: %1").arg(future(m_byDates));
    lines << QStringLiteral("getReportSaleFuture: %1").arg(future(m_sale));
    lines << QStringLiteral("getReportStockProductsFuture: %1").arg(future(m_stockProducts));
    lines << QStringLiteral("getReportStockIngredientsFuture: %1").arg(future(m_stockIngredients));
    lines << QStringLiteral("reportByCustomersResponse: %1")
                 .arg(reportStoreDescribe(m_reportByCustomersResponse));
    // The by-customers query is described with the page and unpaid keys; every other query uses
    // the page key alone.
    lines << QStringLiteral("getReportByCustomersParams: %1")
                 .arg(
                     describeQuery(m_getReportByCustomersParams, ReportQuery::Keys::pageAndUnpaid));
    lines << QStringLiteral("reportByCustomersUnpaidResponse: %1")
                 .arg(reportStoreDescribe(m_reportByCustomersUnpaidResponse));
    lines << QStringLiteral("getReportByCustomersUnpaidParams: %1")
                 .arg(describeQuery(m_getReportByCustomersUnpaidParams));
    lines << QStringLiteral("reportByUsersResponse: %1")
                 .arg(reportStoreDescribe(m_reportByUsersResponse));
    lines << QStringLiteral("getReportByUsersParams: %1")
                 .arg(describeQuery(m_getReportByUsersParams));
    lines << QStringLiteral("reportByDatesResponse: %1")
                 .arg(reportStoreDescribe(m_reportByDatesResponse));
    lines << QStringLiteral("getReportByDatesParams: %1")
                 .arg(describeQuery(m_getReportByDatesParams));
    lines << QStringLiteral("getReportStockProductsParams: %1")
                 .arg(describeQuery(m_getReportStockProductsParams));
    lines << QStringLiteral("reportStockProductsResponse: %1")
                 .arg(reportStoreDescribe(m_reportStockProductsResponse));
    lines << QStringLiteral("getReportStockIngredientsParams: %1")
                 .arg(describeQuery(m_getReportStockIngredientsParams));
    lines << QStringLiteral("reportStockIngredientsResponse: %1")
                 .arg(reportStoreDescribe(m_reportStockIngredientsResponse));
    // The sale answer is shown only as set or null, with no row count.
    lines << QStringLiteral("reportSaleResponse: %1")
                 .arg(m_reportSaleResponse ? QStringLiteral("set") : QStringLiteral("null"));
    lines << QStringLiteral("loading: %1")
                 .arg(loading() ? QStringLiteral("true") : QStringLiteral("false"));
    return lines.join(QLatin1Char('\n'));
}
