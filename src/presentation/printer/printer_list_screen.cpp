/*
 * Lists the printer store's printers in a three-column table and opens the printer form from it.
 * The add button and a row's activation both go through openForm, which puts a printer and an
 * action type into the store and then navigates to the form route. The constructor subscribes to
 * printersChanged, shows whatever the store already holds, and then starts a load without waiting
 * for it. The title and the empty state are refreshed whenever the list changes.
 */
#include "presentation/printer/printer_list_screen.h"

#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "presentation/printer/store/printer_store.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

PrinterListScreen::PrinterListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<PrinterStore>()),
      m_model(new RecordTableModel<PrinterModel>(
          {
              {QStringLiteral("name"), [] { return translate("name"); },
                  [](const PrinterModel& p) { return QVariant(p.name.value_or(QString())); }, true,
                  [](const PrinterModel&) {
                      // Only the name column carries an icon: the same printer icon on every row.
                      return QVariant(AppIcons::icon(QStringLiteral("printer")));
                  }},
              {QStringLiteral("address"), [] { return translate("address"); },
                  [](const PrinterModel& p) { return QVariant(p.address.value_or(QString())); },
                  true},
              {QStringLiteral("type"), [] { return translate("type"); },
                  [](const PrinterModel& p) {
                      // typeText yields a translation key, so the type column follows the current
                      // language.
                      return QVariant(translate(PrinterModel::typeText(p.typePrinter)));
                  },
                  true},
          },
          this)),
      m_list(new RecordTableView(this)), m_body(new RecordListBody(m_list, this))
{
    showBackButton();
    m_list->setObjectName(QStringLiteral("printerList"));
    m_list->setModel(m_model);
    m_list->setIconSize({22, 22});
    body()->addWidget(m_body);

    QToolButton* add = addFloatingButton(QStringLiteral("addPrinter"));
    connect(add, &QToolButton::clicked, this, [this] {
        // A new printer gets a uuid before the form opens, so it already names a record by uuid.
        auto printer = std::make_shared<PrinterModel>();
        printer->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        openForm(std::move(printer), QStringLiteral("create"));
    });
    // The table's own shared record is handed over, so the form receives the same object this row
    // shows.
    connect(m_list, &RecordTableView::rowActivated, this,
        [this](int row) { openForm(m_model->recordAt(row), QStringLiteral("update")); });

    // Failures recorded in the store's error store surface on this screen.
    watchErrors(m_store.errorStore());
    connect(&m_store, &PrinterStore::printersChanged, this, &PrinterListScreen::showPrinters);
    // Shows the store's current list first; a list loaded earlier appears at once, before the
    // reload below finishes.
    showPrinters();
    detach(m_store.getPrinters());
    retranslate();
}

void PrinterListScreen::showPrinters()
{
    const auto& printers = m_store.printers();
    std::vector<std::shared_ptr<PrinterModel>> rows;
    // Before the first load the list is absent; the table then gets no rows and the empty state
    // shows.
    if (printers)
        rows.assign(printers->begin(), printers->end());
    m_model->setRecords(std::move(rows));
    m_body->showEmpty(m_model->rowCount() == 0);
    // Refreshes the title so its count matches the new list.
    retranslate();
}

void PrinterListScreen::openForm(std::shared_ptr<PrinterModel> printer, const QString& actionType)
{
    // Both values are in the store before the route changes.
    m_store.setPrinter(std::move(printer));
    m_store.setPrinterActionType(actionType);
    navigate(Routes::printerCu);
}

void PrinterListScreen::retranslate()
{
    const auto& printers = m_store.printers();
    // With no list yet, the count is 0. With three printers the title reads the translated
    // "printer_list" followed by " (3)".
    const double count = printers ? double(printers->size()) : 0.0;
    appBar()->setTitle(translate("printer_list") + QStringLiteral(" (")
        + helpers::formatNumber(count) + QStringLiteral(")"));
    m_body->retranslate();
    m_model->retranslate();
}

void PrinterListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Re-evaluated on every resize, so the table switches between narrow and wide layouts as the
    // window crosses the mobile width.
    m_list->setNarrow(Responsive::isMobile(this));
}
