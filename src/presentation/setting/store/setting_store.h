#pragma once

#include <memory>

#include <QObject>

#include <QCoro/QCoroTask>

#include "core/store/store_action.h"

class DeviceSettings;
struct PrinterModel;

// The terminal's default receipt printer as stored at start-up.
class SettingStore : public QObject {
    Q_OBJECT
public:
    // Starts reading the stored printer; `printer` is set when the answer arrives.
    explicit SettingStore(DeviceSettings& settings, QObject* parent = nullptr);

    const std::shared_ptr<PrinterModel>& printer() const { return m_printer; }
    bool success() const { return false; }

    // Stores the printer for the next start; the running store's `printer` stays as it is.
    QCoro::Task<bool> savePrinter(std::shared_ptr<PrinterModel> printer);

    QString toString() const;

signals:
    void printerChanged();

private:
    void loadPrinter();

    DeviceSettings& m_settings;
    std::shared_ptr<PrinterModel> m_printer;
    StoreAction m_loading {nullptr};
};
