#include "data/repositories/setting_repository_impl.h"

QCoro::Task<bool> SettingRepositoryImpl::changeLanguage(QString code)
{
    co_return co_await m_preferences.changeLanguage(code);
}

QCoro::Task<bool> SettingRepositoryImpl::changeBrightnessToDark(bool dark)
{
    co_return co_await m_preferences.changeBrightnessToDark(dark);
}

std::optional<QString> SettingRepositoryImpl::currentLanguage() const
{
    return m_preferences.currentLanguage();
}

bool SettingRepositoryImpl::isDarkMode() const
{
    return m_preferences.isDarkMode();
}

QCoro::Task<bool> SettingRepositoryImpl::savePrinter(PrinterModel printer)
{
    co_return co_await m_preferences.savePrinter(std::move(printer));
}

QCoro::Task<std::optional<PrinterModel>> SettingRepositoryImpl::getPrinter()
{
    co_return co_await m_preferences.getPrinter();
}
