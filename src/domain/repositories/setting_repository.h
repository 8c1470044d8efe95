#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/entities/printer_model.h"

// Settings of this device: language, theme and the receipt printer chosen here.
class SettingRepository {
public:
    virtual ~SettingRepository() = default;

    virtual QCoro::Task<bool> changeLanguage(QString code) = 0;
    virtual QCoro::Task<bool> changeBrightnessToDark(bool dark) = 0;
    // Absent before a language was chosen.
    virtual std::optional<QString> currentLanguage() const = 0;
    virtual bool isDarkMode() const = 0;
    virtual QCoro::Task<bool> savePrinter(PrinterModel printer) = 0;
    // Absent when none was saved.
    virtual QCoro::Task<std::optional<PrinterModel>> getPrinter() = 0;
};
