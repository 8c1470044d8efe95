/*
 * Builds the report menu as a one-column list of report entries, each shown with a translated
 * title and an icon. Activating a row navigates to that entry's route. The entries are built once
 * in the constructor from the current store, and retranslate makes the model re-read the titles.
 */
#include "presentation/report/report_screen.h"
#include "presentation/context/current_context.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/content_wrapper.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/store.h"

std::vector<ReportMenuEntry> ReportScreen::entries(bool withIngredients)
{
    // The order of this list is the order of the rows in the menu.
    std::vector<ReportMenuEntry> list = {
        {Routes::reportSale, "sale_report", QStringLiteral("money")},
        {Routes::reportByCustomer, "report_by_customers", QStringLiteral("people")},
        {Routes::reportByUsers, "report_by_employees", QStringLiteral("person")},
        {Routes::reportByDates, "report_by_dates", QStringLiteral("schedule")},
        {Routes::reportStockProducts, "report_stock_products", QStringLiteral("quantity")},
    };
    // The ingredient stock entry is appended last, only when the flag is set.
    if (withIngredients)
        list.push_back(
            {Routes::reportStockIngredients, "report_stock_ingredients", QStringLiteral("flask")});
    return list;
}

ReportScreen::ReportScreen(QWidget* parent)
    : Screen(parent), m_context(locator.get<CurrentContext>()),
      m_model(new RecordTableModel<ReportMenuEntry>(
          {{QStringLiteral("title"), [] { return translate("reports"); },
              [](const ReportMenuEntry& e) { return QVariant(translate(e.key)); }, true,
              [](const ReportMenuEntry& e) { return QVariant(AppIcons::icon(e.icon)); }}},
          this)),
      m_list(new RecordTableView)
{
    setObjectName(QStringLiteral("reportScreen"));
    showBackButton();
    m_list->setObjectName(QStringLiteral("reportMenu"));
    m_list->setModel(m_model);
    m_list->setNarrow(true);
    m_list->setIconSize({24, 24});
    m_list->verticalHeader()->setDefaultSectionSize(56);
    body()->addWidget(new ContentWrapper(m_list), 1);

    std::vector<std::shared_ptr<ReportMenuEntry>> rows;
    const auto& store = m_context.store();
    // With no store, the menu is built as for a store without ingredients.
    for (ReportMenuEntry& entry : entries(store && store->shouldHaveIngredient()))
        rows.push_back(std::make_shared<ReportMenuEntry>(std::move(entry)));
    m_model->setRecords(std::move(rows));
    connect(m_list, &RecordTableView::rowActivated, this,
        [this](int row) { navigate(m_model->recordAt(row)->route); });
    retranslate();
}

void ReportScreen::retranslate()
{
    appBar()->setTitle(translate("reports"));
    m_model->retranslate();
}
