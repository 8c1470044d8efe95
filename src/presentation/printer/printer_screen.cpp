/*
 * A page for trying a printer link. The device picker chooses the device, and the connect and
 * disconnect buttons act on the picker's current selection. Whether the buttons are enabled
 * depends only on three things: whether a device is selected, m_connected and m_connecting, and
 * every state change ends in showButtons. The picker's Bluetooth status stream and its type choice
 * also set the connected state, alongside the button handlers.
 */
#include "presentation/printer/printer_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "platform/printing/printer_manager.h"
#include "presentation/printer/widgets/printer_device_picker.h"

namespace {

// The content column never grows wider than this, in pixels.
constexpr int pageWidth = 400;

} // namespace

PrinterScreen::PrinterScreen(QWidget* parent)
    : Screen(parent), m_picker(new PrinterDevicePicker(this)), m_connect(new QPushButton(this)),
      m_disconnect(new QPushButton(this))
{
    showBackButton();
    m_picker->setObjectName(QStringLiteral("devicePicker"));
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_disconnect->setObjectName(QStringLiteral("disconnectButton"));

    auto* content = new QWidget(this);
    content->setMaximumWidth(pageWidth);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(m_connect);
    layout->addWidget(m_disconnect);
    layout->addWidget(m_picker);
    layout->addStretch(1);

    auto* page = new QWidget(this);
    auto* centred = new QHBoxLayout(page);
    centred->addStretch(1);
    // Stretch factors of 1:4:1 give the content the middle share of the width, capped at
    // pageWidth.
    centred->addWidget(content, 4);
    centred->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    body()->addWidget(scroll);

    // connectDevice is a coroutine, so the click starts it without awaiting it.
    connect(m_connect, &QPushButton::clicked, this, [this] { detach(connectDevice()); });
    connect(m_disconnect, &QPushButton::clicked, this, &PrinterScreen::disconnectDevice);
    connect(m_picker, &PrinterDevicePicker::selectionChanged, this, &PrinterScreen::showButtons);
    // Choosing another type drops the connected state, since the old link no longer matches what
    // is shown.
    connect(m_picker, &PrinterDevicePicker::typeChosen, this, [this] { setConnected(false); });
    connect(
        m_picker, &PrinterDevicePicker::bluetoothStatusChanged, this, [this](PrinterStatus status) {
            // Only connected and none change the page. A connecting status leaves the state as it
            // was.
            if (status == PrinterStatus::connected)
                setConnected(true);
            else if (status == PrinterStatus::none)
                setConnected(false);
        });
    showButtons();
    retranslate();
}

QCoro::Task<void> PrinterScreen::connectDevice()
{
    // Guards the code after the co_await: if the page is destroyed while the link is attempted, it
    // returns before touching any member.
    QPointer self(this);
    // Clearing the connected state first disables disconnect during the attempt.
    setConnected(false);
    const std::shared_ptr<PrinterModel> device = m_picker->selectedDevice();
    // Without a selection it returns here, so m_connecting is never left true.
    if (!device)
        co_return;
    PrinterManager& manager = locator.get<PrinterManager>();
    // While this is true, connect stays disabled, so repeated clicks cannot start a second
    // attempt.
    m_connecting = true;
    showButtons();
    bool linked = false;
    // USB links by device name, Bluetooth by address, and network by host and port. portOf falls
    // back to 9100 when the stored port is not a usable number.
    switch (device->typePrinter) {
    case PrinterModel::Type::Usb: {
        const QString name = device->deviceName.value_or(QString());
        linked = co_await manager.usb().connectPrinter(name);
        break;
    }
    case PrinterModel::Type::Bluetooth: {
        const QString address = device->address.value_or(QString());
        linked = co_await manager.bluetooth().connectPrinter(address);
        break;
    }
    case PrinterModel::Type::Network: {
        const QString host = device->address.value_or(QString());
        const quint16 port = PrinterDevicePicker::portOf(*device);
        linked = co_await manager.network().reach(host, port);
        break;
    }
    }
    if (!self)
        co_return;
    // Success or failure is only logged here; it does not decide whether the page counts as
    // connected.
    qDebug().noquote() << "printer test page: connect" << (linked ? "succeeded" : "failed");
    m_connecting = false;
    // A Bluetooth link reports itself through its status stream.
    if (device->typePrinter != PrinterModel::Type::Bluetooth)
        m_connected = true;
    showButtons();
}

void PrinterScreen::disconnectDevice()
{
    // Without a selection, only the page's state is cleared. A network printer has no link to
    // close.
    if (const std::shared_ptr<PrinterModel>& device = m_picker->selectedDevice()) {
        PrinterManager& manager = locator.get<PrinterManager>();
        switch (device->typePrinter) {
        case PrinterModel::Type::Usb:
            manager.usb().disconnectPrinter();
            break;
        case PrinterModel::Type::Bluetooth:
            manager.bluetooth().disconnectPrinter();
            break;
        case PrinterModel::Type::Network:
            break;
        }
    }
    setConnected(false);
}

void PrinterScreen::setConnected(bool connected)
{
    m_connected = connected;
    showButtons();
}

void PrinterScreen::showButtons()
{
    const bool selected = m_picker->selectedDevice() != nullptr;
    // During an attempt, both buttons are disabled. After a USB or network attempt, only
    // disconnect is enabled.
    m_connect->setEnabled(selected && !m_connected && !m_connecting);
    m_disconnect->setEnabled(selected && m_connected);
}

void PrinterScreen::retranslate()
{
    appBar()->setTitle(translate("printer"));
    m_connect->setText(translate("connect"));
    m_disconnect->setText(translate("disconnect"));
    m_picker->retranslate();
}
