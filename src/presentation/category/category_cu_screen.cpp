/*
 * Builds the create-or-edit form for the category store's current record. The mode comes from the
 * store's action type; in update mode the fields are filled from the record, and the delete button
 * shows when the context grants "delete_category". In restaurants the printer list is fetched if
 * the printer store holds none and redrawn each time it changes. Saving validates the name, writes
 * the fields back into the store's record and runs insert or update through the shared write
 * helper, which disables save while busy and calls closeScreen when it is done.
 */
#include "presentation/category/category_cu_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/store.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/printer/store/printer_store.h"

namespace {

constexpr int categoryFormWidth = 500;

// A back-end printer as the choice shows it: its name, else its device name.
QString printerName(const PrinterModel& printer)
{
    // When the device name is missing as well, the text is empty.
    return printer.name.value_or(printer.deviceName.value_or(QString()));
}

} // namespace

CategoryCUScreen::CategoryCUScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<CategoryStore>()),
      m_context(locator.get<CurrentContext>()), m_printerStore(locator.get<PrinterStore>()),
      m_name(FormParts::requiredField(
          "categoryNameField", "category", "category_name_required", this)),
      m_description(FormParts::textField("descriptionField", "list", this)),
      m_printerLabel(new QLabel(this)), m_printer(new QComboBox(this)),
      m_displaysOnPos(new QCheckBox(this)), m_delete(FormParts::deleteButton(this)),
      m_save(FormParts::saveButton(this)), m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("categoryCUScreen"));
    showBackButton();
    appBar()->addAction(m_save);
    m_printerLabel->setObjectName(QStringLiteral("printerLabel"));
    m_printer->setObjectName(QStringLiteral("printerChoice"));
    FormParts::keepWheelForPage(m_printer);
    m_displaysOnPos->setObjectName(QStringLiteral("displaysOnPosBox"));
    // A new category starts as shown on the sale screen; an edited one takes the record's value
    // below, false when unset.
    m_displaysOnPos->setChecked(true);
    m_writes.disableWhileBusy(m_save);

    QVBoxLayout* column = FormParts::scrollingColumn(body(), categoryFormWidth);
    column->addWidget(m_name);
    column->addWidget(m_description);
    column->addWidget(m_printerLabel);
    column->addWidget(m_printer);
    column->addWidget(m_displaysOnPos);
    column->addSpacing(24);
    column->addWidget(m_delete, 0, Qt::AlignLeft);
    column->addStretch(1);

    m_delete->setVisible(isUpdate() && m_context.can(QStringLiteral("delete_category")));
    if (isUpdate()) {
        if (const std::shared_ptr<Category>& category = m_store.category()) {
            m_name->setText(category->name.value_or(QString()));
            m_description->setText(category->description.value_or(QString()));
            m_displaysOnPos->setChecked(category->displaysOnPos.value_or(false));
            // The id is kept apart from the combo box so showPrinters can select it once the
            // printer list arrives.
            m_printerId = category->printerId;
        }
    }

    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeleteCategory()); });
    // activated fires only on a user's choice, not on setCurrentIndex in showPrinters, so the kept
    // id changes only when the user picks. The first item has no data, so choosing it clears the
    // id.
    connect(m_printer, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_printer->itemData(index);
        m_printerId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    connect(&m_printerStore, &PrinterStore::printersFromApiChanged, this,
        &CategoryCUScreen::showPrinters);
    watchErrors(m_store.errorStore());

    // Printers are fetched only when none are held; the change signal then redraws the choice.
    if (m_context.isRestaurant() && !m_printerStore.printersFromApi())
        detach(m_printerStore.getPrintersFromApi());
    showPrinters();
    retranslate();
}

bool CategoryCUScreen::isUpdate() const
{
    return m_store.categoryActionType() == QStringLiteral("update");
}

void CategoryCUScreen::showPrinters()
{
    const auto& printers = m_printerStore.printersFromApi();
    const bool offered = m_context.isRestaurant() && printers && !printers->empty();
    m_printerLabel->setVisible(offered);
    m_printer->setVisible(offered);
    // The list is rebuilt from scratch on each change of the printers.
    m_printer->clear();
    if (!offered)
        return;
    m_printer->addItem(translate("no_printer"));
    for (const auto& printer : *printers)
        if (printer && printer->id)
            m_printer->addItem(printerName(*printer), QVariant(*printer->id));
    // With no kept id, or one missing from the list (findData gives -1), the first, no-printer
    // item is chosen; e.g. id 7 as the third item gives index 2.
    const int chosen = m_printerId ? m_printer->findData(QVariant(*m_printerId)) : 0;
    m_printer->setCurrentIndex(chosen < 0 ? 0 : chosen);
}

QCoro::Task<void> CategoryCUScreen::save()
{
    if (!m_name->validate())
        co_return;
    QCoro::Task<std::optional<ActionOutcome<Category>>> saving = m_writes.save([this] {
        writeCategory();
        return isUpdate() ? m_store.update() : m_store.insert();
    });
    co_await std::move(saving);
}

void CategoryCUScreen::writeCategory()
{
    if (!m_store.category())
        m_store.setCategory(std::make_shared<Category>());
    Category& category = *m_store.category();
    category.name = m_name->text();
    category.description = m_description->text();
    category.displaysOnPos = m_displaysOnPos->isChecked();
    // Without the choice on screen (not a restaurant, no printers) the printer stays as it was.
    // The printer goes by its id alone ("printer" is sent as null); the back end's answer
    // brings the printer back with the saved category.
    if (m_printer->isVisibleTo(this)) {
        category.printerId = m_printerId;
        category.printer = nullptr;
    }
}

QCoro::Task<void> CategoryCUScreen::handleDeleteCategory()
{
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("category_item", [this] { return m_store.remove(); });
    co_await std::move(removing);
}

void CategoryCUScreen::retranslate()
{
    appBar()->setTitle(translate(isUpdate() ? "edit_category" : "create_category"));
    m_name->setLabel(translate("category_name"));
    m_description->setLabel(translate("description"));
    m_printerLabel->setText(translate("printer"));
    // Only the first item, the fixed no-printer entry, is translated; printer names stay as given.
    if (m_printer->count() > 0)
        m_printer->setItemText(0, translate("no_printer"));
    m_displaysOnPos->setText(translate("displays_on_pos"));
    m_delete->setText(translate("delete_item"));
    m_save->setText(translate("save"));
}
