#include "presentation/report/report_list_screens.h"

#include <unordered_map>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/session/app_session.h"
#include "core/time/clock.h"
#include "domain/params/list_params.h"
#include "presentation/report/store/report_store.h"
#include "presentation/store/store/store_store.h"
#include "utils/helpers.h"
#include "utils/widgets/common_widget.h"

namespace {

template <class Response>
std::vector<std::shared_ptr<typename Response::Element>> reportListRowsOf(
    const std::optional<Response>& response)
{
    if (response && response->data)
        return *response->data;
    return {};
}

template <class Response> bool nextPage(const std::optional<Response>& response)
{
    return response && response->links && response->links->next;
}

template <class Response> qint64 reportListPageOf(const std::optional<Response>& response)
{
    return response && response->meta ? response->meta->currentPage.value_or(0) : 0;
}

// The one date or search text the user changed, written into a report's query.
void writeInto(ReportPageParams& query, const ReportFilterValues& filter, ReportFilterField field)
{
    switch (field) {
    case ReportFilterField::search:
        query.search = filter.search;
        break;
    case ReportFilterField::startDate:
        query.startDate = filter.startDate;
        break;
    case ReportFilterField::endDate:
        query.endDate = filter.endDate;
        break;
    case ReportFilterField::unpaid:
        break;
    }
}

// The order list's query for a row: page 1 of 20 under the screen's dates and search.
GetOrdersParams ordersQuery(const ReportFilterValues& filter)
{
    GetOrdersParams params;
    params.page = 1;
    params.itemsPerPage = 20;
    params.startDate = filter.startDate;
    params.endDate = filter.endDate;
    params.search = filter.search;
    return params;
}

ReportFilterMember withoutPayments()
{
    return {};
}

const Currency* currencyOf(StoreStore& stores)
{
    return stores.primaryCurrency().get();
}

template <class Response>
std::vector<TotalWidget::Entry> totalsOf(
    const std::optional<Response>& response, const Currency* currency)
{
    return {
        {translate("orders_count"),
            helpers::formatNumber(response && response->ordersCount
                    ? std::optional<double>(static_cast<double>(*response->ordersCount))
                    : std::optional<double>(0.0))},
        {translate("orders_total"),
            helpers::getAmountWithCurrency(
                response ? response->ordersTotal : std::nullopt, currency)},
        {translate("orders_total_unpaid"),
            helpers::getAmountWithCurrency(
                response ? response->ordersTotalUnpaid : std::nullopt, currency)},
    };
}

} // namespace

// Customers

ReportByCustomersScreen::ReportByCustomersScreen(QWidget* parent)
    : ReportListScreen({"reportByCustomersScreen", "report_by_customers",
                           ReportFilterMember {.paymentsRow = true}},
        new ReportRowModel<ReportByCustomer>([this](const ReportByCustomer& row) {
            return reportRows::customer(row, currencyOf(m_stores));
        }),
        parent),
      m_rows(static_cast<ReportRowModel<ReportByCustomer>*>(listModel()))
{
    connect(&m_reports, &ReportStore::reportByCustomersResponseChanged, this,
        &ReportByCustomersScreen::showRows);
    start();
}

ReportByCustomersScreen::~ReportByCustomersScreen()
{
    // What is replaced below is for the next visit: this screen no longer follows the store.
    disconnect(&m_reports, nullptr, this, nullptr);
    // The next visit starts without a filter, on the first page.
    m_reports.setGetReportByCustomersParams({});
}

void ReportByCustomersScreen::showRows()
{
    placeRows(m_rows, reportListRowsOf(m_reports.reportByCustomersResponse()));
}

int ReportByCustomersScreen::heldRows() const
{
    return static_cast<int>(reportListRowsOf(m_reports.reportByCustomersResponse()).size());
}

bool ReportByCustomersScreen::hasNextPage() const
{
    return nextPage(m_reports.reportByCustomersResponse());
}

qint64 ReportByCustomersScreen::currentPage() const
{
    return reportListPageOf(m_reports.reportByCustomersResponse());
}

void ReportByCustomersScreen::load(std::optional<qint64> page)
{
    m_reports.getReportByCustomers(page);
}

void ReportByCustomersScreen::writeFilter(ReportFilterField field)
{
    GetReportByCustomersParams& query = m_reports.getReportByCustomersParams();
    writeInto(query, m_filter, field);
    if (field == ReportFilterField::unpaid)
        query.unpaid = m_filter.unpaid;
}

void ReportByCustomersScreen::replaceQuery()
{
    GetReportByCustomersParams fresh;
    fresh.page = 1;
    m_reports.setGetReportByCustomersParams(fresh);
}

std::vector<TotalWidget::Entry> ReportByCustomersScreen::totals() const
{
    return totalsOf(m_reports.reportByCustomersResponse(), currencyOf(m_stores));
}

void ReportByCustomersScreen::rowActivated(int row)
{
    const auto& record = m_rows->recordAt(row);
    GetOrdersParams params = ordersQuery(m_filter);
    params.customerId = record->customerId.value_or(0);
    params.unpaid = m_filter.unpaid;
    openOrders(std::move(params));
}

// Unpaid

ReportByCustomersUnpaidScreen::ReportByCustomersUnpaidScreen(QWidget* parent)
    : ReportListScreen({"reportByCustomersUnpaidScreen", "report_by_customers_unpaid",
                           ReportFilterMember {.resetButton = false}},
        new ReportRowModel<ReportByCustomerUnpaid>([this](const ReportByCustomerUnpaid& row) {
            ReportRowView view;
            view.title = row.customer && row.customer->name ? *row.customer->name
                                                            : QStringLiteral("WALK-IN");
            view.amount
                = helpers::getAmountWithCurrency(row.ordersTotalUnpaid, currencyOf(m_stores));
            if (row.customer)
                view.lines.push_back(ReportLine {ReportSpan {row.customer->phone.value_or(QString())
                    + QStringLiteral(", ") + row.customer->email.value_or(QString())}});
            return view;
        }),
        parent),
      m_rows(static_cast<ReportRowModel<ReportByCustomerUnpaid>*>(listModel()))
{
    connect(&m_reports, &ReportStore::reportByCustomersUnpaidResponseChanged, this,
        &ReportByCustomersUnpaidScreen::showRows);
    start();
}

ReportByCustomersUnpaidScreen::~ReportByCustomersUnpaidScreen()
{
    // What is replaced below is for the next visit: this screen no longer follows the store.
    disconnect(&m_reports, nullptr, this, nullptr);
    m_reports.setGetReportByCustomersUnpaidParams({});
    m_reports.setReportByCustomersUnpaidResponse(std::nullopt);
}

void ReportByCustomersUnpaidScreen::showRows()
{
    placeRows(m_rows, reportListRowsOf(m_reports.reportByCustomersUnpaidResponse()));
}

int ReportByCustomersUnpaidScreen::heldRows() const
{
    return static_cast<int>(reportListRowsOf(m_reports.reportByCustomersUnpaidResponse()).size());
}

bool ReportByCustomersUnpaidScreen::hasNextPage() const
{
    return nextPage(m_reports.reportByCustomersUnpaidResponse());
}

qint64 ReportByCustomersUnpaidScreen::currentPage() const
{
    return reportListPageOf(m_reports.reportByCustomersUnpaidResponse());
}

void ReportByCustomersUnpaidScreen::load(std::optional<qint64> page)
{
    m_reports.getReportByCustomersUnpaid(page);
}

void ReportByCustomersUnpaidScreen::writeFilter(ReportFilterField field)
{
    writeInto(m_reports.getReportByCustomersUnpaidParams(), m_filter, field);
}

void ReportByCustomersUnpaidScreen::replaceQuery()
{
    GetReportByCustomersUnpaidParams fresh;
    fresh.page = 1;
    m_reports.setGetReportByCustomersUnpaidParams(fresh);
}

QString ReportByCustomersUnpaidScreen::summary() const
{
    const auto& response = m_reports.reportByCustomersUnpaidResponse();
    const std::optional<double> count = response && response->ordersCount
        ? std::optional<double>(static_cast<double>(*response->ordersCount))
        : std::optional<double>(0.0);
    return translate("orders_count") + QStringLiteral(": ") + helpers::formatNumber(count)
        + QStringLiteral(" - ") + translate("orders_total_unpaid") + QStringLiteral(": ")
        + helpers::getAmountWithCurrency(
            response ? response->ordersTotalUnpaid : std::nullopt, currencyOf(m_stores));
}

void ReportByCustomersUnpaidScreen::rowActivated(int row)
{
    GetOrdersParams params = ordersQuery(m_filter);
    params.customerId = m_rows->recordAt(row)->customerId.value_or(0);
    params.unpaid = true;
    openOrders(std::move(params));
}

// Dates

ReportByDatesScreen::ReportByDatesScreen(QWidget* parent)
    : ReportListScreen({"reportByDatesScreen", "report_by_dates", withoutPayments()},
        new ReportRowModel<ReportByDate>([this](const ReportByDate& row) {
            return reportRows::date(row, currencyOf(m_stores));
        }),
        parent),
      m_rows(static_cast<ReportRowModel<ReportByDate>*>(listModel()))
{
    connect(&m_reports, &ReportStore::reportByDatesResponseChanged, this,
        &ReportByDatesScreen::showRows);
    start();
}

ReportByDatesScreen::~ReportByDatesScreen()
{
    // What is replaced below is for the next visit: this screen no longer follows the store.
    disconnect(&m_reports, nullptr, this, nullptr);
    m_reports.setGetReportByDatesParams({});
}

void ReportByDatesScreen::showRows()
{
    placeRows(m_rows, reportListRowsOf(m_reports.reportByDatesResponse()));
}

int ReportByDatesScreen::heldRows() const
{
    return static_cast<int>(reportListRowsOf(m_reports.reportByDatesResponse()).size());
}

bool ReportByDatesScreen::hasNextPage() const
{
    return nextPage(m_reports.reportByDatesResponse());
}

qint64 ReportByDatesScreen::currentPage() const
{
    return reportListPageOf(m_reports.reportByDatesResponse());
}

void ReportByDatesScreen::load(std::optional<qint64> page)
{
    m_reports.getReportByDates(page);
}

void ReportByDatesScreen::writeFilter(ReportFilterField field)
{
    writeInto(m_reports.getReportByDatesParams(), m_filter, field);
}

void ReportByDatesScreen::replaceQuery()
{
    GetReportByDatesParams fresh;
    fresh.page = 1;
    m_reports.setGetReportByDatesParams(fresh);
}

std::vector<TotalWidget::Entry> ReportByDatesScreen::totals() const
{
    return totalsOf(m_reports.reportByDatesResponse(), currencyOf(m_stores));
}

void ReportByDatesScreen::rowActivated(int row)
{
    // The orders of that one day; a row whose date cannot be read opens nothing.
    const std::optional<QString>& date = m_rows->recordAt(row)->date;
    const QDate day
        = date ? QDate::fromString(date->left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!day.isValid())
        return;
    GetOrdersParams params = ordersQuery(m_filter);
    params.startDate = day.startOfDay();
    params.endDate = day.startOfDay();
    openOrders(std::move(params));
}

// Employees

ReportByUsersScreen::ReportByUsersScreen(QWidget* parent)
    : ReportListScreen({"reportByUsersScreen", "report_by_employees", withoutPayments(), true},
        new ReportRowModel<ReportByUser>([this](const ReportByUser& row) {
            return reportRows::user(row, currencyOf(m_stores), QStringLiteral("-"), false);
        }),
        parent),
      m_rows(static_cast<ReportRowModel<ReportByUser>*>(listModel()))
{
    connect(&m_reports, &ReportStore::reportByUsersResponseChanged, this,
        &ReportByUsersScreen::showRows);
    start();
}

ReportByUsersScreen::~ReportByUsersScreen()
{
    // What is replaced below is for the next visit: this screen no longer follows the store.
    disconnect(&m_reports, nullptr, this, nullptr);
    m_reports.setGetReportByUsersParams({});
}

void ReportByUsersScreen::showRows()
{
    placeRows(m_rows, reportListRowsOf(m_reports.reportByUsersResponse()));
}

int ReportByUsersScreen::heldRows() const
{
    return static_cast<int>(reportListRowsOf(m_reports.reportByUsersResponse()).size());
}

void ReportByUsersScreen::load(std::optional<qint64> page)
{
    m_reports.getReportByUsers(page);
}

void ReportByUsersScreen::writeFilter(ReportFilterField field)
{
    writeInto(m_reports.getReportByUsersParams(), m_filter, field);
}

void ReportByUsersScreen::replaceQuery()
{
    GetReportByUsersParams fresh;
    fresh.page = 1;
    m_reports.setGetReportByUsersParams(fresh);
}

std::vector<TotalWidget::Entry> ReportByUsersScreen::totals() const
{
    return totalsOf(m_reports.reportByUsersResponse(), currencyOf(m_stores));
}

void ReportByUsersScreen::rowActivated(int row)
{
    GetOrdersParams params = ordersQuery(m_filter);
    params.userId = m_rows->recordAt(row)->userId;
    openOrders(std::move(params));
}

// Stock movements

namespace {

QString nameOrNull(const std::optional<QString>& name)
{
    return name.value_or(QStringLiteral("null"));
}

ReportTone toneOf(const std::optional<QString>& operation)
{
    static const std::unordered_map<QString, ReportTone> tones {
        {QStringLiteral("add"), ReportTone::green}, {QStringLiteral("delete"), ReportTone::red},
        {QStringLiteral("defective"), ReportTone::red}, {QStringLiteral("lost"), ReportTone::red},
        {QStringLiteral("sale"), ReportTone::blue}, {QStringLiteral("use"), ReportTone::lightBlue}};
    if (!operation)
        return ReportTone::normal;
    const auto it = tones.find(*operation);
    return it == tones.end() ? ReportTone::normal : it->second;
}

ReportRowView stockGroupView(const StockGroup& group, const Currency* currency)
{
    ReportRowView view;
    view.title = group.key;
    for (const auto& line : group.lines) {
        const QString operation = line->operation.value_or(QStringLiteral("null"));
        view.lines.push_back({
            {translate(QStringLiteral("operation_") + operation) + QStringLiteral(": ")
                    + helpers::formatNumber(line->totalQuantity.value_or(0)),
                toneOf(line->operation)},
            {QStringLiteral(", ") + translate("cost") + QStringLiteral(": ")
                    + helpers::getAmountWithCurrency(line->totalCost.value_or(0), currency),
                ReportTone::normal},
        });
    }
    return view;
}

} // namespace

std::vector<std::shared_ptr<StockGroup>> groupStockLines(
    const std::vector<std::shared_ptr<ReportStock>>& lines, bool ingredients)
{
    std::vector<std::shared_ptr<StockGroup>> groups;
    std::unordered_map<QString, size_t> index;
    for (const auto& line : lines) {
        if (!line)
            continue;
        QString key;
        if (ingredients) {
            key = nameOrNull(line->ingredientName);
        } else {
            key = nameOrNull(line->productName) + QLatin1Char(' ');
            if (line->variantName)
                key += QLatin1Char('(') + *line->variantName + QLatin1Char(')');
        }
        const auto found = index.find(key);
        if (found == index.end()) {
            index.emplace(key, groups.size());
            groups.push_back(std::make_shared<StockGroup>(StockGroup {key, {line}}));
        } else {
            groups[found->second]->lines.push_back(line);
        }
    }
    return groups;
}

ReportStockScreen::ReportStockScreen(bool ingredients, QWidget* parent)
    : ReportListScreen({ingredients ? "reportStockIngredientsScreen" : "reportStockProductsScreen",
                           ingredients ? "report_stock_ingredients" : "report_stock_products",
                           withoutPayments(), true},
        new ReportRowModel<StockGroup>([this](const StockGroup& group) {
            return stockGroupView(group, currencyOf(m_stores));
        }),
        parent),
      m_ingredients(ingredients), m_rows(static_cast<ReportRowModel<StockGroup>*>(listModel()))
{
    connect(&m_reports,
        ingredients ? &ReportStore::reportStockIngredientsResponseChanged
                    : &ReportStore::reportStockProductsResponseChanged,
        this, &ReportStockScreen::showRows);
    // The store tells stock report failures itself, as a notification; an unauthenticated
    // answer signs out here as on every screen.
    connect(&m_reports, &ReportStore::stockReportFailed, this, [](const QString& message) {
        CommonWidget::toast(message);
        detach(redirectIfUnauthenticated(locator.get<AppSession>(), message));
    });
    start();
}

ReportStockScreen::~ReportStockScreen()
{
    // What is replaced below is for the next visit: this screen no longer follows the store.
    disconnect(&m_reports, nullptr, this, nullptr);
    // The next visit shows today's movements.
    const QDateTime now = m_clock.currentDateTime();
    if (m_ingredients) {
        GetReportStockIngredientsParams fresh;
        fresh.startDate = now;
        fresh.endDate = now;
        m_reports.setGetReportStockIngredientsParams(fresh);
    } else {
        GetReportStockProductsParams fresh;
        fresh.startDate = now;
        fresh.endDate = now;
        m_reports.setGetReportStockProductsParams(fresh);
    }
}

std::vector<std::shared_ptr<ReportStock>> ReportStockScreen::lines() const
{
    return m_ingredients ? reportListRowsOf(m_reports.reportStockIngredientsResponse())
                         : reportListRowsOf(m_reports.reportStockProductsResponse());
}

void ReportStockScreen::showRows()
{
    // Groups are rebuilt from every answer: a group may gain lines anywhere in the list.
    placeRows(m_rows, groupStockLines(lines(), m_ingredients));
}

int ReportStockScreen::heldRows() const
{
    return static_cast<int>(lines().size());
}

void ReportStockScreen::load(std::optional<qint64> page)
{
    if (m_ingredients)
        m_reports.getReportStockIngredients(page);
    else
        m_reports.getReportStockProducts(page);
}

ReportPageParams& ReportStockScreen::query()
{
    if (m_ingredients)
        return m_reports.getReportStockIngredientsParams();
    return m_reports.getReportStockProductsParams();
}

void ReportStockScreen::writeFilter(ReportFilterField field)
{
    // The stock screens keep no search text of their own: the text goes only into the query.
    writeInto(query(), m_filter, field);
}

void ReportStockScreen::replaceQuery()
{
    if (m_ingredients) {
        GetReportStockIngredientsParams fresh;
        fresh.page = 1;
        m_reports.setGetReportStockIngredientsParams(fresh);
    } else {
        GetReportStockProductsParams fresh;
        fresh.page = 1;
        m_reports.setGetReportStockProductsParams(fresh);
    }
}
