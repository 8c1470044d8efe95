/*
 * Adapts the shared preference helper to the settings repository interface. Language, theme and
 * printer are forwarded to the helper, the printer is converted between std::optional and
 * std::shared_ptr, and the store-switch flag is set or cleared.
 */
#include "data/repositories/setting_repository_impl.h"

#include "domain/entities/printer_model.h"

std::optional<QString> SettingRepositoryImpl::currentLanguage() const
{
    return m_preferences.currentLanguage();
}

QCoro::Task<bool> SettingRepositoryImpl::changeLanguage(QString code)
{
    co_return co_await m_preferences.changeLanguage(code);
}

bool SettingRepositoryImpl::isDarkMode() const
{
    return m_preferences.isDarkMode();
}

QCoro::Task<bool> SettingRepositoryImpl::changeBrightnessToDark(bool dark)
{
    co_return co_await m_preferences.changeBrightnessToDark(dark);
}

QCoro::Task<std::shared_ptr<PrinterModel>> SettingRepositoryImpl::getPrinter()
{
    std::optional<PrinterModel> printer = co_await m_preferences.getPrinter();
    // An empty optional becomes nullptr, so callers test the pointer.
    co_return printer ? std::make_shared<PrinterModel>(std::move(*printer)) : nullptr;
}

QCoro::Task<bool> SettingRepositoryImpl::savePrinter(std::shared_ptr<PrinterModel> printer)
{
    // Nothing to keep: the stored choice stays as it was.
    if (!printer)
        co_return false;
    co_return co_await m_preferences.savePrinter(*printer);
}

void SettingRepositoryImpl::markStoreSwitch(bool underWay)
{
    // Starting a switch stores true under the key, while ending it removes the key instead of
    // writing false. As a result, the key is present only while a switch is under way.
    const QString key = QString::fromLatin1(SharedPreferenceHelper::storeSwitchKey);
    if (underWay)
        m_preferences.preferences().setBool(key, true);
    else
        m_preferences.preferences().remove(key);
}
