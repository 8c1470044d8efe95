#pragma once

#include <memory>
#include <utility>

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

// One language's translation table, read from ":/assets/lang/<code>.json".
class AppLocalizations {
public:
    using Params = QList<std::pair<QString, QVariant>>;

    explicit AppLocalizations(QLocale locale, QHash<QString, QString> strings = {});

    const QLocale& locale() const { return m_locale; }
    const QHash<QString, QString>& localizedStrings() const { return m_localizedStrings; }

    // Fills the table from the asset of the locale's language. Throws std::runtime_error when
    // the asset is missing or is not a JSON object.
    void load();
    // The table of another language, for receipts and invoices; changes no table.
    static QHash<QString, QString> loadCustomLocale(const QString& languageCode);
    // Reads one table's JSON text: "\\'" becomes "'" and "\\t" a blank. Throws when the text
    // is not a JSON object.
    static QHash<QString, QString> parseTable(const QByteArray& text);

    // The text of key, or the key itself when missing; every "{{name}}" of params is replaced
    // by its value's text form. Placeholders without a value stay as written.
    QString translate(const QString& key, const Params& params = {}) const;

    // The interface table in use; installed by the language state.
    static const AppLocalizations& current();
    static void install(std::shared_ptr<const AppLocalizations> table);
    static bool isSupported(const QLocale& locale);
    // The language code to use for `code` as stored: itself when it is one of the program's
    // languages, else "en", with a bounded excerpt of what was stored in the log.
    static QString usableLanguage(const QString& code);
    // The start of a text that may be of any length (a damaged preference), for a log line.
    static QString excerpt(const QString& text);

private:
    QLocale m_locale;
    QHash<QString, QString> m_localizedStrings;
};

// Translates key with the interface table in use.
QString translate(const char* key, const AppLocalizations::Params& params = {});
QString translate(const QString& key, const AppLocalizations::Params& params = {});
// "{{count}} things" in the form the count takes: the text of key + "_one" for a count of one
// (the same text as key's in a language without a singular form), else key's.
QString translateCount(const char* key, qint64 count);

// Turns a display text from the back end (a role name, a store type) into a translation key.
QString tranKeyMaker(const std::optional<QString>& text);
