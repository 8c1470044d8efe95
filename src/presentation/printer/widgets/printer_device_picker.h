#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "core/widgets/record_list.h"
#include "domain/entities/printer_model.h"
#include "platform/printing/printer_status.h"

class EscPosGenerator;
class PrintDispatcher;
class PrinterManager;
class QComboBox;
class QLabel;
class QPushButton;
class RowActionDelegate;
class SettingStore;
class TextFieldWidget;

// The part the printer form and the printer test page share: the printer type, the devices
// found for it (a check mark on the chosen one, a test ticket button on its row), the address
// and port of a network printer, and the test ticket. Every device chosen is also stored as the
// terminal's "printer" preference. USB printers are found through the printer manager;
// network printers are typed in, not discovered.
class PrinterDevicePicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString defaultPort = QStringLiteral("9100");

    explicit PrinterDevicePicker(QWidget* parent = nullptr);

    PrinterModel::Type type() const { return m_type; }
    const std::shared_ptr<PrinterModel>& selectedDevice() const { return m_selected; }
    const std::vector<std::shared_ptr<PrinterModel>>& devices() const;
    QString addressText() const { return m_address; }
    QString portText() const { return m_port; }
    std::optional<PrinterStatus> lastBluetoothStatus() const { return m_bluetoothStatus; }
    std::optional<PrinterStatus> lastUsbStatus() const { return m_usbStatus; }

    // Shows a stored printer as chosen, its address and port in the fields (the default port
    // only when it has none), without writing the preference or looking for devices again.
    void showStored(const PrinterModel& printer);
    // Where a chosen device takes its name from (the printer form's name field).
    void setNameSource(std::function<QString()> name) { m_nameSource = std::move(name); }
    // Where a chosen device takes its paper from (the printer form's paper size): the printer's
    // own record, not the width a found device row starts with.
    void setPaperSource(std::function<PrinterModel::PaperSize()> paper)
    {
        m_paperSource = std::move(paper);
    }

    // Lists the devices of the current type again; the choice stays.
    void scan();
    // The type as the user chooses it: the choice is dropped and the devices listed again.
    void chooseType(PrinterModel::Type type);
    // Closes the link to the previous device when the new one is elsewhere, then keeps the new
    // one and stores it as the "printer" preference.
    QCoro::Task<void> selectDevice(std::shared_ptr<PrinterModel> device);
    // A network printer at the typed address and the port in the port field.
    void setIpAddress(const QString& text);
    // A network printer on the typed port (an empty field means 9100).
    void setPort(const QString& text);

    // Starts printing the test ticket on the chosen device and returns at once.
    void printReceiveTest();
    // Sends the bytes with the closing commands of the chosen device's connection; nothing
    // without a device, and nothing to a Bluetooth printer whose link is not up.
    QCoro::Task<PrintJobResult> printEscPos(QByteArray bytes, EscPosGenerator& generator);

    // The three text lines of the test ticket, without the closing commands.
    static QByteArray testTicket(EscPosGenerator& generator);
    // The device's port as a TCP port: the default port when it has none or it is unreadable.
    static quint16 portOf(const PrinterModel& device);

    void retranslate();

signals:
    void selectionChanged();
    // The user chose another type.
    void typeChosen();
    void bluetoothStatusChanged(PrinterStatus status);

private:
    void selectNetworkDevice(const QString& deviceName);
    void showType();
    void showDevices();
    bool isChecked(const PrinterModel& row) const;

    PrinterManager& m_manager;
    PrintDispatcher& m_dispatcher;
    SettingStore& m_settings;
    PrinterModel::Type m_type = PrinterModel::Type::Bluetooth;
    std::shared_ptr<PrinterModel> m_selected;
    QString m_address;
    QString m_port = defaultPort;
    std::optional<PrinterStatus> m_bluetoothStatus;
    std::optional<PrinterStatus> m_usbStatus;
    std::function<QString()> m_nameSource;
    std::function<PrinterModel::PaperSize()> m_paperSource;

    QLabel* m_typeLabel;
    QComboBox* m_typeBox;
    RecordTableModel<PrinterModel>* m_model;
    RecordTableView* m_list;
    RowActionDelegate* m_testAction;
    QLabel* m_empty;
    QWidget* m_networkPart;
    TextFieldWidget* m_ipField;
    TextFieldWidget* m_portField;
    QPushButton* m_networkTest;
};
