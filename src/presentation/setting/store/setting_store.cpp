/*
 * Keeps the stored receipt printer for the running terminal. The constructor starts one
 * asynchronous read through DeviceSettings; when it completes, the result replaces m_printer and
 * printerChanged is emitted. Saving only forwards to the settings and leaves m_printer as it is.
 */
#include "presentation/setting/store/setting_store.h"

#include "domain/repositories/device_settings.h"

SettingStore::SettingStore(DeviceSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    loadPrinter();
}

void SettingStore::loadPrinter()
{
    // A stored printer that cannot be read leaves none, and nothing is shown.
    QCoro::Task<std::shared_ptr<PrinterModel>> work = m_settings.getPrinter();
    m_loading.start(std::move(work), [this](const std::shared_ptr<PrinterModel>& printer) {
        m_printer = printer;
        emit printerChanged();
    });
}

QCoro::Task<bool> SettingStore::savePrinter(std::shared_ptr<PrinterModel> printer)
{
    co_return co_await m_settings.savePrinter(std::move(printer));
}

QString SettingStore::toString() const
{
    return QStringLiteral("printer: ")
        + (m_printer ? QStringLiteral("set") : QStringLiteral("null"))
        + QStringLiteral(",\nsuccess: false");
}
