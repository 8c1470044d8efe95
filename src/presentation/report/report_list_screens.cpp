/*
 * Binds each report of the report store to a screen. Four paged reports go through
 * ReportPagesScreen, given a ReportSlot of store members, and the two stock reports go through
 * ReportStockScreen. Each constructor hands the base a setup and a lambda that builds the row
 * view, and calls start() last so that the store signals are already connected before the first
 * load. Activating a row builds a GetOrdersParams from the screen's filter and opens the order
 * list. Stock lines are grouped by item name before they are shown, and each stock screen sets its
 * query to today's date when destroyed.
 */
#include "presentation/report/report_list_screens.h"

#include <unordered_map>

#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "domain/params/list_params.h"
#include "presentation/context/current_context.h"
#include "presentation/report/store/report_store.h"
#include "utils/helpers.h"
#include "utils/widgets/common_widget.h"

namespace {

// The order list's query for a row: page 1 of 20 under the screen's dates and search.
GetOrdersParams ordersQuery(const ReportFilterValues& filter)
{
    // The order list opens on page 1 of 20 items. Only the dates and search are carried over here;
    // each rowActivated adds its own id or day.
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
    // A filter member with no field set, unlike the customers report, which sets paymentsRow.
    return {};
}

const Currency* currencyOf(const CurrentContext& context)
{
    // A raw pointer from the context's shared pointer, null when the context holds none.
    return context.primaryCurrency().get();
}

template <class Response>
std::vector<TotalWidget::Entry> totalsOf(
    const std::optional<Response>& response, const Currency* currency)
{
    // The three entries are count, total and unpaid total. With no answer or no count the count
    // reads as 0; an answer with ordersCount 12 gives formatNumber(12.0). Missing amounts reach
    // getAmountWithCurrency as nullopt.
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
    : ReportPagesScreen(
        {"reportByCustomersScreen", "report_by_customers",
            ReportFilterMember {.paymentsRow = true}},
        {&ReportStore::reportByCustomersResponse, &ReportStore::reportByCustomersResponseChanged,
            &ReportStore::getReportByCustomers, &ReportStore::getReportByCustomersParams,
            &ReportStore::setGetReportByCustomersParams},
        [this](const ReportByCustomer& row) {
            return reportRows::customer(row, currencyOf(m_context));
        },
        parent)
{
    // The base constructor has already connected the slot's change signal, so start() can show the
    // rows and load.
    start();
}

std::vector<TotalWidget::Entry> ReportByCustomersScreen::totals() const
{
    return totalsOf(response(), currencyOf(m_context));
}

void ReportByCustomersScreen::rowActivated(int row)
{
    GetOrdersParams params = ordersQuery(m_filter);
    // A row without a customer id opens customer 0, the id used for walk-in sales.
    params.customerId = recordAt(row)->customerId.value_or(0);
    // Only this report carries the filter's unpaid choice over to the order list.
    params.unpaid = m_filter.unpaid;
    openOrders(std::move(params));
}

// Unpaid

ReportByCustomersUnpaidScreen::ReportByCustomersUnpaidScreen(QWidget* parent)
    : ReportPagesScreen(
        {"reportByCustomersUnpaidScreen", "report_by_customers_unpaid",
            ReportFilterMember {.resetButton = false}},
        {&ReportStore::reportByCustomersUnpaidResponse,
            &ReportStore::reportByCustomersUnpaidResponseChanged,
            &ReportStore::getReportByCustomersUnpaid,
            &ReportStore::getReportByCustomersUnpaidParams,
            &ReportStore::setGetReportByCustomersUnpaidParams},
        [this](const ReportByCustomerUnpaid& row) {
            ReportRowView view;
            // A row with no customer, or a customer with no name, shows "WALK-IN". The contact
            // line appears only when there is a customer: phone and email joined by ", ", with a
            // missing part left empty.
            view.title = row.customer && row.customer->name ? *row.customer->name
                                                            : QStringLiteral("WALK-IN");
            view.amount
                = helpers::getAmountWithCurrency(row.ordersTotalUnpaid, currencyOf(m_context));
            if (row.customer)
                view.lines.push_back(ReportLine {ReportSpan {row.customer->phone.value_or(QString())
                    + QStringLiteral(", ") + row.customer->email.value_or(QString())}});
            return view;
        },
        parent)
{
    start();
}

ReportByCustomersUnpaidScreen::~ReportByCustomersUnpaidScreen()
{
    // The screen stops following the store before the held answer is cleared, so clearing it does
    // not place rows on a screen being destroyed. The base destructor then resets the query.
    disconnect(&m_reports, nullptr, this, nullptr);
    m_reports.setReportByCustomersUnpaidResponse(std::nullopt);
}

QString ReportByCustomersUnpaidScreen::summary() const
{
    const auto& held = response();
    // No answer, or an answer without a count, reads as 0, as in the totals.
    const std::optional<double> count = held && held->ordersCount
        ? std::optional<double>(static_cast<double>(*held->ordersCount))
        : std::optional<double>(0.0);
    return translate("orders_count") + QStringLiteral(": ") + helpers::formatNumber(count)
        + QStringLiteral(" - ") + translate("orders_total_unpaid") + QStringLiteral(": ")
        + helpers::getAmountWithCurrency(
            held ? held->ordersTotalUnpaid : std::nullopt, currencyOf(m_context));
}

void ReportByCustomersUnpaidScreen::rowActivated(int row)
{
    GetOrdersParams params = ordersQuery(m_filter);
    params.customerId = recordAt(row)->customerId.value_or(0);
    // The order list always gets unpaid orders here, whatever the filter holds.
    params.unpaid = true;
    openOrders(std::move(params));
}

// Dates

ReportByDatesScreen::ReportByDatesScreen(QWidget* parent)
    : ReportPagesScreen(
        {"reportByDatesScreen", "report_by_dates", withoutPayments()},
        {&ReportStore::reportByDatesResponse, &ReportStore::reportByDatesResponseChanged,
            &ReportStore::getReportByDates, &ReportStore::getReportByDatesParams,
            &ReportStore::setGetReportByDatesParams},
        [this](const ReportByDate& row) { return reportRows::date(row, currencyOf(m_context)); },
        parent)
{
    start();
}

std::vector<TotalWidget::Entry> ReportByDatesScreen::totals() const
{
    return totalsOf(response(), currencyOf(m_context));
}

void ReportByDatesScreen::rowActivated(int row)
{
    // The orders of that one day; a row whose date cannot be read opens nothing.
    const std::optional<QString>& date = recordAt(row)->date;
    // Only the first 10 characters are parsed, so a timestamp that carries a time part still gives
    // its day. Any other text gives an invalid date.
    const QDate day
        = date ? QDate::fromString(date->left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!day.isValid())
        return;
    GetOrdersParams params = ordersQuery(m_filter);
    // The start and end are both set to the start of that day.
    params.startDate = day.startOfDay();
    params.endDate = day.startOfDay();
    openOrders(std::move(params));
}

// Employees

ReportByUsersScreen::ReportByUsersScreen(QWidget* parent)
    : ReportPagesScreen(
        {"reportByUsersScreen", "report_by_employees", withoutPayments(), true},
        {&ReportStore::reportByUsersResponse, &ReportStore::reportByUsersResponseChanged,
            &ReportStore::getReportByUsers, &ReportStore::getReportByUsersParams,
            &ReportStore::setGetReportByUsersParams},
        [this](const ReportByUser& row) {
            return reportRows::user(row, currencyOf(m_context), QStringLiteral("-"), false);
        },
        parent)
{
    // The setup passes true as reloadsOnLanguageChange, so this report is asked for again after a
    // language change.
    start();
}

std::vector<TotalWidget::Entry> ReportByUsersScreen::totals() const
{
    return totalsOf(response(), currencyOf(m_context));
}

void ReportByUsersScreen::rowActivated(int row)
{
    GetOrdersParams params = ordersQuery(m_filter);
    // The user id is passed on as it is, even when it is empty.
    params.userId = recordAt(row)->userId;
    openOrders(std::move(params));
}

// Stock movements

namespace {

QString nameOrNull(const std::optional<QString>& name)
{
    // Missing names all become the literal key "null", so every unnamed item falls into one group.
    return name.value_or(QStringLiteral("null"));
}

ReportTone toneOf(const std::optional<QString>& operation)
{
    // The map is built once. A missing operation, or one not in the map, gets the normal tone.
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
        // A missing operation looks up the translation key "operation_null".
        const QString operation = line->operation.value_or(QStringLiteral("null"));
        // Each line has two spans: the operation with its quantity in the operation's tone, then
        // the cost in normal tone. A missing quantity or cost reads as 0.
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
    // index maps a key to its position in groups, so each line finds its group with one lookup
    // while groups keep the order they were first seen in.
    std::vector<std::shared_ptr<StockGroup>> groups;
    std::unordered_map<QString, size_t> index;
    for (const auto& line : lines) {
        if (!line)
            continue;
        QString key;
        if (ingredients) {
            key = nameOrNull(line->ingredientName);
        } else {
            // A product key always ends in a space, followed by the variant in brackets when there
            // is one: "Tea " or "Tea (large)". So the same product with and without a variant
            // forms two groups.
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
            return stockGroupView(group, currencyOf(m_context));
        }),
        parent),
      m_ingredients(ingredients), m_rows(static_cast<ReportRowModel<StockGroup>*>(listModel()))
{
    // Only the change signal of the chosen stock report is followed.
    connect(&m_reports,
        ingredients ? &ReportStore::reportStockIngredientsResponseChanged
                    : &ReportStore::reportStockProductsResponseChanged,
        this, &ReportStockScreen::showRows);
    // The store tells stock report failures itself, as a notification.
    connect(&m_reports, &ReportStore::stockReportFailed, this,
        [](const QString& message) { CommonWidget::toast(message); });
    // start() comes after both connections, so the first answer reaches showRows.
    start();
}

ReportStockScreen::~ReportStockScreen()
{
    // What is replaced below is for the next visit: this screen no longer follows the store.
    disconnect(&m_reports, nullptr, this, nullptr);
    // The next visit shows today's movements.
    const QDateTime now = m_clock.currentDateTime();
    ReportQuery fresh;
    fresh.startDate = now;
    fresh.endDate = now;
    setQuery(fresh);
}

std::vector<std::shared_ptr<ReportStock>> ReportStockScreen::lines() const
{
    return m_ingredients ? reportRowsOf(m_reports.reportStockIngredientsResponse())
                         : reportRowsOf(m_reports.reportStockProductsResponse());
}

void ReportStockScreen::showRows()
{
    // Groups are rebuilt from every answer: a group may gain lines anywhere in the list.
    placeRows(m_rows, groupStockLines(lines(), m_ingredients));
}

int ReportStockScreen::heldRows() const
{
    // Stock lines are counted, not groups, so the list shows and the empty text hides whenever the
    // answer has any line.
    return static_cast<int>(lines().size());
}

void ReportStockScreen::load(std::optional<qint64> page)
{
    // The page is passed on as given, although the stock screens report no next page.
    if (m_ingredients)
        m_reports.getReportStockIngredients(page);
    else
        m_reports.getReportStockProducts(page);
}

// The stock screens keep no search text of their own: the text goes only into the query.
ReportQuery& ReportStockScreen::query()
{
    if (m_ingredients)
        return m_reports.getReportStockIngredientsParams();
    return m_reports.getReportStockProductsParams();
}

void ReportStockScreen::setQuery(ReportQuery fresh)
{
    // The store is told through its setter, so the replaced query is the store's own and not just
    // a copy here.
    if (m_ingredients)
        m_reports.setGetReportStockIngredientsParams(std::move(fresh));
    else
        m_reports.setGetReportStockProductsParams(std::move(fresh));
}
