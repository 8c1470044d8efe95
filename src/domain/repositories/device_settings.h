#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

struct PrinterModel;

// The terminal's own settings as the language, theme and setting state read and write them:
// the preferences "current_language", "is_dark_mode", "printer", the PDF viewer's two and the
// mark of a store switch under way.
class DeviceSettings {
public:
    virtual ~DeviceSettings() = default;

    // Answered at once from memory; absent before a language was ever chosen.
    virtual std::optional<QString> currentLanguage() const = 0;
    virtual QCoro::Task<bool> changeLanguage(QString code) = 0;

    // Answered at once; false when never stored.
    virtual bool isDarkMode() const = 0;
    virtual QCoro::Task<bool> changeBrightnessToDark(bool dark) = 0;

    // The default receipt printer; null when none was saved.
    virtual QCoro::Task<std::shared_ptr<PrinterModel>> getPrinter() = 0;
    virtual QCoro::Task<bool> savePrinter(std::shared_ptr<PrinterModel> printer) = 0;

    // The PDF viewer's page format and language ("pdf_page_format", "pdf_page_lang"); absent
    // when never stored. The language is kept at once as the viewer changes it.
    virtual std::optional<QString> pdfPageFormat() const = 0;
    virtual std::optional<QString> pdfPageLanguage() const = 0;
    virtual bool savePdfPageLanguage(const QString& code) = 0;

    // Noted while a store switch runs ("store_switch_in_progress"): from the clearing of the
    // previous store's data until the new store is entered or forgotten, so that a start after
    // a crash undoes a half-done switch.
    virtual void markStoreSwitch(bool underWay) = 0;
};
