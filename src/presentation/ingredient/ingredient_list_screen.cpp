/*
 * Lists the ingredients of IngredientStore page by page and offers a search page over the same
 * store. The list and the search page both redraw whenever the store's response or loading state
 * changes, so each shows whatever the last request returned. The search asks for page 1 of a
 * query; the list asks for page 1, or the next page, with no query. Choosing a row, by activating
 * it or through its edit action, sets the store's record and action type, then opens the form
 * screen, which reads them. Leaving the screen clears the store's request parameters and response.
 */
#include "presentation/ingredient/ingredient_list_screen.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/ingredient/store/ingredient_store.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

namespace {

// A missing number shows as 0.
QVariant number(const std::optional<double>& value)
{
    return helpers::formatNumber(value.value_or(0.0));
}

QVariant labelled(const char* key, const std::optional<double>& value)
{
    return translate(key) + QStringLiteral(": ") + helpers::formatNumber(value.value_or(0.0));
}

// No response, or one without data, gives no rows, so the table simply empties.
std::vector<std::shared_ptr<Ingredient>> rowsOf(const std::optional<IngredientsResponse>& response)
{
    if (!response || !response->data)
        return {};
    return *response->data;
}

QToolButton* iconButton(const char* icon, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setIconSize({22, 22});
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The search page shows only the name and the stock, and reuses the list's store and table view. A
// chosen row goes up to the list screen as ingredientChosen.
IngredientSearchPage::IngredientSearchPage(IngredientStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_back(iconButton("close", "searchBack", this)),
      m_query(new QLineEdit(this)), m_clear(iconButton("close", "searchClear", this)),
      m_pages(new QStackedWidget(this)), m_busy(new BusyIndicator(this)),
      m_model(new IngredientModel(
          {
              {QStringLiteral("name"), [] { return translate("ingredient_name"); },
                  [](const Ingredient& i) { return QVariant(i.name.value_or(QString())); }, true},
              {QStringLiteral("quantity"), [] { return translate("stock_available"); },
                  [](const Ingredient& i) {
                      // An unknown stock shows as an empty cell, not as 0.
                      if (!i.quantity)
                          return QVariant(QString());
                      // A whole number keeps one decimal: 12 reads "12.0".
                      const double q = *i.quantity;
                      // Other values keep up to 15 significant digits, so 12.5 reads "12.5".
                      return QVariant(q == std::floor(q) ? QString::number(q, 'f', 1)
                                                         : QString::number(q, 'g', 15));
                  },
                  true},
          },
          this)),
      m_results(new RecordTableView(this))
{
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    m_back->setIcon(AppIcons::icon(QStringLiteral("swap")));
    m_query->setObjectName(QStringLiteral("searchQuery"));
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setModel(m_model);
    m_results->setNarrow(true);
    m_pages->addWidget(m_results);
    m_pages->addWidget(m_busy);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_query, 1);
    bar->addWidget(m_clear);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_pages, 1);

    // The back button only emits closed; the list screen switches the pages back.
    connect(m_back, &QToolButton::clicked, this, &IngredientSearchPage::closed);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_query->clear();
        // textEdited is not emitted for a change made in code, so clearing the field has to start
        // the search itself; that reloads the unfiltered first page.
        search(QString());
    });
    // Every keystroke starts a new search.
    connect(m_query, &QLineEdit::textEdited, this, &IngredientSearchPage::search);
    connect(m_query, &QLineEdit::returnPressed, this, [this] { search(m_query->text()); });
    connect(m_results, &RecordTableView::rowActivated, this,
        [this](int row) { emit ingredientChosen(m_model->recordAt(row)); });
    connect(&m_store, &IngredientStore::ingredientsResponseChanged, this,
        &IngredientSearchPage::showResults);
    connect(&m_store, &IngredientStore::loadingChanged, this, &IngredientSearchPage::showResults);
    showResults();
    retranslate();
}

void IngredientSearchPage::focusQuery()
{
    m_query->setFocus();
    // Opening the page runs the current query, so results appear right away.
    search(m_query->text());
}

void IngredientSearchPage::search(const QString& query)
{
    // Every search starts at page 1.
    m_store.getIngredients(query, 1);
}

void IngredientSearchPage::showResults()
{
    const bool loading = m_store.loading();
    m_busy->setRunning(loading);
    // While loading, the busy indicator replaces the table; the rows are still refreshed
    // underneath.
    m_pages->setCurrentWidget(loading ? static_cast<QWidget*>(m_busy) : m_results);
    m_model->setRecords(rowsOf(m_store.ingredientsResponse()));
}

void IngredientSearchPage::retranslate()
{
    m_query->setPlaceholderText(translate("search"));
    m_back->setToolTip(translate("back"));
    m_clear->setToolTip(translate("clear"));
    m_model->retranslate();
}

// The running number comes from each record's position in the model, not from the record; the
// actions column has no value getter of its own.
IngredientListScreen::IngredientListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<IngredientStore>()),
      m_context(locator.get<CurrentContext>()),
      m_searchButton(iconButton("search", "searchIngredients", this)),
      m_refresh(iconButton("refresh", "refreshIngredients", this)),
      m_model(new IngredientModel(
          {
              {QStringLiteral("n_o"), [] { return translate("n_o"); },
                  [this](const Ingredient& i) { return QVariant(rowNumberOf(i)); }, false},
              {QStringLiteral("name"), [] { return translate("ingredient_name"); },
                  [](const Ingredient& i) { return QVariant(i.name.value_or(QString())); }, true},
              {QStringLiteral("quantity"), [] { return translate("stock_available"); },
                  [](const Ingredient& i) { return number(i.quantity); }, false},
              {QStringLiteral("units_per_box"), [] { return translate("units_per_box"); },
                  [](const Ingredient& i) { return number(i.unitsPerBox); }, false},
              {QStringLiteral("unit_capacity"), [] { return translate("unit_capacity"); },
                  [](const Ingredient& i) { return number(i.unitCapacity); }, false},
              // The narrow list names each number.
              {QStringLiteral("quantity_line"), [] { return QString(); },
                  [](const Ingredient& i) { return labelled("stock_available", i.quantity); }, true,
                  {}, false},
              {QStringLiteral("units_per_box_line"), [] { return QString(); },
                  [](const Ingredient& i) { return labelled("units_per_box", i.unitsPerBox); },
                  true, {}, false},
              {QStringLiteral("unit_capacity_line"), [] { return QString(); },
                  [](const Ingredient& i) { return labelled("unit_capacity", i.unitCapacity); },
                  true, {}, false},
              {QStringLiteral("created_at"), [] { return translate("date"); },
                  [](const Ingredient& i) { return QVariant(i.getFormattedCreatedAt()); }, false},
              {QStringLiteral("actions"), [] { return translate("actions"); }, nullptr, false},
          },
          this)),
      m_list(new RecordTableView(this)), m_body(new PagedListBody(m_list, "success", this)),
      m_pages(new QStackedWidget(this)), m_searchPage(new IngredientSearchPage(m_store, this))
{
    showBackButton();
    appBar()->addAction(m_refresh);
    appBar()->addAction(m_searchButton);
    m_list->setObjectName(QStringLiteral("ingredientList"));
    m_list->setModel(m_model);
    RowActionDelegate* edit = m_list->addRowAction(QStringLiteral("actions"),
        AppIcons::icon(QStringLiteral("edit"), roleColor(ColorRole::editAction)), QString());
    // Without the update permission, the edit action is disabled in every row.
    edit->setEnabledWhen(
        [this](int) { return m_context.can(QStringLiteral("update_ingredient")); });
    // Room for the running number and for the actions header in every language.
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_list->setColumnWidth(0, 60);
    m_list->setColumnWidth(m_model->columnOf(QStringLiteral("actions")), 110);
    // The next page comes at the end of the table as of the list; there is no "load_more".
    m_body->setNextPageBy(PagedListBody::NextPageBy::End);
    // The list body and the search page share one stack, so only one of them shows at a time.
    m_pages->addWidget(m_body);
    m_pages->addWidget(m_searchPage);
    body()->addWidget(m_pages);

    QToolButton* add = addFloatingButton(QStringLiteral("addIngredient"));
    // A new record starts with the current time and, when a store is chosen, that store's id, then
    // opens the form in create mode.
    connect(add, &QToolButton::clicked, this, [this] {
        auto ingredient = std::make_shared<Ingredient>();
        ingredient->createdAt = helpers::getStandardFormattedDateTime(QDateTime::currentDateTime());
        if (const auto& store = m_context.store())
            ingredient->storeId = store->id;
        openForm(std::move(ingredient), QStringLiteral("create"));
    });
    connect(m_list, &RecordTableView::rowActivated, this,
        [this](int row) { editIfAllowed(m_model->recordAt(row)); });
    connect(edit, &RowActionDelegate::triggered, this,
        [this](int row) { editIfAllowed(m_model->recordAt(row)); });
    connect(m_body, &PagedListBody::nextPageWanted, this, &IngredientListScreen::loadNextPage);
    // Refresh drops any query and reloads page 1.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_store.getIngredients({}, 1); });
    connect(m_searchButton, &QToolButton::clicked, this, &IngredientListScreen::openSearch);
    connect(m_searchPage, &IngredientSearchPage::closed, this, &IngredientListScreen::closeSearch);
    connect(m_searchPage, &IngredientSearchPage::ingredientChosen, this,
        &IngredientListScreen::editIfAllowed);

    watchErrors(m_store.errorStore());
    connect(&m_store, &IngredientStore::ingredientsResponseChanged, this,
        &IngredientListScreen::showIngredients);
    connect(
        &m_store, &IngredientStore::loadingChanged, this, &IngredientListScreen::showIngredients);
    // When a request is already running, its answer arrives through loadingChanged, so no second
    // request is started.
    if (!m_store.loading())
        m_store.getIngredients({}, 1);
    // Draws at once from whatever the store already holds.
    showIngredients();
    retranslate();
}

IngredientListScreen::~IngredientListScreen()
{
    // Clearing the parameters and the response means the next visit starts from an empty list, not
    // from the last results.
    m_store.setGetIngredientsParams({});
    m_store.setIngredientsResponse(std::nullopt);
}

void IngredientListScreen::showIngredients()
{
    const auto& response = m_store.ingredientsResponse();
    // A missing page number counts as 1. Page 2 of 5 means there is more; a meta without page
    // numbers means there is not.
    const bool hasNextPage = response && response->meta
        && response->meta->currentPage.value_or(1) < response->meta->lastPage.value_or(1);
    m_body->show(m_model, rowsOf(response), m_store.loading(), hasNextPage);
    // The title's count depends on the response, so the title is redrawn along with it.
    retranslate();
}

int IngredientListScreen::rowNumberOf(const Ingredient& ingredient) const
{
    const auto& rows = m_model->records();
    // Matches by object identity, so the third record in the model gets 3; a record not in the
    // model gets one past the last.
    const auto it = std::find_if(
        rows.begin(), rows.end(), [&](const auto& row) { return row.get() == &ingredient; });
    return int(it - rows.begin()) + 1;
}

void IngredientListScreen::loadNextPage()
{
    const auto& response = m_store.ingredientsResponse();
    // Skipped while a request is running, so reaching the end twice does not ask for the same page
    // twice.
    if (!response || !response->meta || m_store.loading())
        return;
    const qint64 current = response->meta->currentPage.value_or(1);
    // From page 2 of 5 it asks for page 3; on the last page it does nothing.
    if (current < response->meta->lastPage.value_or(1))
        m_store.getIngredients({}, current + 1);
}

void IngredientListScreen::editIfAllowed(const std::shared_ptr<Ingredient>& ingredient)
{
    // A null record or a missing update permission does nothing.
    if (ingredient && m_context.can(QStringLiteral("update_ingredient")))
        openForm(ingredient, QStringLiteral("update"));
}

void IngredientListScreen::openForm(
    std::shared_ptr<Ingredient> ingredient, const QString& actionType)
{
    // The record and the action type are set before navigating because the form screen reads both
    // in its constructor.
    m_store.setIngredient(std::move(ingredient));
    m_store.setIngredientActionType(actionType);
    navigate(Routes::ingredientCu);
}

void IngredientListScreen::openSearch()
{
    m_pages->setCurrentWidget(m_searchPage);
    m_searchPage->focusQuery();
}

void IngredientListScreen::closeSearch()
{
    m_pages->setCurrentWidget(m_body);
    // A search may have replaced the store's response, so the list is redrawn from it on the way
    // back.
    showIngredients();
}

void IngredientListScreen::retranslate()
{
    const auto& response = m_store.ingredientsResponse();
    // The count is the number of rows in the current response's data, 0 when there is none.
    const double count = response && response->data ? double(response->data->size()) : 0.0;
    appBar()->setTitle(translate("ingredient_list") + QStringLiteral(" (")
        + helpers::formatNumber(count) + QStringLiteral(")"));
    m_searchButton->setToolTip(translate("search"));
    m_refresh->setToolTip(translate("refresh"));
    m_body->retranslate();
    m_model->retranslate();
    m_searchPage->retranslate();
}

void IngredientListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // The table uses its narrow form at every width below desktop.
    m_list->setNarrow(!Responsive::isDesktop(this));
}
