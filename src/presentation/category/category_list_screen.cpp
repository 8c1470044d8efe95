/*
 * Shows the category store's list through a record table model whose columns are built here, with
 * a printer column only in restaurants. The screen redraws when the store's response or loading
 * flag changes, asks the store for categories on open unless a load is running, and offers refresh
 * and sync (getCategories with true) in the bar. Editing and adding both set the store's record
 * and action type before navigating to the create-or-edit form, which reads them from there.
 */
#include "presentation/category/category_list_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/store.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

namespace {

using CategoryColumn = RecordTableModel<Category>::Column;

// A missing text shows as a dash.
QVariant orDash(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("-");
}

// The kitchen printer as "name(address)"; its device name stands in for a missing name.
QString printerText(const Category& category)
{
    if (!category.printer)
        return QStringLiteral("-");
    const PrinterModel& printer = *category.printer;
    // E.g. name "Bar" and address "A1" give "Bar(A1)"; a missing address gives "Bar()".
    return printer.name.value_or(printer.deviceName.value_or(QString())) + u'('
        + printer.address.value_or(QString()) + u')';
}

std::vector<CategoryColumn> categoryColumns(bool restaurant)
{
    // The "actions" column has no value of its own; the edit button added for that key in the
    // constructor draws in it.
    std::vector<CategoryColumn> shown {
        {QStringLiteral("n_o"), [] { return translate("n_o"); }, {}, false},
        {QStringLiteral("name"), [] { return translate("category_name"); },
            [](const Category& c) { return QVariant(c.name.value_or(QString())); }, true},
        {QStringLiteral("products_count"), [] { return translate("products_count"); },
            [](const Category& c) {
                // The table's count goes through the app's number formatting, while the narrow
                // subtitle below uses plain digits; a missing count shows 0.
                return QVariant(helpers::formatNumber(double(c.productsCount.value_or(0))));
            },
            false},
        // The narrow list's subtitle.
        {QStringLiteral("products"), [] { return QString(); },
            [](const Category& c) {
                return QVariant(translate("products_count") + QStringLiteral(": ")
                    + QString::number(c.productsCount.value_or(0)));
            },
            true, {}, false},
        {QStringLiteral("description"), [] { return translate("description"); },
            [](const Category& c) { return orDash(c.description); }, false},
    };
    // The printer column sits before "displays_on_pos" only in restaurants, so column positions
    // depend on the context when the screen is built.
    if (restaurant)
        shown.push_back({QStringLiteral("printer_name"), [] { return translate("printer"); },
            [](const Category& c) { return QVariant(printerText(c)); }, false});
    shown.push_back(
        {QStringLiteral("displays_on_pos"), [] { return translate("displays_on_pos"); }, {}, false,
            [](const Category& c) {
                // Only a true flag gives the check icon; false or unset give the cross.
                return QVariant(c.displaysOnPos == true
                        ? AppIcons::icon(QStringLiteral("check"), roleColor(ColorRole::statusOn))
                        : AppIcons::icon(QStringLiteral("close"), roleColor(ColorRole::statusOff)));
            }});
    shown.push_back({QStringLiteral("created_at"), [] { return translate("date"); },
        [](const Category& c) { return QVariant(c.formattedCreatedAt()); }, false});
    shown.push_back({QStringLiteral("actions"), [] { return translate("actions"); }, {}, false});
    return shown;
}

} // namespace

CategoryListScreen::CategoryListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<CategoryStore>()),
      m_context(locator.get<CurrentContext>()),
      m_sync(ListParts::appBarButton("syncCategories", "sync", this)),
      m_refresh(ListParts::appBarButton("refreshCategories", "refresh", this)),
      m_model(new RecordTableModel<Category>(categoryColumns(m_context.isRestaurant()), this)),
      m_list(new RecordTableView(this)), m_edit(nullptr), m_body(new RecordListBody(m_list, this))
{
    setObjectName(QStringLiteral("categoryListScreen"));
    showBackButton();
    appBar()->addAction(m_refresh);
    appBar()->addAction(m_sync);
    m_list->setObjectName(QStringLiteral("categoryList"));
    m_list->setModel(m_model);
    m_list->setIconSize({22, 22});
    m_edit = m_list->addRowAction(QStringLiteral("actions"),
        AppIcons::icon(QStringLiteral("edit"), roleColor(ColorRole::editAction)), QString());
    // Each row's edit button is enabled by the same permission that editIfAllowed checks.
    m_edit->setEnabledWhen([this](int) { return allowed("update_category"); });
    body()->addWidget(m_body);

    if (allowed("create_category")) {
        QToolButton* add = addFloatingButton(QStringLiteral("addCategory"));
        AppIcons::setButtonIcon(add, QStringLiteral("add"));
        connect(add, &QToolButton::clicked, this, &CategoryListScreen::addCategory);
    }
    connect(m_list, &RecordTableView::rowActivated, this, &CategoryListScreen::editIfAllowed);
    connect(m_edit, &RowActionDelegate::triggered, this, &CategoryListScreen::editIfAllowed);
    connect(m_sync, &QToolButton::clicked, this, [this] { detach(m_store.getCategories(true)); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_store.getCategories()); });

    watchErrors(m_store.errorStore());
    connect(&m_store, &CategoryStore::categoriesResponseChanged, this,
        &CategoryListScreen::showCategories);
    connect(&m_store, &CategoryStore::loadingChanged, this, &CategoryListScreen::showCategories);
    // A load already running will deliver its result through the connected signals, so no second
    // one is started.
    if (!m_store.loading())
        detach(m_store.getCategories());
    showCategories();
    retranslate();
}

CategoryListScreen::~CategoryListScreen()
{
    m_store.setCategoriesResponse(std::nullopt);
}

bool CategoryListScreen::allowed(const char* permission) const
{
    return m_context.can(QString::fromLatin1(permission));
}

void CategoryListScreen::showCategories()
{
    const auto& response = m_store.categoriesResponse();
    // A missing response or missing data shows an empty table.
    m_model->setRecords(
        response && response->data ? *response->data : std::vector<std::shared_ptr<Category>> {});
    // The empty state waits until loading ends, so a first load still running is not shown as an
    // empty list.
    m_body->showEmpty(m_model->rowCount() == 0 && !m_store.loading());
    retranslate();
}

void CategoryListScreen::editIfAllowed(int row)
{
    if (!allowed("update_category"))
        return;
    // The form takes the record and the action type from the store, so both are set before
    // navigating.
    m_store.setCategory(m_model->recordAt(row));
    m_store.setCategoryActionType(QStringLiteral("update"));
    navigate(Routes::categoryCu);
}

void CategoryListScreen::addCategory()
{
    // A fresh empty record replaces any earlier one, so the form does not start from the last
    // edited category.
    m_store.setCategory(std::make_shared<Category>());
    m_store.setCategoryActionType(QStringLiteral("create"));
    navigate(Routes::categoryCu);
}

void CategoryListScreen::retranslate()
{
    appBar()->setTitle(
        ListParts::countTitle(translate("category_list"), m_model->rowCount(), true));
    m_sync->setToolTip(translate("sync"));
    m_refresh->setToolTip(translate("refresh"));
    m_edit->setToolTip(translate("edit"));
    m_body->retranslate();
    m_model->retranslate();
}

void CategoryListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Narrow mode is decided again on each resize from the window's width class.
    m_list->setNarrow(!Responsive::isDesktop(this));
}
