#include "presentation/setting/store/setting_store.h"

#include <QPointer>

#include "core/async/detach.h"
#include "domain/repositories/device_settings.h"

SettingStore::SettingStore(DeviceSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    detach(loadPrinter());
}

QCoro::Task<void> SettingStore::loadPrinter()
{
    QPointer self(this);
    auto printer = co_await m_settings.getPrinter();
    if (!self)
        co_return;
    m_printer = std::move(printer);
    emit printerChanged();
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
