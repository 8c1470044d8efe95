/*
 * Lets the user choose a printer device. A type box offers USB or network: USB shows a table of
 * the USB printers the manager reports, and network shows address and port fields. Every selection
 * goes through selectDevice, which closes the previous device's link when the new one is
 * elsewhere, fills in the name and paper from the optional sources, saves the device to the
 * settings and emits selectionChanged. The test ticket is printed through the print dispatcher to
 * the current selection. The manager's Bluetooth status is kept for that print, and is re-emitted
 * for the screens.
 */
#include "presentation/printer/widgets/printer_device_picker.h"

#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "platform/printing/esc_pos_generator.h"
#include "platform/printing/printer_manager.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/setting/store/setting_store.h"
#include "utils/helpers.h"
#include "utils/widgets/common_widget.h"

// The connectors' status as the picker hears it: debug detail, off unless switched on
// (QT_LOGGING_RULES="pos.printer.status.debug=true").
Q_LOGGING_CATEGORY(lcPickerStatus, "pos.printer.status", QtInfoMsg)

namespace {

// The table is sized to this many pixels per row, so it never needs to scroll.
constexpr int deviceRowHeight = 48;

QString typeName(PrinterModel::Type type)
{
    return PrinterModel::typeText(type);
}

// A device row as discovery reports it, or as a typed network address makes it.
std::shared_ptr<PrinterModel> deviceRow(PrinterModel::Type type, const QString& deviceName)
{
    // Defaults for every row built here: not BLE, automatic receipts on and 80 mm paper. No
    // address or port is set here.
    auto row = std::make_shared<PrinterModel>();
    row->deviceName = deviceName;
    row->typePrinter = type;
    row->isBle = false;
    row->autoPrintReceipt = true;
    row->paperSize = PrinterModel::PaperSize::Mm80;
    return row;
}

} // namespace

PrinterDevicePicker::PrinterDevicePicker(QWidget* parent)
    : QWidget(parent), m_manager(locator.get<PrinterManager>()),
      m_dispatcher(locator.get<PrintDispatcher>()), m_settings(locator.get<SettingStore>()),
      m_typeLabel(new QLabel(this)), m_typeBox(new QComboBox(this)),
      m_model(new RecordTableModel<PrinterModel>(
          {
              {QStringLiteral("selected"), [] { return QString(); }, nullptr, true,
                  [this](const PrinterModel& row) {
                      // The selection column has no header and no value, only a check icon on the
                      // rows isChecked accepts.
                      return isChecked(row) ? QVariant(AppIcons::icon(
                                 QStringLiteral("check"), roleColor(ColorRole::statusOn)))
                                            : QVariant();
                  }},
              {QStringLiteral("device_name"), [] { return QString(); },
                  [](const PrinterModel& row) {
                      return QVariant(row.deviceName.value_or(QString()));
                  },
                  true},
              {QStringLiteral("test"), [] { return QString(); }, nullptr, true},
          },
          this)),
      m_list(new RecordTableView(this)), m_empty(new QLabel(this)),
      m_networkPart(new QWidget(this)), m_ipField(new TextFieldWidget(this)),
      m_portField(new TextFieldWidget(this)), m_networkTest(new QPushButton(this))
{
    m_typeBox->setObjectName(QStringLiteral("printerType"));
    FormParts::keepWheelForPage(m_typeBox);
    // Only USB and network are offered, each with its type stored as an int. QComboBox::activated
    // fires on user choice only, so the setCurrentIndex call in showType never re-enters
    // chooseType.
    m_typeBox->addItem(QString(), QVariant::fromValue(int(PrinterModel::Type::Usb)));
    m_typeBox->addItem(QString(), QVariant::fromValue(int(PrinterModel::Type::Network)));
    connect(m_typeBox, &QComboBox::activated, this,
        [this](int index) { chooseType(PrinterModel::Type(m_typeBox->itemData(index).toInt())); });

    m_list->setObjectName(QStringLiteral("printerDevices"));
    m_list->setModel(m_model);
    m_list->setNarrow(true);
    // A fixed 40 px first column holds the check icon.
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_list->setColumnWidth(0, 40);
    m_list->setIconSize({22, 22});
    // No scroll bar: showDevices sets the table's height to fit every row.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_testAction = m_list->addRowAction(
        QStringLiteral("test"), AppIcons::icon(QStringLiteral("printer")), QString());
    // The test action is enabled only on the row whose device name matches the selection's.
    m_testAction->setEnabledWhen([this](int row) {
        const auto& device = m_model->recordAt(row);
        return m_selected && device && m_selected->deviceName == device->deviceName;
    });
    connect(m_testAction, &RowActionDelegate::triggered, this, [this] { printReceiveTest(); });
    connect(m_list, &RecordTableView::rowActivated, this,
        [this](int row) { detach(selectDevice(m_model->recordAt(row))); });
    m_empty->setObjectName(QStringLiteral("noPrinterFound"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setEnabled(false);

    m_ipField->setObjectName(QStringLiteral("ipAddressField"));
    // The address field accepts up to 15 digits and dots, but not whether they form an address.
    // The port field accepts up to five digits, so 99999 can be typed; portOf then falls back to
    // 9100 for it.
    m_ipField->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,15}")), m_ipField));
    m_portField->setObjectName(QStringLiteral("portField"));
    m_portField->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_portField));
    // Typing only: texts the screen puts in the fields choose nothing.
    connect(
        m_ipField->lineEdit(), &QLineEdit::textEdited, this, &PrinterDevicePicker::setIpAddress);
    connect(m_portField->lineEdit(), &QLineEdit::textEdited, this, &PrinterDevicePicker::setPort);
    m_networkTest->setObjectName(QStringLiteral("networkTestButton"));
    AppIcons::setButtonIcon(m_networkTest, QStringLiteral("printer"));
    connect(m_networkTest, &QPushButton::clicked, this, [this] {
        // Selects what is typed first, so the ticket goes to the address shown in the field.
        const QString typed = m_ipField->text();
        if (!typed.isEmpty())
            setIpAddress(typed);
        printReceiveTest();
    });

    auto* network = new QVBoxLayout(m_networkPart);
    network->setContentsMargins(0, 0, 0, 0);
    network->addWidget(m_ipField);
    network->addWidget(m_portField);
    network->addWidget(m_networkTest, 0, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_typeLabel);
    layout->addWidget(m_typeBox);
    layout->addWidget(m_list);
    layout->addWidget(m_empty);
    layout->addWidget(m_networkPart);

    connect(
        &m_manager, &PrinterManager::bluetoothStatusChanged, this, [this](PrinterStatus status) {
            qCDebug(lcPickerStatus).noquote() << "bluetooth status" << toString(status);
            // Kept so printEscPos can refuse a Bluetooth target that is not connected.
            m_bluetoothStatus = status;
            emit bluetoothStatusChanged(status);
            // A connecting status is passed on but does not redraw the list.
            if (status != PrinterStatus::connecting)
                showDevices();
        });
    connect(&m_manager, &PrinterManager::usbStatusChanged, this, [this](PrinterStatus status) {
        qCDebug(lcPickerStatus).noquote() << "usb status" << toString(status);
        // The USB status is only recorded and logged.
        m_usbStatus = status;
    });

    // The picker starts on USB and lists the USB devices found.
    m_type = PrinterModel::Type::Usb;
    m_portField->setText(m_port);
    showType();
    scan();
    retranslate();
}

const std::vector<std::shared_ptr<PrinterModel>>& PrinterDevicePicker::devices() const
{
    return m_model->records();
}

void PrinterDevicePicker::showStored(const PrinterModel& printer)
{
    // Copies the stored printer, so later selections never change the caller's object. Unlike
    // selectDevice, it neither closes a link nor writes the settings.
    m_selected = std::make_shared<PrinterModel>(printer);
    m_address = printer.address.value_or(QString());
    const QString port = printer.port.value_or(QString());
    // An empty stored port shows defaultPort.
    m_port = port.isEmpty() ? defaultPort : port;
    m_ipField->setText(m_address);
    m_portField->setText(m_port);
    m_type = printer.typePrinter;
    showType();
    showDevices();
    emit selectionChanged();
}

void PrinterDevicePicker::scan()
{
    std::vector<std::shared_ptr<PrinterModel>> found;
    // Network printers are typed in and Bluetooth ones are linked from their record: only USB
    // printers can be listed.
    if (m_type == PrinterModel::Type::Usb) {
        // Each device name the USB connector reports becomes one row.
        for (const QString& name : m_manager.usb().devices())
            found.push_back(deviceRow(m_type, name));
    }
    // For any other type the table is emptied.
    m_model->setRecords(std::move(found));
    showDevices();
}

void PrinterDevicePicker::chooseType(PrinterModel::Type type)
{
    // Changing type always clears the selection before the new list is built.
    m_type = type;
    m_selected.reset();
    showType();
    scan();
    emit selectionChanged();
    emit typeChosen();
    // Back on network, the address and port still shown are the printer: save takes them.
    if (type == PrinterModel::Type::Network && !m_address.isEmpty())
        selectNetworkDevice(m_address);
}

QCoro::Task<void> PrinterDevicePicker::selectDevice(std::shared_ptr<PrinterModel> device)
{
    if (!device)
        co_return;
    if (m_selected) {
        // The old and new devices differ if their addresses differ or, for a USB device, their
        // vendorId values differ. Only then is the old device's link closed, as its own type
        // requires.
        const bool elsewhere = m_selected->address != device->address
            || (device->typePrinter == PrinterModel::Type::Usb
                && m_selected->vendorId != device->vendorId);
        if (elsewhere) {
            switch (m_selected->typePrinter) {
            case PrinterModel::Type::Usb:
                m_manager.usb().disconnectPrinter();
                break;
            case PrinterModel::Type::Bluetooth:
                m_manager.bluetooth().disconnectPrinter();
                break;
            // A network printer keeps no link to close.
            case PrinterModel::Type::Network:
                break;
            }
        }
    }
    // The device itself is updated, so a row chosen from the table shows the new name and paper
    // too.
    m_selected = device;
    if (m_nameSource)
        m_selected->name = m_nameSource();
    if (m_paperSource)
        m_selected->paperSize = m_paperSource();
    std::shared_ptr<PrinterModel> stored = m_selected;
    // The settings are written with this same object and not awaited.
    detach(m_settings.savePrinter(std::move(stored)));
    showDevices();
    emit selectionChanged();
}

void PrinterDevicePicker::setIpAddress(const QString& text)
{
    m_address = text;
    selectNetworkDevice(text);
}

void PrinterDevicePicker::setPort(const QString& text)
{
    // An empty port field means defaultPort.
    m_port = text.isEmpty() ? defaultPort : text;
    selectNetworkDevice(m_port);
}

void PrinterDevicePicker::selectNetworkDevice(const QString& deviceName)
{
    // Builds a fresh network row from the current address and port each time, so each edit
    // replaces the previous selection.
    std::shared_ptr<PrinterModel> device = deviceRow(PrinterModel::Type::Network, deviceName);
    device->address = m_address;
    device->port = m_port;
    device->state = false;
    detach(selectDevice(std::move(device)));
}

void PrinterDevicePicker::printReceiveTest()
{
    // The picker is held through a QPointer, and the print is skipped if the picker is gone once
    // the ticket is built.
    const auto send = [](QPointer<PrinterDevicePicker> self) -> QCoro::Task<void> {
        EscPosGenerator generator;
        const QByteArray bytes = testTicket(generator);
        if (!self)
            co_return;
        const PrintJobResult result = co_await self->printEscPos(bytes, generator);
        // A ticket that was sent stays silent. Any other result is logged and shown as a toast.
        if (result == PrintJobResult::sent)
            co_return;
        qDebug().noquote() << "test ticket:" << toString(result);
        CommonWidget::toast(translate("test_ticket_not_printed"));
    };
    detach(send(QPointer(this)));
}

QCoro::Task<PrintJobResult> PrinterDevicePicker::printEscPos(
    QByteArray bytes, EscPosGenerator& generator)
{
    // Without a selection, the dispatcher is never reached. A Bluetooth target whose status is
    // anything but connected, for example connecting, yields notConnected.
    if (!m_selected)
        co_return PrintJobResult::invalidTarget;
    if (m_selected->typePrinter == PrinterModel::Type::Bluetooth
        && m_bluetoothStatus != PrinterStatus::connected)
        co_return PrintJobResult::notConnected;
    // A copy, so selecting another device during the print does not change the target.
    PrinterModel target = *m_selected;
    const PrintJobResult result
        = co_await m_dispatcher.printEscPos(std::move(bytes), generator, std::move(target));
    co_return result;
}

QByteArray PrinterDevicePicker::testTicket(EscPosGenerator& generator)
{
    // A centred title followed by two left-aligned lines.
    QByteArray bytes = generator.text(QStringLiteral("Test Print"), EscPosGenerator::Align::center);
    bytes += generator.text(QStringLiteral("Product 1"), EscPosGenerator::Align::left);
    bytes += generator.text(QStringLiteral("Product 2"), EscPosGenerator::Align::left);
    return bytes;
}

quint16 PrinterDevicePicker::portOf(const PrinterModel& device)
{
    const qint64 port = helpers::convertToInteger(device.port);
    // Only 1 to 65535 is used as the port. For example, "0" or "70000" gives 9100.
    return port > 0 && port <= 0xFFFF ? quint16(port) : quint16(9100);
}

bool PrinterDevicePicker::isChecked(const PrinterModel& row) const
{
    if (!m_selected)
        return false;
    // USB rows match by device name. Any other row matches by vendorId or address, each only when
    // the row has that value.
    if (row.typePrinter == PrinterModel::Type::Usb)
        return row.deviceName == m_selected->deviceName;
    return (row.vendorId && row.vendorId == m_selected->vendorId)
        || (row.address && row.address == m_selected->address);
}

void PrinterDevicePicker::showType()
{
    // For Bluetooth there is no item, so findData yields -1 and no item is current.
    const int index = m_typeBox->findData(int(m_type));
    m_typeBox->setCurrentIndex(index);
    // A stored Bluetooth printer: the box offers USB and network only and names it instead.
    m_typeBox->setPlaceholderText(translate(typeName(m_type)));
    const bool network = m_type == PrinterModel::Type::Network;
    // The address and port fields appear only for network.
    m_networkPart->setVisible(network);
    showDevices();
}

void PrinterDevicePicker::showDevices()
{
    const bool network = m_type == PrinterModel::Type::Network;
    const int rows = m_model->rowCount();
    // The table shows only for USB or Bluetooth with rows, and the empty label only when there are
    // none. With three rows the table is 3 × 48 + 2 = 146 px high.
    m_list->setVisible(!network && rows > 0);
    m_empty->setVisible(!network && rows == 0);
    m_list->setFixedHeight(rows * deviceRowHeight + 2);
    // Repainting the viewport lets the check marks and the test action follow a new selection.
    m_list->viewport()->update();
}

void PrinterDevicePicker::retranslate()
{
    m_typeLabel->setText(translate("type_printer_device"));
    // Indexes 0 and 1 match the USB and network items added in the constructor.
    m_typeBox->setItemText(0, translate("usb"));
    m_typeBox->setItemText(1, translate("wifi"));
    m_typeBox->setPlaceholderText(translate(typeName(m_type)));
    m_testAction->setToolTip(translate("print_test_ticket"));
    m_empty->setText(translate("no_printer_found"));
    m_ipField->setLabel(translate("ip_address"));
    m_portField->setLabel(translate("port"));
    m_networkTest->setText(translate("print_test_ticket"));
}
