/*
 * Holds the dark-mode flag, seeded from the stored setting; a change updates and signals the flag
 * before the stored write is awaited.
 */
#include "presentation/setting/store/theme_store.h"

#include "domain/repositories/device_settings.h"

ThemeStore::ThemeStore(DeviceSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_darkMode(settings.isDarkMode())
{ }

QCoro::Task<void> ThemeStore::changeBrightnessToDark(bool value)
{
    if (value != m_darkMode) {
        m_darkMode = value;
        emit darkModeChanged(m_darkMode);
    }
    co_await m_settings.changeBrightnessToDark(value);
}
