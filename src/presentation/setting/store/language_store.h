#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "domain/entities/currency.h"

class DeviceSettings;

// The interface language. Changing it installs the new translation table first and then tells
// every observer, so that screens retranslate in place with the new texts.
class LanguageStore : public QObject {
    Q_OBJECT
public:
    explicit LanguageStore(DeviceSettings& settings, QObject* parent = nullptr);

    // "en", "km" or "zh".
    const QString& locale() const { return m_locale; }
    // The stored choice, read afresh on every call; absent until a language was chosen once.
    std::optional<QString> currentLanguage() const;
    const std::vector<Language>& supportedLanguages() const { return m_supportedLanguages; }

    // Switches at once; the preference write runs on without being awaited.
    void changeLanguage(const QString& code);

    QString toString() const;

signals:
    void localeChanged(const QString& locale);

private:
    void setLocale(const QString& code);

    DeviceSettings& m_settings;
    std::vector<Language> m_supportedLanguages;
    QString m_locale = QStringLiteral("en");
};
