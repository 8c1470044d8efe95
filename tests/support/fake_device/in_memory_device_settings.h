/*
 * Keeps language, dark mode, printer and PDF page language in members; each setter stores the
 * value and reports success. The coroutine setters finish at once, so an awaiting caller sees the
 * change immediately. The two-argument constructor sets the starting language and mode.
 */
#pragma once

#include "domain/repositories/device_settings.h"

// Device settings kept for the run only, for tests that start from a given state.
class InMemoryDeviceSettings final : public DeviceSettings {
public:
    // Starts with no language and light mode.
    InMemoryDeviceSettings() = default;
    InMemoryDeviceSettings(std::optional<QString> language, bool darkMode)
        : m_language(std::move(language)), m_darkMode(darkMode)
    { }

    std::optional<QString> currentLanguage() const override { return m_language; }
    QCoro::Task<bool> changeLanguage(QString code) override
    {
        m_language = std::move(code);
        co_return true;
    }

    bool isDarkMode() const override { return m_darkMode; }
    QCoro::Task<bool> changeBrightnessToDark(bool dark) override
    {
        m_darkMode = dark;
        co_return true;
    }

    QCoro::Task<std::shared_ptr<PrinterModel>> getPrinter() override { co_return m_printer; }
    QCoro::Task<bool> savePrinter(std::shared_ptr<PrinterModel> printer) override
    {
        m_printer = std::move(printer);
        co_return true;
    }

    // Nothing in the class sets m_pdfFormat, so this stays nullopt.
    std::optional<QString> pdfPageFormat() const override { return m_pdfFormat; }
    std::optional<QString> pdfPageLanguage() const override { return m_pdfLanguage; }
    bool savePdfPageLanguage(const QString& code) override
    {
        m_pdfLanguage = code;
        return true;
    }
    void markStoreSwitch(bool underWay) override { m_storeSwitchUnderWay = underWay; }
    // Not part of the interface: lets a test check the last value given to markStoreSwitch.
    bool storeSwitchUnderWay() const { return m_storeSwitchUnderWay; }

private:
    std::optional<QString> m_language;
    bool m_darkMode = false;
    bool m_storeSwitchUnderWay = false;
    std::shared_ptr<PrinterModel> m_printer;
    std::optional<QString> m_pdfFormat;
    std::optional<QString> m_pdfLanguage;
};
