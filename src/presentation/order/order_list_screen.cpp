/*
 * Backs the order list: a table model that turns each Order into cells by column key and role, a
 * helper that shapes its table view, a filter dialog and the screen itself. OrdersStore holds both
 * the loaded response and the query; the dialog writes the query and the screen reads the
 * response, re-rendering through showRows whenever the store or the product loader signals. The
 * dialog holds references to the screen's search text and dates, so they survive between openings,
 * while the store's query is reset when the screen is destroyed. A resize switches both model and
 * view between the wide table and the narrow two-cell list, which changes the columns, colours and
 * row height.
 */
#include "presentation/order/order_list_screen.h"

#include <algorithm>

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/product/store/product_store.h"
#include "utils/helpers.h"
#include "utils/widgets/barcode_keyboard_listener.h"
#include "utils/widgets/responsive.h"

namespace {

using OrderColumn = RecordTableModel<Order>::Column;

QString customerName(const Order& order)
{
    // An order with no customer, or a customer with no name, gives an empty string; the callers
    // turn that into "-".
    return order.customer ? order.customer->name.value_or(QString()) : QString();
}

bool isUnsent(const Order& order)
{
    // Two ways to be unsent: no id means the back end never took the order, and an order with an
    // id can still carry payments not yet sent.
    return !order.id || order.hasUnsyncPayments();
}

// An unsent order the back end refused to take: why, in its own words when it gave any.
QString refusalOf(const Order& order)
{
    // A sync error left on an order that is no longer unsent is ignored. An empty result means no
    // refusal, and every caller tests isEmpty.
    if (!order.syncError || !isUnsent(order))
        return {};
    const QString said = order.syncError->trimmed();
    // A blank or whitespace-only error gives the bare "sync_refused" text; otherwise the trimmed
    // message follows a colon.
    return said.isEmpty() ? translate("sync_refused")
                          : translate("sync_refused") + QStringLiteral(": ") + said;
}

std::vector<OrderColumn> orderColumns()
{
    // Each header is a lambda that translates when asked, so titles follow a language change. The
    // key pointer comes from string literals, which live for the whole program.
    const auto title = [](const char* key) { return [key] { return translate(key); }; };
    // The columns with no value function here (n_o, the amounts, summary and state) are filled by
    // key in OrderTableModel::data. Actions gets its cell from the row-action delegate.
    return {
        {QStringLiteral("n_o"), title("n_o"), {}, false},
        {QStringLiteral("order_number"), title("invoice_number"),
            [](const Order& o) {
                // A refused order shows the refusal in place of its number, so the reason can be
                // read in the wide table.
                const QString refused = refusalOf(o);
                return QVariant(
                    refused.isEmpty() ? o.orderNumber.value_or(QStringLiteral("-")) : refused);
            },
            false},
        {QStringLiteral("name"), title("customer_name"),
            [](const Order& o) {
                const QString name = customerName(o);
                return QVariant(name.isEmpty() ? QStringLiteral("-") : name);
            },
            false},
        {QStringLiteral("subtotal"), title("subtotal"), {}, false},
        {QStringLiteral("discount"), title("discount"), {}, false},
        {QStringLiteral("tax_amount"), title("tax"), {}, false},
        {QStringLiteral("total"), title("total"), {}, false},
        {QStringLiteral("received_amount"), title("cash"), {}, false},
        {QStringLiteral("by"), title("employee"),
            [](const Order& o) {
                return QVariant(o.user ? o.user->name.value_or(QString()) : QString());
            },
            false},
        {QStringLiteral("created_at"), title("date"),
            [](const Order& o) { return QVariant(helpers::getFormattedDateTime(o.createdAt)); },
            false},
        {QStringLiteral("actions"), title("actions"), {}, false},
        // The narrow list's two cells: amount and date at the left, paid amount and state at
        // the right.
        {QStringLiteral("summary"), [] { return QString(); }, {}, true},
        {QStringLiteral("state"), [] { return QString(); }, {}, true},
    };
}

// The filter's dates: a day from 1 January 2023 to today, the picker titled as its row.
FormParts::DateTimeOptions orderFilterDay(const char* titleKey)
{
    return {.titleKey = titleKey, .firstDay = QDate(2023, 1, 1), .upToToday = true, .now = {}};
}

} // namespace

OrderTableModel::OrderTableModel(QObject* parent) : RecordTableModel<Order>(orderColumns(), parent)
{ }

void OrderTableModel::setNarrow(bool narrow)
{
    // resizeEvent calls this on every resize. Returning early keeps a drag from emitting
    // dataChanged for the whole table each time.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    refreshRows();
}

void OrderTableModel::setShowsTax(bool shows)
{
    // Emits nothing. The screen sets it once in its constructor, before its first applyColumns.
    m_showsTax = shows;
}

void OrderTableModel::setCurrency(std::shared_ptr<Currency> currency)
{
    m_currency = std::move(currency);
    // Every amount's text depends on the currency, so all cells are asked again.
    refreshRows();
}

void OrderTableModel::refreshRows()
{
    // With no rows, index(-1, …) would be invalid, so nothing is emitted. With 3 rows and the 13
    // columns, the range is (0,0) to (2,12).
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool OrderTableModel::shownWhenWide(int column) const
{
    // Columns are told apart by key, not by position, here and in data().
    const QString key = headerData(column, Qt::Horizontal, ColumnKeyRole).toString();
    if (key == QLatin1String("summary") || key == QLatin1String("state"))
        return false;
    // In the wide table only the tax column is conditional; summary and state belong to the narrow
    // list alone.
    return key != QLatin1String("tax_amount") || m_showsTax;
}

QVariant OrderTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::shared_ptr<Order>& order = recordAt(index.row());
    // A null record gets the base model's answer rather than being dereferenced.
    if (!order)
        return RecordTableModel<Order>::data(index, role);
    const QString key = headerData(index.column(), Qt::Horizontal, ColumnKeyRole).toString();
    const Currency* currency = m_currency.get();
    const auto amount = [currency](std::optional<double> value) {
        return helpers::getAmountWithCurrency(value, currency);
    };

    // The two layouts tint different rows. An order with an id and a number but an unsent payment
    // is tinted in the narrow list only, and an order with an id but no number only in the wide
    // table.
    if (role == Qt::BackgroundRole) {
        if (m_narrow && isUnsent(*order))
            return roleColor(ColorRole::unsentBackground);
        if (!m_narrow && !order->orderNumber)
            return roleColor(ColorRole::unsentTint);
        return {};
    }
    if (role == Qt::ForegroundRole) {
        // The two cells judge payment differently: received_amount uses Order::isPaid, while state
        // compares received against total, with a missing value taken as 0. Total 100 and received
        // 60 make state red; both missing make it blue.
        if (key == QLatin1String("received_amount") || key == QLatin1String("state")) {
            const bool short_ = order->receivedAmount.value_or(0) < order->total.value_or(0);
            const bool paid = key == QLatin1String("state") ? !short_ : order->isPaid();
            return roleColor(paid ? ColorRole::infoText : ColorRole::dangerText);
        }
        // The other cells of an unsent narrow row take the text colour meant to go with the unsent
        // background.
        if (m_narrow && isUnsent(*order))
            return roleColor(ColorRole::onUnsent);
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (key == QLatin1String("n_o"))
            return int(Qt::AlignCenter);
        if (key == QLatin1String("state"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::ToolTipRole) {
        // Every cell of a refused row explains the refusal on hover. Without a refusal the role
        // falls through to the base model below.
        const QString refused = refusalOf(*order);
        if (!refused.isEmpty())
            return refused;
    }
    if (role != Qt::DisplayRole)
        return RecordTableModel<Order>::data(index, role);

    // The number is the row's place in the loaded list, not an id; rows from an appended page
    // continue the count.
    if (key == QLatin1String("n_o"))
        return index.row() + 1;
    if (key == QLatin1String("subtotal"))
        return amount(order->subtotal);
    if (key == QLatin1String("discount"))
        return order->getDisplayDiscount(currency);
    if (key == QLatin1String("tax_amount"))
        return amount(order->taxAmount);
    if (key == QLatin1String("total"))
        return amount(order->total);
    if (key == QLatin1String("received_amount"))
        return amount(order->receivedAmount);
    // The narrow left cell is two lines: the total, with the customer's name in parentheses when
    // there is a customer, then the date.
    if (key == QLatin1String("summary")) {
        QString first = amount(order->total);
        if (order->customer)
            first += u'(' + customerName(*order) + u')';
        return first + u'\n' + helpers::getFormattedDateTime(order->createdAt);
    }
    // The second line takes the first reason that applies: a refusal, then no id ("unsync"), then
    // unsent payments. A fully sent order leaves it empty under the received amount.
    if (key == QLatin1String("state")) {
        QString state;
        if (const QString refused = refusalOf(*order); !refused.isEmpty())
            state = refused;
        else if (!order->id)
            state = translate("unsync");
        else if (order->hasUnsyncPayments())
            state = translate("unsync_payment");
        return amount(order->receivedAmount) + u'\n' + state;
    }
    // order_number, name, by and created_at come from their column functions through the base
    // model.
    return RecordTableModel<Order>::data(index, role);
}

RowActionDelegate* shapeOrderTable(RecordTableView* view, OrderTableModel* model)
{
    view->setObjectName(QStringLiteral("orderTable"));
    view->setModel(model);
    // 52 is the wide row height; resizeEvent switches it to 60 for the narrow list's two-line
    // cells.
    view->verticalHeader()->setDefaultSectionSize(52);
    view->fitColumn(QStringLiteral("created_at"));
    // The caller connects the returned delegate's triggered signal, since the actions column has
    // no value of its own.
    return view->addRowAction(QStringLiteral("actions"),
        AppIcons::icon(QStringLiteral("visibility"), roleColor(ColorRole::viewAction)),
        translate("detail"));
}

// search, from and to are the screen's members. The screen is the dialog's parent, so they outlive
// the dialog.
OrderFilterDialog::OrderFilterDialog(OrdersStore& orders, QString& search,
    std::optional<QDate>& from, std::optional<QDate>& to, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("search"), translate("search"), parent),
      m_orders(orders), m_search(search), m_from(from), m_to(to),
      m_searchField(new QLineEdit(content())),
      m_fromButton(
          new FormParts::DateTimeField("filterFromButton", orderFilterDay("from"), content())),
      m_toButton(new FormParts::DateTimeField("filterToButton", orderFilterDay("to"), content()))
{
    setObjectName(QStringLiteral("orderFilterDialog"));
    setMinimumWidth(400);
    setClosesOnClickOutside(true);
    m_searchField->setObjectName(QStringLiteral("filterSearchField"));
    m_searchField->setPlaceholderText(translate("search") + QStringLiteral("..."));
    m_searchField->setMinimumHeight(40);
    // Reopening the dialog shows the text last typed into it.
    m_searchField->setText(m_search);
    for (QPushButton* button : {m_fromButton, m_toButton}) {
        button->setProperty("chip", true);
        button->setIcon(AppIcons::icon(QStringLiteral("schedule")));
        button->setMinimumHeight(36);
    }
    auto* reset = new QPushButton(translate("reset_filter"), content());
    reset->setObjectName(QStringLiteral("resetFilterButton"));
    reset->setProperty("variant", QStringLiteral("red"));
    cancelButton()->setText(translate("close"));

    auto* dates = new QFormLayout;
    dates->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dates->addRow(translate("from") + QStringLiteral(": "), m_fromButton);
    dates->addRow(translate("to") + QStringLiteral(": "), m_toButton);
    auto* line = new QFrame(content());
    line->setFrameShape(QFrame::HLine);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_searchField);
    layout->addLayout(dates);
    layout->addWidget(line);
    layout->addWidget(reset, 0, Qt::AlignLeft);

    // Each keystroke changes the store's query but loads nothing; the load happens on confirm.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        m_orders.getOrdersParams().search = text;
    });
    // The screen keeps only the date for showing it again, while the store's query gets the full
    // picked QDateTime.
    connect(m_fromButton, &FormParts::DateTimeField::picked, this, [this](const QDateTime& day) {
        m_from = day.date();
        m_orders.getOrdersParams().startDate = day;
    });
    connect(m_toButton, &FormParts::DateTimeField::picked, this, [this](const QDateTime& day) {
        m_to = day.date();
        m_orders.getOrdersParams().endDate = day;
    });
    connect(reset, &QPushButton::clicked, this, &OrderFilterDialog::reset);
    // The load runs detached and the handler returns true at once, so the dialog closes without
    // waiting for the orders.
    setConfirmHandler([this]() -> QCoro::Task<bool> {
        detach(m_orders.getOrders());
        co_return true;
    });
    showDates();
}

void OrderFilterDialog::showDates()
{
    const auto shown = [](const std::optional<QDate>& date) {
        // A kept date is shown as its start of day; a cleared one empties the field.
        return date ? std::optional<QDateTime>(date->startOfDay()) : std::nullopt;
    };
    m_fromButton->setValue(shown(m_from));
    m_toButton->setValue(shown(m_to));
}

void OrderFilterDialog::reset()
{
    // clear() fires textChanged, which writes an empty search into the screen and the query. The
    // search.reset() below must come after it to leave the query's search unset rather than empty.
    m_searchField->clear();
    m_from.reset();
    m_to.reset();
    GetOrdersParams& params = m_orders.getOrdersParams();
    params.startDate.reset();
    params.endDate.reset();
    params.search.reset();
    showDates();
    // Resetting loads page 1 at once, without waiting for confirm.
    detach(m_orders.getOrders(1));
}

OrderListScreen::OrderListScreen(QWidget* parent)
    : Screen(parent), m_orders(locator.get<OrdersStore>()), m_products(locator.get<ProductStore>()),
      m_context(locator.get<CurrentContext>()), m_model(new OrderTableModel(this)),
      m_view(new RecordTableView(this)), m_totals(plainLabel(QString(), this)),
      m_body(new PagedListBody(m_view, "accent", this)), m_sync(new QToolButton(this)),
      m_refresh(new QToolButton(this)), m_filter(new QToolButton(this))
{
    setObjectName(QStringLiteral("orderListScreen"));
    showBackButton();

    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_sync->setIcon(AppIcons::icon(QStringLiteral("sync")));
    m_sync->setIconSize({24, 24});
    m_sync->setFixedHeight(30);
    m_sync->setAutoRaise(true);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh")));
    m_refresh->setIconSize({24, 24});
    m_refresh->setAutoRaise(true);
    m_filter->setObjectName(QStringLiteral("filterButton"));
    m_filter->setIcon(AppIcons::icon(QStringLiteral("search")));
    m_filter->setIconSize({24, 24});
    m_filter->setAutoRaise(true);
    appBar()->addAction(m_sync);
    appBar()->addAction(m_refresh);
    appBar()->addAction(m_filter);

    m_totals->setObjectName(QStringLiteral("ordersTotals"));
    m_totals->setMinimumHeight(25);
    m_totals->setContentsMargins(12, 0, 12, 4);
    // The detail delegate is kept only long enough to connect its triggered signal below.
    RowActionDelegate* detail = shapeOrderTable(m_view, m_model);
    // The next page comes with "load_more" only, in both layouts: a second way to ask for it
    // would ask for the same page twice.
    m_body->setNextPageBy(PagedListBody::NextPageBy::Button);

    body()->addWidget(m_totals);
    body()->addWidget(m_body, 1);

    // A scanned code searches the orders; keys typed into the filter's field stay there.
    m_scanner = new BarcodeKeyboardListener(this, [this](const QString& code) {
        // Only the store's query changes, not m_search, so the filter dialog does not show the
        // scanned code.
        m_orders.getOrdersParams().search = code;
        detach(m_orders.getOrders());
    });

    watchErrors(m_orders.errorStore());
    // Each of these changes re-renders through showRows, which also passes the loading flag to the
    // body.
    connect(&m_orders, &OrdersStore::ordersChanged, this, &OrderListScreen::showRows);
    connect(
        &m_products, &ProductStore::loadingSaleProductsChanged, this, &OrderListScreen::showRows);
    connect(&m_orders, &OrdersStore::loadingOrdersChanged, this, &OrderListScreen::showRows);
    connect(&m_orders, &OrdersStore::sendingTempOrdersChanged, this, &OrderListScreen::showRows);
    connect(&m_context, &CurrentContext::primaryCurrencyChanged, this,
        [this] { m_model->setCurrency(m_context.primaryCurrency()); });
    connect(m_sync, &QToolButton::clicked, this, [this] {
        // Stops a second send from starting while one runs; showRows also disables the button
        // then.
        if (!m_orders.sendingTempOrders())
            m_orders.sendTempOrders();
    });
    connect(m_refresh, &QToolButton::clicked, this, &OrderListScreen::reload);
    connect(m_filter, &QToolButton::clicked, this, [this] { detach(openFilter()); });
    connect(m_body, &PagedListBody::nextPageWanted, this, &OrderListScreen::loadMore);
    connect(detail, &RowActionDelegate::triggered, this, &OrderListScreen::openDetail);
    connect(m_view, &RecordTableView::rowActivated, this, &OrderListScreen::openDetail);

    const std::shared_ptr<StoreModel>& store = m_context.store();
    // The tax column appears only when the store and both its tax name and rate are set.
    m_model->setShowsTax(store && store->taxName && store->taxRate);
    m_model->setCurrency(m_context.primaryCurrency());
    m_view->applyColumns();
    showRows();
    retranslate();
    // The load starts last, after columns, rows and title are in place, so the screen first shows
    // whatever the store already holds.
    detach(loadOnOpening());
}

OrderListScreen::~OrderListScreen()
{
    // A report's query does not outlive the visit: the next opening asks for page 1 of 20.
    m_orders.setGetOrdersParams(GetOrdersParams {});
}

QCoro::Task<void> OrderListScreen::loadOnOpening()
{
    // Something else is loading (the sale screen's products): the user refreshes or searches.
    if (m_products.loadingSaleProducts())
        co_return;
    // The awaited push can outlive the screen, and the QPointer tells whether this is still alive
    // afterwards.
    QPointer<OrderListScreen> self(this);
    // Pushing the unsent records first lets the list show them as the back end's; whatever it
    // answers, the list loads.
    co_await m_context.pushUnsentRecords();
    // The screen was closed during the push: touching members now would use a destroyed object.
    if (!self)
        co_return;
    co_await m_orders.getOrders();
}

void OrderListScreen::reload()
{
    // Refresh always starts again from page 1 with the current query.
    detach(m_orders.getOrders(1));
}

void OrderListScreen::loadMore()
{
    const auto& response = m_orders.ordersResponse();
    // A page on its way: pressing again would append the same rows twice.
    if (!response || !response->links || !response->links->next || m_orders.loadingOrders())
        return;
    // Page 2 loaded asks for 3. Without meta, current is 0 and page 1 is asked for again.
    const qint64 current = response->meta ? response->meta->currentPage.value_or(0) : 0;
    detach(m_orders.getOrders(current + 1));
}

void OrderListScreen::showRows()
{
    const auto& response = m_orders.ordersResponse();
    // No response or no data gives an empty list, which the body shows as empty.
    const OrderList rows = response && response->data ? *response->data : OrderList {};
    // The next page is appended and a payment changes rows in place: the rows above keep
    // their place and selection. Anything else is a new list.
    m_body->show(m_model, rows, m_products.loadingSaleProducts() || m_orders.loadingOrders(),
        response && response->links && response->links->next);
    m_view->applyColumns();

    // Only rows already loaded are checked; unsent orders on pages not yet loaded do not show the
    // sync button.
    const bool unsent = std::any_of(
        rows.begin(), rows.end(), [](const auto& order) { return order && isUnsent(*order); });
    m_sync->setVisible(unsent);
    m_sync->setEnabled(!m_orders.sendingTempOrders());
    // The title and totals read the same response, so they are redrawn with the rows.
    retranslate();
}

void OrderListScreen::showTotals()
{
    const auto& response = m_orders.ordersResponse();
    const Currency* currency = m_context.primaryCurrency().get();
    // Missing back-end totals start at 0.
    double all = response ? response->ordersTotalAll.value_or(0) : 0;
    double unpaid = response ? response->ordersTotalUnpaid.value_or(0) : 0;
    // Without the back end's totals (offline, only the orders kept here are listed) the strip
    // adds up the listed orders rather than reading 0 beside them.
    if (response && !response->ordersTotalAll && response->data) {
        for (const auto& order : *response->data) {
            if (!order)
                continue;
            all += order->total.value_or(0);
            unpaid += std::max(0.0, order->getReceivable());
        }
    }
    m_totals->setText(translate("orders_total") + QStringLiteral(": ")
        + helpers::getAmountWithCurrency(all, currency) + QStringLiteral(" - ")
        + translate("unpaid") + QStringLiteral(": ")
        + helpers::getAmountWithCurrency(unpaid, currency));
}

void OrderListScreen::retranslate()
{
    const auto& response = m_orders.ordersResponse();
    // shown counts the rows loaded across all pages so far; total is the back end's count for the
    // whole query.
    const qint64 shown = response && response->data ? qint64(response->data->size()) : 0;
    const qint64 total = response && response->meta ? response->meta->total.value_or(0) : 0;
    appBar()->setTitle(ListParts::pageTitle(translate("order_list"), shown, total));
    showTotals();
    m_sync->setToolTip(translate("sync"));
    m_refresh->setToolTip(translate("refresh"));
    m_filter->setToolTip(translate("search"));
    m_body->retranslate();
    m_model->retranslate();
}

void OrderListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Narrow is anything Responsive does not treat as desktop.
    const bool narrow = !Responsive::isDesktop(this);
    m_view->setNarrow(narrow);
    m_model->setNarrow(narrow);
    // Narrow mode changes which columns are shown, so they are applied again after the switch.
    m_view->applyColumns();
    m_view->verticalHeader()->setDefaultSectionSize(narrow ? 60 : 52);
    // Pull to refresh has no mouse gesture here: the narrow list has a refresh button.
    m_refresh->setVisible(narrow);
}

void OrderListScreen::openDetail(int row)
{
    // The view and the delegate report rows by number; one outside the model is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The detail screen shows the order the store holds, so it is set before navigating.
    m_orders.setOrder(m_model->recordAt(row));
    navigate(Routes::orderDetail);
}

QCoro::Task<void> OrderListScreen::openFilter()
{
    // The dialog can be destroyed while ask() is awaited, for example with the screen, and the
    // QPointer shows whether it still exists.
    QPointer<OrderFilterDialog> dialog
        = new OrderFilterDialog(m_orders, m_search, m_from, m_to, this);
    co_await dialog->ask();
    // Deleted only if it survived the wait, so a dialog already destroyed is not deleted twice.
    if (dialog)
        dialog->deleteLater();
}
