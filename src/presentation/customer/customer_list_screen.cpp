/*
 * Shows the store's customer list and routes the user to the customer form. CustomerTableModel
 * turns each Customer into the columns below and colours unsent rows when asked.
 * CustomerListScreen asks CustomerStore for pages and redraws through showRows whenever the
 * store's response or loading state changes. It feeds the same model to the paged table and to the
 * search page. Edit and add both put a customer and an action type into the store before
 * navigating, because the form reads them from there. The destructor resets the store's query and
 * response, so nothing carries over to the next visit.
 */
#include "presentation/customer/customer_list_screen.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/color_roles.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/record_search_page.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/widgets/product_grid.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

namespace {

using CustomerColumn = RecordTableModel<Customer>::Column;

// Turns an absent value into an empty string, so an absent cell shows blank rather than an invalid
// QVariant.
QVariant text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// Always puts the separator between the two parts: a customer with only the phone "123" gives ",
// 123", and one with neither gives ", ".
QString emailAndPhone(const Customer& c)
{
    return c.email.value_or(QString()) + QStringLiteral(", ") + c.phone.value_or(QString());
}

// The keys are what data(), leaveOut, fitColumn and addRowAction match on, so renaming one means
// renaming it in each of those places. Columns given no value function (n_o, avatar, unsync,
// actions) are filled by CustomerTableModel::data or by the view's row action.
std::vector<CustomerColumn> customerColumns()
{
    return {
        {QStringLiteral("n_o"), [] { return translate("n_o"); }, {}, false},
        {QStringLiteral("avatar"), [] { return translate("avatar"); }, {}, true},
        {QStringLiteral("name"), [] { return translate("customer_name"); },
            [](const Customer& c) { return text(c.name); }, true},
        {QStringLiteral("contact"), [] { return QString(); },
            [](const Customer& c) { return QVariant(emailAndPhone(c)); }, true, {}, false},
        // The search page's subtitle: the comma only between an email and a phone.
        {QStringLiteral("search_contact"), [] { return QString(); },
            [](const Customer& c) { return QVariant(c.getEmailPhone()); }, true, {}, false},
        {QStringLiteral("email"), [] { return translate("email"); },
            [](const Customer& c) { return text(c.email); }, false},
        {QStringLiteral("phone"), [] { return translate("phone"); },
            [](const Customer& c) { return text(c.phone); }, false},
        {QStringLiteral("address"), [] { return translate("address"); },
            [](const Customer& c) { return text(c.address); }, false},
        {QStringLiteral("by"), [] { return translate("employee"); },
            [](const Customer& c) {
                // The employee is optional on a customer; without one the cell is empty.
                return QVariant(c.user ? c.user->name.value_or(QString()) : QString());
            },
            false},
        {QStringLiteral("created_at"), [] { return translate("date"); },
            [](const Customer& c) { return QVariant(helpers::getFormattedDateTime(c.createdAt)); },
            false},
        {QStringLiteral("unsync"), [] { return QString(); }, {}, true, {}, false},
        {QStringLiteral("actions"), [] { return translate("actions"); }, {}, false},
    };
}

// The picture this program wrote, else the one at the back end's address (loaded once per
// run; onLoaded runs when it arrives), else the placeholder.
QPixmap avatarOf(const Customer& customer, const std::function<void()>& onLoaded)
{
    // productPicture is the lookup the product grid uses, so customer pictures share its
    // once-per-run loading.
    const QImage picture = productPicture(customer.avatarUpload.value_or(QString()),
        customer.avatarUrl.value_or(QString()), onLoaded);
    // KeepAspectRatioByExpanding covers the 40×40 icon size set on the view, so one side can come
    // out larger: a 200×100 picture becomes 80×40.
    return QPixmap::fromImage(
        picture.scaled(40, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

} // namespace

CustomerTableModel::CustomerTableModel(QObject* parent)
    : RecordTableModel<Customer>(customerColumns(), parent)
{ }

// Setting the same value again does nothing. Otherwise every cell is reported changed, so the
// colours and the "unsync" text repaint. An empty model is skipped, because index(-1, -1) would be
// invalid.
void CustomerTableModel::setMarkUnsynced(bool mark)
{
    if (mark == m_markUnsynced)
        return;
    m_markUnsynced = mark;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant CustomerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The column is found by its key, not its number, so the checks below follow the keys of
    // customerColumns.
    const QString key = headerData(index.column(), Qt::Horizontal, ColumnKeyRole).toString();
    const std::shared_ptr<Customer>& customer = recordAt(index.row());
    // A row without a record gets only the base model's answer.
    if (!customer)
        return RecordTableModel<Customer>::data(index, role);
    // Marking needs both the narrow layout (set from resizeEvent) and a customer that shouldSync()
    // reports as unsent.
    const bool unsynced = m_markUnsynced && customer->shouldSync();
    if (role == Qt::BackgroundRole && unsynced)
        return roleColor(ColorRole::unsentBackground);
    if (role == Qt::ForegroundRole && unsynced)
        return roleColor(ColorRole::onUnsent);
    // The number counts rows as loaded, pages appended included: row 0 shows 1, and the first row
    // of a second 20-row page shows 21.
    if (key == QLatin1String("n_o") && role == Qt::DisplayRole)
        return index.row() + 1;
    if (key == QLatin1String("n_o") && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (key == QLatin1String("avatar") && role == Qt::DecorationRole) {
        // The picture can arrive after the model is destroyed or its rows are replaced. The
        // QPointer and the persistent index let the callback notice either case and stay silent.
        // The const_cast is needed because data() is const but must emit.
        QPointer<const CustomerTableModel> self(this);
        const QPersistentModelIndex at(index);
        return avatarOf(*customer, [self, at] {
            if (self && at.isValid())
                emit const_cast<CustomerTableModel*>(self.data())->dataChanged(at, at);
        });
    }
    // The unsync column is text only while marking is on, so on a wide window it stays empty.
    if (key == QLatin1String("unsync") && role == Qt::DisplayRole)
        return unsynced ? translate("unsync") : QString();
    if (key == QLatin1String("unsync") && role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return RecordTableModel<Customer>::data(index, role);
}

CustomerListScreen::CustomerListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<CustomerStore>()),
      m_context(locator.get<CurrentContext>()), m_model(new CustomerTableModel(this)),
      m_view(new RecordTableView(this)), m_body(new PagedListBody(m_view, "accent", this)),
      m_sync(new QToolButton(this)), m_search(new QToolButton(this)),
      m_refresh(ListParts::appBarButton("refreshButton", "refresh", this))
{
    setObjectName(QStringLiteral("customerListScreen"));
    showBackButton();
    appBar()->addAction(m_refresh);

    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_sync->setIcon(AppIcons::icon(QStringLiteral("sync_problem")));
    m_sync->setAutoRaise(true);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setIcon(AppIcons::icon(QStringLiteral("search")));
    m_search->setAutoRaise(true);
    appBar()->addAction(m_sync);
    appBar()->addAction(m_search);

    m_view->setObjectName(QStringLiteral("customerTable"));
    m_view->setModel(m_model);
    // The table leaves out the search page's contact column, and the search page leaves out this
    // one (see openSearch), so each view shows a single contact format.
    m_view->leaveOut(QStringLiteral("search_contact"));
    m_view->setIconSize(QSize(40, 40));
    m_view->fitColumn(QStringLiteral("avatar"));
    // 56 pixels leaves room around the 40-pixel avatar.
    m_view->verticalHeader()->setDefaultSectionSize(56);
    RowActionDelegate* editAction = m_view->addRowAction(QStringLiteral("actions"),
        AppIcons::icon(QStringLiteral("edit"), roleColor(ColorRole::editAction)),
        translate("edit"));
    body()->addWidget(m_body, 1);

    QToolButton* add = addFloatingButton(QStringLiteral("addCustomerButton"));
    AppIcons::setButtonIcon(add, QStringLiteral("add"));

    watchErrors(m_store.errorStore());
    // Both signals redraw, so rows and the loading indicator follow every store change, including
    // changes started elsewhere, such as the form's save reloading page 1.
    connect(
        &m_store, &CustomerStore::customersResponseChanged, this, &CustomerListScreen::showRows);
    connect(&m_store, &CustomerStore::loadingChanged, this, &CustomerListScreen::showRows);
    connect(m_sync, &QToolButton::clicked, this, [this] { detach(m_store.syncCustomers()); });
    connect(m_search, &QToolButton::clicked, this, &CustomerListScreen::openSearch);
    // Page 1 again, keeping the search.
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_store.getCustomers(1)); });
    connect(add, &QToolButton::clicked, this, &CustomerListScreen::addCustomer);
    connect(m_body, &PagedListBody::nextPageWanted, this, &CustomerListScreen::loadMore);
    // Without the right to change customers the edit button is drawn disabled, as its clicks do
    // nothing.
    editAction->setEnabledWhen(
        [this](int) { return m_context.can(QStringLiteral("update_customer")); });
    // The edit button and a row activation share one permission check in editIfAllowed.
    connect(editAction, &RowActionDelegate::triggered, this, &CustomerListScreen::editIfAllowed);
    connect(m_view, &RecordTableView::rowActivated, this, &CustomerListScreen::editIfAllowed);

    // Draws whatever the store already holds and sets the title before load() asks for page 1.
    showRows();
    retranslate();
    load();
}

// The store outlives this screen.
CustomerListScreen::~CustomerListScreen()
{
    // The next opening starts from page 1 without a search.
    m_store.setGetCustomersParams(GetCustomersParams {});
    m_store.setCustomersResponse(std::nullopt);
}

void CustomerListScreen::load()
{
    // A back-end page already pending is left to finish rather than started twice.
    if (!m_store.loading())
        detach(m_store.getCustomers(1));
}

// The next page is asked for only when the last response has a next link.
void CustomerListScreen::loadMore()
{
    const auto& response = m_store.customersResponse();
    if (!response || !response->links || !response->links->next)
        return;
    // Without paging info this asks for page 1. With currentPage 2 it asks for page 3, and the
    // store appends those rows below the ones shown.
    const qint64 current = response->meta ? response->meta->currentPage.value_or(0) : 0;
    detach(m_store.getCustomers(current + 1));
}

void CustomerListScreen::retranslate()
{
    const auto& response = m_store.customersResponse();
    // The title shows rows loaded against the back end's total, for example 20 of 57.
    const qint64 shown = response && response->data ? qint64(response->data->size()) : 0;
    const qint64 total = response && response->meta ? response->meta->total.value_or(0) : 0;
    appBar()->setTitle(ListParts::pageTitle(translate("customer_list"), shown, total));
    m_sync->setToolTip(translate("sync_customers"));
    m_refresh->setToolTip(translate("refresh"));
    m_search->setToolTip(translate("search_customers"));
    m_body->retranslate();
    m_model->retranslate();
    if (m_searchPage)
        m_searchPage->retranslate();
}

void CustomerListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Narrow is the same condition that turns on unsent-row marking.
    const bool narrow = !Responsive::isDesktop(this);
    m_view->setNarrow(narrow);
    m_model->setMarkUnsynced(narrow);
}

void CustomerListScreen::showRows()
{
    const auto& response = m_store.customersResponse();
    std::vector<std::shared_ptr<Customer>> rows;
    // The rows are shared pointers, so the model shows the store's own customers, not copies.
    if (response && response->data)
        rows = *response->data;
    m_body->show(m_model, std::move(rows), m_store.loading(),
        response && response->links && response->links->next);
    // The title's counts depend on the response just shown.
    retranslate();
}

void CustomerListScreen::openSearch()
{
    // Only one search page at a time. The QPointer empties when that page is destroyed, so a later
    // click opens a new one.
    if (m_searchPage)
        return;
    m_searchPage
        = RecordSearchPage::openOver(this, m_model, [this](QString query) -> QCoro::Task<void> {
              // The query goes into the store's params and stays there, so refreshing or paging
              // after the search keeps it until the destructor resets the params.
              std::optional<QString> search = std::move(query);
              QCoro::Task<void> loading = m_store.getCustomers(1, std::move(search));
              co_await std::move(loading);
          });
    m_searchPage->results()->leaveOut(QStringLiteral("contact"));
    // A chosen search result goes through the same permission check as a row of the list.
    connect(m_searchPage, &RecordSearchPage::rowChosen, this, &CustomerListScreen::editIfAllowed);
}

void CustomerListScreen::edit(const std::shared_ptr<Customer>& customer)
{
    // The form edits the customer the store holds, which is the shared row object itself.
    m_store.setCustomer(customer);
    m_store.setCustomerActionType(QStringLiteral("update"));
    navigate(Routes::customerCu);
}

void CustomerListScreen::editIfAllowed(int row)
{
    // Opening a row edits the customer: only for a user who may update customers, from the
    // table's edit button as from a row.
    if (!m_context.can(QStringLiteral("update_customer")))
        return;
    edit(m_model->recordAt(row));
}

void CustomerListScreen::addCustomer()
{
    // The new customer gets its employee, creation time, a uuid and the shop before the form
    // opens. The uuid is what CustomerStore::findCreated matches on when a create's answer is
    // lost.
    auto customer = std::make_shared<Customer>();
    if (const std::shared_ptr<User>& me = m_context.user())
        customer->userId = me->id;
    customer->createdAt = helpers::getStandardFormattedDateTime(QDateTime::currentDateTime());
    customer->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const std::shared_ptr<StoreModel>& store = m_context.store())
        customer->storeId = store->id;
    m_store.setCustomer(std::move(customer));
    m_store.setCustomerActionType(QStringLiteral("create"));
    navigate(Routes::customerCu);
}
