/*
 * Settings repository over a borrowed SharedPreferenceHelper. The language, theme and PDF getters
 * answer synchronously from it, while language, brightness and printer changes are coroutines.
 */
#pragma once

#include "data/preferences/shared_preference_helper.h"
#include "domain/repositories/setting_repository.h"

// The device settings kept in the preferences.
class SettingRepositoryImpl final : public SettingRepository {
public:
    explicit SettingRepositoryImpl(SharedPreferenceHelper& preferences) : m_preferences(preferences)
    { }

    std::optional<QString> currentLanguage() const override;
    QCoro::Task<bool> changeLanguage(QString code) override;
    bool isDarkMode() const override;
    QCoro::Task<bool> changeBrightnessToDark(bool dark) override;
    QCoro::Task<std::shared_ptr<PrinterModel>> getPrinter() override;
    QCoro::Task<bool> savePrinter(std::shared_ptr<PrinterModel> printer) override;
    // Inline forwarders; the interface's pdfPageLanguage names map onto the helper's pdfPageLang
    // calls.
    std::optional<QString> pdfPageFormat() const override { return m_preferences.pdfPageFormat(); }
    std::optional<QString> pdfPageLanguage() const override { return m_preferences.pdfPageLang(); }
    bool savePdfPageLanguage(const QString& code) override
    {
        return m_preferences.savePdfPageLang(code);
    }
    void markStoreSwitch(bool underWay) override;

private:
    // Borrowed, so the helper must outlive this repository.
    SharedPreferenceHelper& m_preferences;
};
