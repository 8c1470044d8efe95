/*
 * Adds or edits one printer through the PrinterStore from the locator. Whether it edits is read
 * from the store's action type at each use, not fixed at construction. The form holds a name, the
 * paper size, a device picker, the auto-print switch and delete, and save sits in the app bar. The
 * picker reads the name and paper on demand through the sources it is given. Save builds a new
 * PrinterModel from the picked device's JSON with the form's fields laid over it and sets it on
 * the store. It then runs insert or update through m_writes, which was built with a callback that
 * closes the screen. Delete also goes through m_writes, and each write is followed by a reload of
 * the printer list whose failure is swallowed.
 */
#include "presentation/printer/printer_cu_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/content_wrapper.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/printer/widgets/printer_device_picker.h"
#include "utils/widgets/common_widget.h"

namespace {

constexpr int printerFormWidth = 560;

// The combo lists 80, 72 and 58 mm in this order. Each item's data is the enum as an int, so
// stored sizes are found with findData, not by position.
const PrinterModel::PaperSize paperSizes[] = {
    PrinterModel::PaperSize::Mm80,
    PrinterModel::PaperSize::Mm72,
    PrinterModel::PaperSize::Mm58,
};

// Word wrap lets a long translation wrap instead of widening the form.
QLabel* fieldLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// m_writes is built last and captures this, for the closeScreen callback.
PrinterCUScreen::PrinterCUScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<PrinterStore>()), m_name(new TextFieldWidget(this)),
      m_paperLabel(fieldLabel(this)), m_paper(new QComboBox(this)),
      m_picker(new PrinterDevicePicker(this)), m_autoLabel(fieldLabel(this)),
      m_autoPrint(new QCheckBox(this)), m_delete(new QPushButton(this)),
      m_save(new QPushButton(this)), m_writes(this, [this] { closeScreen(); })
{
    showBackButton();
    // The printer list is fetched without waiting for it; construction goes on at once.
    detach(m_store.getPrinters());

    m_name->setObjectName(QStringLiteral("printerNameField"));
    m_paper->setObjectName(QStringLiteral("paperSize"));
    FormParts::keepWheelForPage(m_paper);
    for (PrinterModel::PaperSize size : paperSizes)
        m_paper->addItem(PrinterModel::paperSizeText(size), int(size));
    m_picker->setObjectName(QStringLiteral("devicePicker"));
    // Both sources read the widgets at call time, so the picker sees edits made after this setup.
    m_picker->setNameSource([this] { return m_name->text(); });
    m_picker->setPaperSource(
        [this] { return PrinterModel::PaperSize(m_paper->currentData().toInt()); });
    // The chosen device is stored again with the paper chosen after it.
    connect(m_paper, &QComboBox::activated, this, [this] {
        // This connects to activated, a user choice only, so fillFromStore's setCurrentIndex does
        // not re-store the device. Nothing happens until a device is selected.
        if (std::shared_ptr<PrinterModel> device = m_picker->selectedDevice())
            detach(m_picker->selectDevice(std::move(device)));
    });
    m_autoPrint->setObjectName(QStringLiteral("autoPrintReceipt"));
    m_autoPrint->setProperty("variant", QStringLiteral("switch"));
    // On by default for a new printer; fillFromStore overrides it, falling back to true when the
    // stored value is missing.
    m_autoPrint->setChecked(true);
    m_delete->setObjectName(QStringLiteral("deletePrinter"));
    m_delete->setProperty("variant", QStringLiteral("red"));
    AppIcons::setButtonIcon(m_delete, QStringLiteral("delete"));
    m_save->setObjectName(QStringLiteral("savePrinter"));
    m_save->setProperty("variant", QStringLiteral("text"));
    m_save->setIcon(AppIcons::icon(QStringLiteral("save")));
    appBar()->addAction(m_save);
    m_writes.disableWhileBusy(m_save);

    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(m_autoLabel, 1);
    autoRow->addWidget(m_autoPrint);

    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(m_name);
    layout->addWidget(m_paperLabel);
    layout->addWidget(m_paper);
    layout->addWidget(m_picker);
    layout->addLayout(autoRow);
    layout->addWidget(m_delete, 0, Qt::AlignLeft);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new ContentWrapper(form, printerFormWidth, true));
    body()->addWidget(scroll);

    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeletePrinter()); });
    watchErrors(m_store.errorStore());

    // Only update mode loads the stored printer; add mode keeps the defaults.
    if (isUpdate())
        fillFromStore();
    retranslate();
}

bool PrinterCUScreen::isUpdate() const
{
    // Any other action type, empty included, means add.
    return m_store.printerActionType() == QStringLiteral("update");
}

void PrinterCUScreen::fillFromStore()
{
    const std::shared_ptr<PrinterModel>& printer = m_store.printer();
    if (!printer)
        return;
    m_name->setText(printer->name.value_or(QString()));
    m_autoPrint->setChecked(printer->autoPrintReceipt.value_or(true));
    // findData gives -1 for a size not in the list, which leaves the combo with no current item.
    m_paper->setCurrentIndex(m_paper->findData(int(printer->paperSize)));
    m_picker->showStored(*printer);
}

QCoro::Task<void> PrinterCUScreen::save()
{
    // A press while a write is in flight does nothing.
    if (m_writes.busy())
        co_return;
    const QString name = m_name->text();
    const bool autoPrint = m_autoPrint->isChecked();
    const std::shared_ptr<PrinterModel> edited = m_store.printer();
    // These are written into the store's printer before the device check below, so they stay on it
    // even when the save stops there.
    if (edited) {
        edited->name = name;
        edited->autoPrintReceipt = autoPrint;
    }
    const std::shared_ptr<PrinterModel>& device = m_picker->selectedDevice();
    if (!device) {
        // Nothing to store yet: say what is missing rather than ignore the press.
        CommonWidget::toast(
            translate(m_picker->type() == PrinterModel::Type::Network ? "printer_address_missing"
                                                                      : "printer_device_missing"));
        co_return;
    }

    // The device's JSON is the base; name, auto-print, uuid (null for a new printer) and paper
    // replace its values. Paper is stored as the combo's display text, so fromJson has to accept
    // the text paperSizeText produces.
    Json record = device->toJson();
    record["name"] = json::write(std::optional<QString>(name));
    record["auto_print_receipt"] = autoPrint;
    record["uuid"] = json::write(edited ? edited->uuid : std::nullopt);
    record["paper_size"] = json::write(std::optional<QString>(m_paper->currentText()));
    auto printer = std::make_shared<PrinterModel>(PrinterModel::fromJson(record));
    // A record stored without uuid is still the one being edited: it is found by its key.
    if (isUpdate() && !printer->uuid && edited && edited->id)
        printer->id = edited->id;
    // The store must hold the new record first, since insert and update take the store's printer.
    m_store.setPrinter(printer);

    QCoro::Task<std::optional<ActionOutcome<qint64>>> saving = m_writes.save(
        [this] { return thenReload(isUpdate() ? m_store.update() : m_store.insert()); });
    co_await std::move(saving);
}

QCoro::Task<void> PrinterCUScreen::handleDeletePrinter()
{
    QCoro::Task<std::optional<ActionOutcome<qint64>>> removing
        = m_writes.remove("printer_item", [this] { return thenReload(m_store.remove()); });
    co_await std::move(removing);
}

QCoro::Task<ActionOutcome<qint64>> PrinterCUScreen::thenReload(
    QCoro::Task<ActionOutcome<qint64>> write)
{
    // The store is taken before the first suspension, so the reload after the write does not go
    // through this.
    PrinterStore& store = m_store;
    const ActionOutcome<qint64> outcome = co_await std::move(write);
    try {
        // Only std::exception from the reload is caught; the write's outcome is returned either
        // way.
        co_await store.getPrinters();
    } catch (const std::exception&) {
        // The list stays as it was; the outcome of the write decides.
    }
    co_return outcome;
}

void PrinterCUScreen::retranslate()
{
    // The title follows the mode at the moment it is called.
    appBar()->setTitle(translate(isUpdate() ? "edit_printer" : "add_printer"));
    m_name->setLabel(translate("name"));
    m_paperLabel->setText(translate("paper_size"));
    m_autoLabel->setText(translate("automatically_print_receipt"));
    m_delete->setText(translate("delete_item"));
    m_save->setText(translate("save"));
    // The picker's own texts are refreshed together with the screen's.
    m_picker->retranslate();
}
