#pragma once

#include "data/preferences/shared_preference_helper.h"
#include "domain/repositories/setting_repository.h"

class SettingRepositoryImpl final : public SettingRepository {
public:
    explicit SettingRepositoryImpl(SharedPreferenceHelper& preferences) : m_preferences(preferences)
    { }

    QCoro::Task<bool> changeLanguage(QString code) override;
    QCoro::Task<bool> changeBrightnessToDark(bool dark) override;
    std::optional<QString> currentLanguage() const override;
    bool isDarkMode() const override;
    QCoro::Task<bool> savePrinter(PrinterModel printer) override;
    QCoro::Task<std::optional<PrinterModel>> getPrinter() override;

private:
    SharedPreferenceHelper& m_preferences;
};
