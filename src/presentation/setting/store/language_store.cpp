#include "presentation/setting/store/language_store.h"

#include <memory>
#include <stdexcept>

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QLocale>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "domain/repositories/device_settings.h"

namespace {

// A failed write keeps the language for this run; the next start uses the stored one.
QCoro::Task<void> storeLanguage(DeviceSettings& settings, QString code)
{
    co_await settings.changeLanguage(std::move(code));
}

void installTable(const QString& code)
{
    auto table = std::make_shared<AppLocalizations>(QLocale(code));
    try {
        table->load();
    } catch (const std::exception& error) {
        qWarning().noquote() << "no translation table for" << AppLocalizations::excerpt(code) << ":"
                             << error.what();
        return;
    }
    AppLocalizations::install(std::move(table));
}

} // namespace

LanguageStore::LanguageStore(DeviceSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings),
      m_supportedLanguages {
          {QStringLiteral("US"), QStringLiteral("en"), QStringLiteral("English")},
          {QStringLiteral("KH"), QStringLiteral("km"), QStringLiteral("Khmer")},
          {QStringLiteral("ZH"), QStringLiteral("zh"), QStringLiteral("Chinese")},
      }
{
    // A stored code that names none of the program's languages (a damaged preference) is
    // read as English; the preference stays as it is.
    if (const auto stored = m_settings.currentLanguage())
        m_locale = AppLocalizations::usableLanguage(*stored);
    installTable(m_locale);
}

std::optional<QString> LanguageStore::currentLanguage() const
{
    return m_settings.currentLanguage();
}

void LanguageStore::changeLanguage(const QString& code)
{
    setLocale(code);
    detach(storeLanguage(m_settings, code));
}

void LanguageStore::setLocale(const QString& chosen)
{
    const QString code = AppLocalizations::usableLanguage(chosen);
    if (code == m_locale)
        return;
    m_locale = code;
    installTable(m_locale);
    // Every widget retranslates itself on this event, the shared controls included.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    emit localeChanged(m_locale);
}

QString LanguageStore::toString() const
{
    return QStringLiteral("locale: ") + m_locale + QStringLiteral(",\ncurrentLanguage: ")
        + currentLanguage().value_or(QStringLiteral("null"));
}
