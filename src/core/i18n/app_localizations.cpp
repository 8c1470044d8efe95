/*
 * Loads translation tables from JSON assets and looks texts up in them. A table is parsed once
 * into a hash. One table is installed process-wide through a static shared pointer, and current()
 * falls back to an empty English table until one is installed, so lookups then give back their
 * keys. The free translate functions go through current(), and tranKeyMaker derives keys from
 * display texts.
 */
#include "core/i18n/app_localizations.h"

#include <stdexcept>

#include <QDebug>
#include <QFile>

#include "core/json/json.h"

namespace {

std::shared_ptr<const AppLocalizations>& installedTable()
{
    static std::shared_ptr<const AppLocalizations> table;
    return table;
}

QString languageCodeOf(const QLocale& locale)
{
    // Keeps the part of the locale name before the first underscore: zh_CN gives zh.
    return locale.name().section(QLatin1Char('_'), 0, 0);
}

} // namespace

AppLocalizations::AppLocalizations(QLocale locale, QHash<QString, QString> strings)
    : m_locale(std::move(locale)), m_localizedStrings(std::move(strings))
{ }

void AppLocalizations::load()
{
    m_localizedStrings = loadCustomLocale(languageCodeOf(m_locale));
}

QHash<QString, QString> AppLocalizations::loadCustomLocale(const QString& languageCode)
{
    // The code goes into a Qt resource path, so only tables built into the resources can be read.
    const QString path = QStringLiteral(":/assets/lang/%1.json").arg(languageCode);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the translation table of the language "
            + excerpt(languageCode).toStdString());
    return parseTable(file.readAll());
}

QHash<QString, QString> AppLocalizations::parseTable(const QByteArray& text)
{
    // Read straight into the table: the tables are read at every start, before the first screen.
    QHash<QString, QString> strings;
    const auto add = [&strings](std::string_view key, std::string_view value) {
        QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        // Most texts hold no backslash, and then neither sequence below.
        if (value.find('\\') != std::string_view::npos) {
            text.replace(QStringLiteral("\\'"), QStringLiteral("'"));
            text.replace(QStringLiteral("\\t"), QStringLiteral(" "));
        }
        strings.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), text); // last wins
    };
    if (!json::forEachMemberText(std::string_view(text.constData(), size_t(text.size())), add))
        throw std::runtime_error("A translation table must be a JSON object");
    return strings;
}

QString AppLocalizations::translate(const QString& key, const Params& params) const
{
    QString text = m_localizedStrings.value(key, key);
    // Placeholders are replaced in params order on the text as it grows, so a value holding
    // {{other}} is itself replaced when other comes later in the list.
    for (const auto& [name, value] : params)
        text.replace(QStringLiteral("{{") + name + QStringLiteral("}}"), value.toString());
    return text;
}

const AppLocalizations& AppLocalizations::current()
{
    static const AppLocalizations empty {QLocale(QLocale::English)};
    const auto& table = installedTable();
    // Until install is called, or after installing null, the fallback table with no strings
    // answers, so every key comes back unchanged.
    return table ? *table : empty;
}

void AppLocalizations::install(std::shared_ptr<const AppLocalizations> table)
{
    installedTable() = std::move(table);
}

bool AppLocalizations::isSupported(const QLocale& locale)
{
    const QString code = languageCodeOf(locale);
    return code == QStringLiteral("en") || code == QStringLiteral("km")
        || code == QStringLiteral("zh");
}

QString AppLocalizations::usableLanguage(const QString& code)
{
    // The code is normalised through QLocale, so a stored en_US comes back as en.
    if (isSupported(QLocale(code)))
        return languageCodeOf(QLocale(code));
    qWarning().noquote() << "unknown language" << excerpt(code)
                         << "in the preferences; English is used";
    return QStringLiteral("en");
}

QString AppLocalizations::excerpt(const QString& text)
{
    constexpr qsizetype shown = 32;
    if (text.size() <= shown)
        return u'"' + text + u'"';
    // Example: a 40-character text gives its first 32 characters in quotes, followed by ... (40
    // characters).
    return u'"' + text.left(shown) + QStringLiteral("\"... (%1 characters)").arg(text.size());
}

QString translate(const char* key, const AppLocalizations::Params& params)
{
    return AppLocalizations::current().translate(QString::fromUtf8(key), params);
}

QString translate(const QString& key, const AppLocalizations::Params& params)
{
    return AppLocalizations::current().translate(key, params);
}

QString translateCount(const char* key, qint64 count)
{
    QString name = QString::fromUtf8(key);
    // Only a count of exactly one takes the _one key; zero and every other count use the bare key,
    // and the count fills {{count}}.
    if (count == 1)
        name += QStringLiteral("_one");
    return translate(name, {{QStringLiteral("count"), QString::number(count)}});
}

QString tranKeyMaker(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    QString key;
    key.reserve(text->size());
    for (const QChar c : *text) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        const QChar next = keep ? c : QLatin1Char('_');
        // Runs of replaced or literal underscores collapse into one: "Store Type" gives
        // store_type, and "A--B" gives a_b.
        if (next == QLatin1Char('_') && key.endsWith(QLatin1Char('_')))
            continue;
        key.append(next);
    }
    key = key.toLower();
    if (key.endsWith(QLatin1Char('_')))
        key.chop(1);
    // After collapsing, at most one underscore is left at each end, so one chop and one removal
    // clear them; a text of only symbols, such as "!!", gives an empty key.
    if (key.startsWith(QLatin1Char('_')))
        key.remove(0, 1);
    return key;
}
