/*
 * Implements the supplier list screen and the supplier create/edit form on the shared
 * SupplierStore. The list screen mirrors the store's list into a numbered table model and asks for
 * the list on opening unless a request is already pending. Its search page shares the same model
 * and loads through the store. Rows and the add button set the store's supplier and action type
 * before navigating, and the form reads both in its constructor. Leaving the list clears the
 * store's query and list. The form writes its fields into the store's supplier, saves through the
 * store, and retitles itself when a lost create is adopted as an edit.
 */
#include "presentation/supplier/supplier_screens.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/color_roles.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/contact_fields.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/record_search_page.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/store.h"
#include "domain/entities/supplier.h"
#include "presentation/context/current_context.h"
#include "presentation/supplier/store/supplier_store.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

namespace {

using SupplierColumn = RecordTableModel<Supplier>::Column;

// The search asks the back end once the query has rested this long.
constexpr int searchSettleMsecs = 400;

// An absent value shows as an empty string.
QVariant supplierText(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

std::vector<SupplierColumn> supplierColumns()
{
    return {
        {QStringLiteral("n_o"), [] { return translate("n_o"); }, {}, false},
        {QStringLiteral("name"), [] { return translate("supplier_name"); },
            [](const Supplier& s) { return supplierText(s.name); }, true},
        {QStringLiteral("contact"), [] { return QString(); },
            [](const Supplier& s) {
                // Email and phone are joined with ", " even when one is absent; for example, a
                // phone alone gives ", 555". The search page uses search_contact instead.
                return QVariant(s.email.value_or(QString()) + QStringLiteral(", ")
                    + s.phone.value_or(QString()));
            },
            true, {}, false},
        // The search page's subtitle: the comma only between an email and a phone.
        {QStringLiteral("search_contact"), [] { return QString(); },
            [](const Supplier& s) { return QVariant(s.getEmailPhone()); }, true, {}, false},
        {QStringLiteral("email"), [] { return translate("email"); },
            [](const Supplier& s) { return supplierText(s.email); }, false},
        {QStringLiteral("phone"), [] { return translate("phone"); },
            [](const Supplier& s) { return supplierText(s.phone); }, false},
        {QStringLiteral("address"), [] { return translate("address"); },
            [](const Supplier& s) { return supplierText(s.address); }, false},
        {QStringLiteral("created_at"), [] { return translate("date"); },
            [](const Supplier& s) { return QVariant(helpers::getFormattedDateTime(s.createdAt)); },
            false},
        {QStringLiteral("actions"), [] { return translate("actions"); }, {}, false},
    };
}

// Running numbers in the first column.
class SupplierTableModel : public RecordTableModel<Supplier> {
public:
    explicit SupplierTableModel(QObject* parent)
        : RecordTableModel<Supplier>(supplierColumns(), parent)
    { }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The number follows the row's position, not the supplier, so row 0 shows 1 whatever the
        // order.
        if (index.isValid() && index.column() == 0 && index.row() < rowCount()) {
            if (role == Qt::DisplayRole)
                return index.row() + 1;
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignCenter);
        }
        return RecordTableModel<Supplier>::data(index, role);
    }
};

} // namespace

SupplierListScreen::SupplierListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<SupplierStore>()),
      m_context(locator.get<CurrentContext>()), m_model(new SupplierTableModel(this)),
      m_view(new RecordTableView(this)), m_body(new RecordListBody(m_view, this)),
      m_search(new QToolButton(this)),
      m_refresh(ListParts::appBarButton("refreshButton", "refresh", this))
{
    setObjectName(QStringLiteral("supplierListScreen"));
    showBackButton();
    appBar()->addAction(m_refresh);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setIcon(AppIcons::icon(QStringLiteral("search")));
    m_search->setAutoRaise(true);
    appBar()->addAction(m_search);

    m_view->setObjectName(QStringLiteral("supplierTable"));
    m_view->setModel(m_model);
    // The main table hides the search subtitle, and the search page hides the table's contact
    // column instead.
    m_view->leaveOut(QStringLiteral("search_contact"));
    m_view->verticalHeader()->setDefaultSectionSize(48);
    RowActionDelegate* editAction = m_view->addRowAction(QStringLiteral("actions"),
        AppIcons::icon(QStringLiteral("edit"), roleColor(ColorRole::editAction)),
        translate("edit"));
    m_body->emptyText()->setObjectName(QStringLiteral("noRecordLabel"));
    body()->addWidget(m_body, 1);

    QToolButton* add = addFloatingButton(QStringLiteral("addSupplierButton"));
    AppIcons::setButtonIcon(add, QStringLiteral("add"));

    watchErrors(m_store.errorStore());
    connect(&m_store, &SupplierStore::suppliersChanged, this, &SupplierListScreen::showRows);
    connect(&m_store, &SupplierStore::loadingChanged, this, &SupplierListScreen::showRows);
    connect(m_search, &QToolButton::clicked, this, &SupplierListScreen::openSearch);
    // The list again, keeping its search.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_store.getSuppliers(); });
    connect(add, &QToolButton::clicked, this, &SupplierListScreen::addSupplier);
    // Without the right to change suppliers the edit button is drawn disabled, as its clicks do
    // nothing.
    editAction->setEnabledWhen(
        [this](int) { return m_context.can(QStringLiteral("update_supplier")); });
    connect(editAction, &RowActionDelegate::triggered, this, &SupplierListScreen::editIfAllowed);
    connect(m_view, &RecordTableView::rowActivated, this, &SupplierListScreen::editIfAllowed);

    showRows();
    retranslate();
    // If a request is already pending, a second one is not started.
    if (!m_store.loading())
        m_store.getSuppliers();
}

SupplierListScreen::~SupplierListScreen()
{
    // Resetting the query and the list means the next list screen starts unfiltered and without
    // stale rows. setSuppliers(nullopt) emits only if a list was present.
    m_store.setGetSuppliersParams(GetSuppliersParams {});
    m_store.setSuppliers(std::nullopt);
}

void SupplierListScreen::retranslate()
{
    const auto& rows = m_store.suppliers();
    // The title shows the number of rows, 0 while no list has arrived.
    const qint64 count = rows ? qint64(rows->size()) : 0;
    appBar()->setTitle(translate("supplier_list") + QStringLiteral(" (")
        + helpers::formatNumber(double(count)) + u')');
    m_search->setToolTip(translate("search_suppliers"));
    m_refresh->setToolTip(translate("refresh"));
    m_body->retranslate();
    m_model->retranslate();
    if (m_searchPage)
        m_searchPage->retranslate();
}

void SupplierListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Below desktop width the view switches to its narrow list.
    m_view->setNarrow(!Responsive::isDesktop(this));
}

void SupplierListScreen::showRows()
{
    const auto& rows = m_store.suppliers();
    // The empty text appears only when there are no rows and nothing is loading, so it does not
    // flash during the first request.
    const bool empty = (!rows || rows->empty()) && !m_store.loading();
    m_model->setRecords(rows ? *rows : SupplierList {});
    m_body->showEmpty(empty);
    // retranslate also refreshes the count in the title.
    retranslate();
}

void SupplierListScreen::openSearch()
{
    // While m_searchPage is set, a further click opens no second page.
    if (m_searchPage)
        return;
    m_searchPage
        = RecordSearchPage::openOver(this, m_model, [this](QString query) -> QCoro::Task<void> {
              // The query goes into the store's params, so the main list and later refreshes keep
              // this filter until the screen's destructor clears it.
              std::optional<QString> search = std::move(query);
              QCoro::Task<void> loading = m_store.loadSuppliers(std::move(search));
              co_await std::move(loading);
          });
    m_searchPage->results()->leaveOut(QStringLiteral("contact"));
    // The page waits 400 ms after the last keystroke before searching.
    m_searchPage->setSettleTime(searchSettleMsecs);
    connect(m_searchPage, &RecordSearchPage::rowChosen, this, &SupplierListScreen::editIfAllowed);
}

void SupplierListScreen::editIfAllowed(int row)
{
    // The table's edit button asks the same permission as a row of the narrow list.
    if (!m_context.can(QStringLiteral("update_supplier")))
        return;
    // The supplier and its action type must be set before navigating, because the form reads both
    // when it is constructed.
    m_store.setSupplier(m_model->recordAt(row));
    m_store.setSupplierActionType(QStringLiteral("update"));
    navigate(Routes::supplierCu);
}

void SupplierListScreen::addSupplier()
{
    auto supplier = std::make_shared<Supplier>();
    // A new supplier takes the current store's id only when a store is set.
    if (const std::shared_ptr<StoreModel>& store = m_context.store())
        supplier->storeId = store->id;
    m_store.setSupplier(std::move(supplier));
    m_store.setSupplierActionType(QStringLiteral("create"));
    navigate(Routes::supplierCu);
}

SupplierCUScreen::SupplierCUScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<SupplierStore>()),
      m_context(locator.get<CurrentContext>()), m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("supplierCUScreen"));
    showBackButton();
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    AppIcons::setButtonIcon(m_save, QStringLiteral("save"));
    appBar()->addAction(m_save);
    // The save button is disabled while a write is running, which stops double submits.
    m_writes.disableWhileBusy(m_save);

    // The fields in a centred column of readable width, as in the other forms.
    QVBoxLayout* column = FormParts::scrollingColumn(body());
    QWidget* form = column->parentWidget();
    m_contact = std::make_unique<ContactFields>(form);
    m_contact->addTo(column);
    column->addSpacing(50);
    m_delete = new QPushButton(form);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setProperty("variant", QStringLiteral("danger"));
    AppIcons::setButtonIcon(m_delete, QStringLiteral("delete"));
    column->addWidget(m_delete);
    column->addStretch(1);

    const std::shared_ptr<Supplier>& supplier = m_store.supplier();
    // Only an edit fills the fields; a create starts with them empty.
    if (isUpdate() && supplier) {
        m_contact->show(*supplier);
    }
    const std::shared_ptr<StoreModel>& store = m_context.store();
    // A supplier counts as created by the user: the permission alone decides.
    m_delete->setVisible(
        isUpdate() && store && store->canAndCreatedBy(QStringLiteral("delete_supplier"), true));

    watchErrors(m_store.errorStore());
    // Click handlers cannot await, so the save coroutine is detached.
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeleteSupplier()); });
    // A create found stored after a lost answer goes on as an edit.
    connect(
        &m_store, &SupplierStore::supplierActionTypeChanged, this, &SupplierCUScreen::retranslate);
    retranslate();
}

bool SupplierCUScreen::isUpdate() const
{
    return m_store.supplierActionType() == QStringLiteral("update");
}

void SupplierCUScreen::retranslate()
{
    appBar()->setTitle(translate(isUpdate() ? "edit_supplier" : "create_supplier"));
    m_save->setText(translate("save"));
    m_delete->setText(translate("delete_item"));
    m_contact->retranslate("supplier_name");
}

QCoro::Task<void> SupplierCUScreen::save()
{
    // A name that fails the check stops the save before any write, showing the given message key.
    if (!m_contact->checkName("supplier_name_required"))
        co_return;
    // The action type and the typed fields are read when m_writes runs this callback. The fields
    // go into the store's supplier, which is the object that m_store.save sends.
    QCoro::Task<std::optional<ActionOutcome<Supplier>>> saving = m_writes.save([this] {
        const bool update = isUpdate();
        if (const std::shared_ptr<Supplier>& supplier = m_store.supplier())
            m_contact->writeInto(*supplier);
        return m_store.save(update);
    });
    co_await std::move(saving);
}

QCoro::Task<void> SupplierCUScreen::handleDeleteSupplier()
{
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("supplier_item", [this] { return m_store.remove(); });
    co_await std::move(removing);
}
