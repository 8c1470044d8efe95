/*
 * Defines the stock movement history: a table model whose columns come from stockColumns, and the
 * screen that shows it page by page. The model's columns read each Stock through lambdas; the
 * entries from "item" on, each marked true in the fourth field, lay one movement out as labelled
 * two-line cells, while data() adds the row number, its alignment and the quantity and ingredient
 * colours on top of the base model. The screen draws whatever StockStore holds:
 * stocksResponseChanged and loadingChanged both run showRows, the body's nextPageWanted asks for
 * the following page, and the filter dialog writes the store's query before calling getStocks. The
 * adjust buttons put a product type into the store and then open the adjustment route, and
 * CurrentContext's store decides whether they are shown and enabled.
 */
#include "presentation/stock/stock_list_screen.h"

#include <QComboBox>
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
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/context/current_context.h"
#include "presentation/stock/store/stock_store.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

namespace {

using StockColumn = RecordTableModel<Stock>::Column;

// Gives an empty string when the record is null or has no name, so callers can test isEmpty()
// instead of checking for null; it works for any record type with an optional name.
template <class Record> QString nameOf(const std::shared_ptr<Record>& record)
{
    return record ? record->name.value_or(QString()) : QString();
}

// Blank values read as "-" in the wide table, so an empty cell still shows something.
QString stockListOrDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The key is both the translation key and the label, e.g. ("cost", "5.00") gives the translated
// "cost" followed by ": 5.00".
QString stockListLabelled(const char* key, const QString& value)
{
    return translate(QString::fromLatin1(key)) + QStringLiteral(": ") + value;
}

// The product with its variant in brackets, or the ingredient marked as one; then the
// operation.
QString itemLines(const Stock& s)
{
    // A non-empty ingredient name replaces the product name, and only non-ingredient lines get the
    // variant; e.g. product "Tea", variant "Large", operation "add" gives "Tea (Large)" over the
    // translation of "operation_add".
    QString item = nameOf(s.product);
    if (!nameOf(s.ingredient).isEmpty())
        item = nameOf(s.ingredient) + QStringLiteral(" · ") + translate("ingredient");
    else if (s.variant)
        item += QStringLiteral(" (") + nameOf(s.variant) + u')';
    // A line with no operation asks for the bare "operation_" key.
    return item + u'\n' + translate(QStringLiteral("operation_") + s.operation.value_or(QString()));
}

std::vector<StockColumn> stockColumns(const CurrentContext& context)
{
    // The primary currency is read from the context on each call, so the columns hold a reference
    // to it and the context must outlive the model.
    const auto amount = [&context](std::optional<double> value) {
        return QVariant(helpers::getAmountWithCurrency(value, context.primaryCurrency().get()));
    };
    // Each entry gives a key, a header lambda, a value lambda and a flag; "n_o" has no value
    // lambda because StockTableModel::data supplies its number.
    return {
        {QStringLiteral("n_o"), [] { return translate("n_o"); }, {}, false},
        {QStringLiteral("product_name"), [] { return translate("product_name"); },
            [](const Stock& s) {
                // Ingredient lines have no product, so the ingredient's name fills this column.
                const QString product = nameOf(s.product);
                return QVariant(product.isEmpty() ? nameOf(s.ingredient) : product);
            },
            false},
        {QStringLiteral("variant_name"), [] { return translate("variant_name"); },
            [](const Stock& s) {
                // An ingredient line shows the word "ingredient" where a variant would be; data()
                // gives that cell its own colour.
                if (!nameOf(s.ingredient).isEmpty())
                    return QVariant(translate("ingredient"));
                return QVariant(stockListOrDash(nameOf(s.variant)));
            },
            false},
        {QStringLiteral("operation"), [] { return translate("operation"); },
            [](const Stock& s) {
                return QVariant(
                    translate(QStringLiteral("operation_") + s.operation.value_or(QString())));
            },
            false},
        {QStringLiteral("quantity"), [] { return translate("quantity"); },
            [](const Stock& s) { return QVariant(s.formatedQuantity()); }, false},
        {QStringLiteral("cost"), [] { return translate("cost"); },
            [amount](const Stock& s) { return amount(s.cost); }, false},
        {QStringLiteral("total_cost"), [] { return translate("total_cost"); },
            [amount](const Stock& s) { return amount(s.totalCost); }, false},
        {QStringLiteral("note"), [] { return translate("note"); },
            [](const Stock& s) { return QVariant(stockListOrDash(s.note.value_or(QString()))); },
            false},
        {QStringLiteral("by"), [] { return translate("operator"); },
            [](const Stock& s) { return QVariant(nameOf(s.user)); }, false},
        {QStringLiteral("supplier_name"), [] { return translate("supplier_name"); },
            [](const Stock& s) { return QVariant(stockListOrDash(nameOf(s.supplier))); }, false},
        {QStringLiteral("created_at"), [] { return translate("date"); },
            [](const Stock& s) { return QVariant(s.formattedCreatedAt()); }, false},
        // The narrow list: each entry in labelled cells of two lines, since it has no header.
        {QStringLiteral("item"), [] { return translate("product_name"); },
            [](const Stock& s) { return QVariant(itemLines(s)); }, true, {}, false},
        {QStringLiteral("stock_in"), [] { return translate("stock_in"); },
            [](const Stock& s) {
                return QVariant(stockListLabelled("stock_in", s.formatedQuantity()));
            },
            true, {}, false},
        {QStringLiteral("costs"), [] { return translate("cost"); },
            [amount](const Stock& s) {
                // The amount comes back as a QVariant, so it is turned into text before being
                // labelled; both amounts go in one cell on two lines.
                return QVariant(stockListLabelled("cost", amount(s.cost).toString()) + u'\n'
                    + stockListLabelled("total_cost", amount(s.totalCost).toString()));
            },
            true, {}, false},
        {QStringLiteral("by_when"), [] { return translate("operator"); },
            [](const Stock& s) {
                return QVariant(stockListLabelled("operator", nameOf(s.user)) + u'\n'
                    + stockListLabelled("date", s.formattedCreatedAt()));
            },
            true, {}, false},
        {QStringLiteral("narrow_note"), [] { return translate("note"); },
            [](const Stock& s) { return QVariant(s.note.value_or(QString())); }, true, {}, false},
    };
}

// The parent owns the button; the object name and "variant" property are set here so each caller
// only adds its text and click handler.
QPushButton* stockListTextButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The column list is built once, bound to the context passed in.
StockTableModel::StockTableModel(const CurrentContext& context, QObject* parent)
    : RecordTableModel<Stock>(stockColumns(context), parent)
{ }

// Overrides are found by the column's key through ColumnKeyRole rather than its position, so they
// hold in both the wide and narrow layouts; every other key and role goes to the base model.
QVariant StockTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end, and null records, give an empty value for every role.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QString key = headerData(index.column(), Qt::Horizontal, ColumnKeyRole).toString();
    const std::shared_ptr<Stock>& stock = recordAt(index.row());
    if (!stock)
        return {};
    // Numbers start at 1 and run on across loaded pages, since later pages are appended to the
    // same rows: the first row of a second page of 20 shows 21.
    if (key == QLatin1String("n_o") && role == Qt::DisplayRole)
        return index.row() + 1;
    if (key == QLatin1String("n_o") && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // Only the operation "add" is green; any other operation, or none, is red.
    if ((key == QLatin1String("quantity") || key == QLatin1String("stock_in"))
        && role == Qt::ForegroundRole)
        return roleColor(
            stock->operation == QStringLiteral("add") ? ColorRole::success : ColorRole::danger);
    if (key == QLatin1String("variant_name") && role == Qt::ForegroundRole
        && !nameOf(stock->ingredient).isEmpty())
        return roleColor(ColorRole::infoText);
    return RecordTableModel<Stock>::data(index, role);
}

// Store and context come from the service locator; every widget is parented to the screen.
StockListScreen::StockListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<StockStore>()), m_context(locator.get<CurrentContext>()),
      m_model(new StockTableModel(m_context, this)), m_view(new RecordTableView(this)),
      m_body(new PagedListBody(m_view, "success", this)),
      m_adjustIngredient(stockListTextButton("adjustIngredient", this)),
      m_adjustProduct(stockListTextButton("adjustProduct", this)), m_search(new QToolButton(this)),
      m_refresh(ListParts::appBarButton("refreshButton", "refresh", this))
{
    setObjectName(QStringLiteral("stockListScreen"));
    showBackButton();
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setIcon(AppIcons::icon(QStringLiteral("search")));
    m_search->setAutoRaise(true);
    m_search->setCursor(Qt::PointingHandCursor);
    appBar()->addAction(m_adjustIngredient);
    appBar()->addAction(m_adjustProduct);
    appBar()->addAction(m_refresh);
    appBar()->addAction(m_search);

    m_view->setObjectName(QStringLiteral("stockTable"));
    m_view->setModel(m_model);
    // 44 is the wide row height; resizeEvent switches it to 64 for the two-line narrow entries.
    m_view->verticalHeader()->setDefaultSectionSize(44);
    // Column 0 is "n_o", the first entry of stockColumns, kept at a fixed 50 pixels.
    m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_view->setColumnWidth(0, 50);
    // The narrow list's quantity and its operator-and-date lines take their width in full.
    m_view->fitColumn(QStringLiteral("stock_in"));
    m_view->fitColumn(QStringLiteral("by_when"));
    // The wide table's date is never cut: it takes its width, the other columns share the rest.
    m_view->fitColumn(QStringLiteral("created_at"));
    body()->addWidget(m_body, 1);

    // Errors reported through the store's error store are shown by this screen.
    watchErrors(m_store.errorStore());
    // Rows and the loading state are redrawn together, so the spinner and the rows never disagree.
    connect(&m_store, &StockStore::stocksResponseChanged, this, &StockListScreen::showRows);
    connect(&m_store, &StockStore::loadingChanged, this, &StockListScreen::showRows);
    connect(&m_context, &CurrentContext::storeChanged, this, &StockListScreen::updateActions);
    connect(m_body, &PagedListBody::nextPageWanted, this, &StockListScreen::loadMore);
    connect(m_adjustIngredient, &QPushButton::clicked, this,
        [this] { adjust(QStringLiteral("ingredient")); });
    connect(m_adjustProduct, &QPushButton::clicked, this,
        [this] { adjust(QStringLiteral("product")); });
    // The filter coroutine is started and left to run; nothing waits for it here.
    connect(m_search, &QToolButton::clicked, this, [this] { detach(showFilter()); });
    // Page 1 again with the current query.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_store.getStocks(1); });

    // The buttons, rows and title are set from what the store already holds before any load, and a
    // load already under way is not started again.
    updateActions();
    showRows();
    retranslate();
    if (!m_store.loading())
        m_store.getStocks(1);
}

// Resetting both the query and the response makes the next visit start unfiltered and without old
// rows.
StockListScreen::~StockListScreen()
{
    m_store.setGetStocksParams(GetStocksParams {});
    m_store.setStocksResponse(std::nullopt);
}

void StockListScreen::updateActions()
{
    // With no current store both buttons are disabled and the ingredient button is hidden.
    const auto& store = m_context.store();
    const bool allowed = store && store->can(QStringLiteral("adjust_stock"));
    m_adjustIngredient->setVisible(store && store->shouldHaveIngredient());
    m_adjustIngredient->setEnabled(allowed);
    m_adjustProduct->setEnabled(allowed);
}

// The type goes into the store before navigating, so the store holds it when the adjustment route
// opens.
void StockListScreen::adjust(const QString& productType)
{
    m_store.setProductType(productType);
    navigate(Routes::stockAdjustment);
}

void StockListScreen::showRows()
{
    // No response or no data shows an empty list; more pages are offered only when the response
    // links to a next page.
    const auto& response = m_store.stocksResponse();
    StockLines rows = response && response->data ? *response->data : StockLines {};
    m_body->show(m_model, std::move(rows), m_store.loading(),
        response && response->links && response->links->next);
    // Retranslating also refreshes the title, whose counts change with each response.
    retranslate();
}

// Asks for the page after the current one, e.g. page 2 loaded gives page 3, which the store
// appends; with no link to a next page nothing happens.
void StockListScreen::loadMore()
{
    const auto& response = m_store.stocksResponse();
    if (!response || !response->links || !response->links->next)
        return;
    // With no meta the current page counts as 0, so page 1 is asked for and replaces the rows.
    const qint64 current = response->meta ? response->meta->currentPage.value_or(0) : 0;
    m_store.getStocks(current + 1);
}

QCoro::Task<void> StockListScreen::showFilter()
{
    // A second click while the dialog is open does nothing.
    if (m_filterOpen)
        co_return;
    // The screen can be destroyed while the dialog is awaited; self tells whether it still exists
    // afterwards.
    QPointer self(this);
    auto* content = new QWidget;
    content->setFixedWidth(400);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* query = new QLineEdit(content);
    query->setObjectName(QStringLiteral("filterSearch"));
    query->setPlaceholderText(translate("search") + QStringLiteral("..."));
    query->setText(m_searchText);
    layout->addWidget(query);
    auto* type = new QComboBox(content);
    type->setObjectName(QStringLiteral("filterType"));
    type->addItem(translate("all"));
    type->addItem(translate("product"), QStringLiteral("product"));
    type->addItem(translate("ingredient"), QStringLiteral("ingredient"));
    const auto& chosen = m_store.getStocksParams().productType;
    // A stored type not among the items gives findData -1, clamped to 0, "all".
    type->setCurrentIndex(chosen ? std::max(0, type->findData(*chosen)) : 0);
    layout->addWidget(type);
    auto* reset = new QPushButton(translate("reset_filter"), content);
    reset->setObjectName(QStringLiteral("resetFilter"));
    reset->setProperty("variant", QStringLiteral("danger"));
    layout->addWidget(reset, 0, Qt::AlignLeft);

    // A QPointer, because the dialog is parented to the screen and may be deleted while awaited.
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("search"), translate("search"), this);
    dialog->setObjectName(QStringLiteral("stockFilterDialog"));
    dialog->setClosesOnClickOutside(true);
    // The type applies to the next load however the dialog is left.
    connect(type, &QComboBox::activated, dialog, [this, type](int index) {
        const QVariant value = type->itemData(index);
        m_store.getStocksParams().productType
            = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    // Edited text is only kept here; it reaches the store when the search is confirmed, and a
    // cancelled edit stays for the next opening.
    connect(query, &QLineEdit::textEdited, dialog,
        [this](const QString& text) { m_searchText = text; });
    // Reset clears the text and the whole query, loads page 1 at once, and rejects the dialog so
    // the code after ask() loads nothing more.
    connect(reset, &QPushButton::clicked, dialog, [this, dialog] {
        m_searchText.clear();
        m_store.setGetStocksParams(GetStocksParams {});
        m_store.getStocks(1);
        dialog->reject();
    });
    m_filterOpen = true;
    const bool search = co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    // A destroyed screen is not touched again.
    if (!self)
        co_return;
    m_filterOpen = false;
    if (search)
        m_store.getStocks(1, m_searchText);
}

void StockListScreen::retranslate()
{
    const auto& response = m_store.stocksResponse();
    // The title shows the rows loaded against the total the server reports, each 0 when unknown.
    const qint64 shown = response && response->data ? qint64(response->data->size()) : 0;
    const qint64 total = response && response->meta ? response->meta->total.value_or(0) : 0;
    appBar()->setTitle(ListParts::pageTitle(translate("stocks"), shown, total));
    m_adjustIngredient->setText(translate("adjust_ingredient"));
    m_adjustProduct->setText(translate("adjust_product"));
    m_search->setToolTip(translate("search"));
    m_refresh->setToolTip(translate("refresh"));
    m_body->retranslate();
    m_model->retranslate();
}

void StockListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Anything below desktop width counts as narrow, per Responsive::isDesktop.
    const bool narrow = !Responsive::isDesktop(this);
    m_view->setNarrow(narrow);
    // Entries of the narrow list hold two lines.
    m_view->verticalHeader()->setDefaultSectionSize(narrow ? 64 : 44);
}
