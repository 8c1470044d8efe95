/*
 * Holds the account, store, printer and display settings on top of PreferenceStore, with the
 * sign-in token kept in SecretStore instead. Records such as the user, store and printer are
 * stored as JSON text under their keys and decoded on each read. The token is read from the secret
 * store once and then answered from m_token. A plain token left in the preferences is moved into
 * the secret store on that first read. getStoreId keeps the id of the last store text it decoded.
 */
#include "data/preferences/shared_preference_helper.h"

#include <QDebug>

#include "core/http/http_headers.h"
#include "platform/secret_store.h"

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A stored record's JSON text; fails when it does not decode to an object.
Json decodeObject(const QString& text, const char* name)
{
    // A malformed text throws from json::parse; one that parses to anything but an object throws
    // JsonReadError naming the key.
    Json value = json::parse(text.toUtf8());
    if (!value.is_object())
        throw json::JsonReadError(name, "object");
    return value;
}

// Whether the token can be sent as it is, after "Bearer " (HttpHeaders::carriable).
bool sendableToken(const QString& token)
{
    return HttpHeaders::carriable("Bearer " + token.toUtf8());
}

QString encode(const Json& value)
{
    return QString::fromUtf8(json::dump(value));
}

} // namespace

SharedPreferenceHelper::SharedPreferenceHelper(PreferenceStore& preferences, SecretStore& secrets)
    : m_preferences(preferences), m_secrets(secrets)
{ }

QCoro::Task<bool> SharedPreferenceHelper::isLoggedIn()
{
    // A missing key reads as signed out.
    co_return m_preferences.getBool(key(isLoggedInKey)).value_or(false);
}

QCoro::Task<bool> SharedPreferenceHelper::saveIsLoggedIn(bool value)
{
    co_return m_preferences.setBool(key(isLoggedInKey), value);
}

QCoro::Task<std::optional<QString>> SharedPreferenceHelper::authToken()
{
    // Only the first call reads the stores; later calls answer from m_token.
    if (!m_tokenLoaded) {
        const QString tokenKey = key(authTokenKey);
        std::optional<QString> token = co_await m_secrets.read(tokenKey);
        const std::optional<QString> plain = m_preferences.getString(key(authTokenKey));
        // A token in the secret store wins. The plain copy is moved there only when the secret
        // store has none, and it is removed from the preferences either way. Example: secret "abc"
        // and plain "old" keep "abc" and delete "old".
        if (plain) {
            if (!token) {
                co_await m_secrets.write(tokenKey, *plain);
                token = plain;
            }
            m_preferences.remove(key(authTokenKey));
        }
        // A token that no request could carry as it is (a line break in it, a damaged file)
        // signs nobody in: it is dropped, and the sign-in is asked for again.
        if (token && !token->isEmpty() && !sendableToken(*token)) {
            qWarning().noquote() << "the stored sign-in token cannot be sent in a request header"
                                 << "(" << token->size() << "characters ); it is dropped";
            co_await m_secrets.remove(tokenKey);
            token.reset();
        }
        // Checked again because saveAuthToken may have run during the awaits above; the token it
        // set is newer and wins over the one read here.
        if (!m_tokenLoaded) {
            m_token = token;
            m_tokenLoaded = true;
        }
    }
    // A copy: QCoro 0.8 moves from an lvalue handed to co_return.
    co_return std::optional<QString>(m_token);
}

bool SharedPreferenceHelper::hasPlainAuthToken() const
{
    return m_preferences.contains(key(authTokenKey));
}

QCoro::Task<bool> SharedPreferenceHelper::saveAuthToken(const QString& token)
{
    // Kept only when a request can carry it (the sign-in refuses such a token before this).
    if (!token.isEmpty() && !sendableToken(token)) {
        // The empty token goes down the removal path, so a refused token also clears any stored
        // one and signs the user out.
        const QString none;
        co_await saveAuthToken(none);
        co_return false;
    }
    m_token = token;
    m_tokenLoaded = true;
    // Checked first so that save, which rewrites the whole file, runs only when there is a plain
    // copy to drop.
    if (m_preferences.contains(key(authTokenKey)))
        m_preferences.remove(key(authTokenKey));
    if (token.isEmpty())
        co_return co_await m_secrets.remove(key(authTokenKey));
    co_return co_await m_secrets.write(key(authTokenKey), token);
}

QCoro::Task<User> SharedPreferenceHelper::authUser()
{
    const std::optional<QString> text = m_preferences.getString(key(userKey));
    // A missing record decodes as "{}", an empty object; a stored text that is not an object
    // throws.
    co_return User::fromJson(decodeObject(text.value_or(QStringLiteral("{}")), userKey));
}

QCoro::Task<bool> SharedPreferenceHelper::saveUser(const User& user)
{
    User stored = json::copyOf(user);
    // The password is cleared on the record before encoding, so the preferences file never holds
    // it.
    stored.password.reset();
    co_return m_preferences.setString(key(userKey), encode(stored.toJson()));
}

QCoro::Task<std::optional<StoreModel>> SharedPreferenceHelper::getStore()
{
    const std::optional<QString> text = m_preferences.getString(key(storeKey));
    if (!text)
        co_return std::nullopt;
    co_return StoreModel::fromJson(decodeObject(*text, storeKey));
}

QCoro::Task<std::optional<qint64>> SharedPreferenceHelper::getStoreId()
{
    const std::optional<QString> text = m_preferences.getString(key(storeKey));
    if (!text)
        co_return std::nullopt;
    // The cache is keyed by the exact stored text. If the text is unchanged the id is reused;
    // after saveStore writes a different text, it is decoded again.
    if (!m_storeIdOfText || m_storeIdOfText->first != *text)
        m_storeIdOfText.emplace(*text, StoreModel::fromJson(decodeObject(*text, storeKey)).id);
    co_return m_storeIdOfText->second;
}

QCoro::Task<bool> SharedPreferenceHelper::saveStore(std::optional<StoreModel> store)
{
    // An absent store writes nothing and answers false.
    if (!store)
        co_return false;
    // The save result is ignored: the answer is true even when the file could not be written.
    m_preferences.setString(key(storeKey), encode(store->toJson()));
    co_return true;
}

QCoro::Task<bool> SharedPreferenceHelper::forgetStore()
{
    // As in saveStore, a failed save still answers true.
    m_preferences.remove(key(storeKey));
    co_return true;
}

QCoro::Task<std::optional<PrinterModel>> SharedPreferenceHelper::getPrinter()
{
    const std::optional<QString> text = m_preferences.getString(key(printerKey));
    if (!text)
        co_return std::nullopt;
    co_return PrinterModel::fromJson(decodeObject(*text, printerKey));
}

QCoro::Task<bool> SharedPreferenceHelper::savePrinter(PrinterModel printer)
{
    // The save result is ignored here too.
    m_preferences.setString(key(printerKey), encode(printer.toJson()));
    co_return true;
}

bool SharedPreferenceHelper::checkIn() const
{
    // A missing key reads as false; a value of another type throws.
    return m_preferences.getBool(key(checkInKey)).value_or(false);
}

QCoro::Task<bool> SharedPreferenceHelper::setCheckIn(bool value)
{
    // A failed save is not thrown and is ignored; only an exception from the write gives false.
    try {
        m_preferences.setBool(key(checkInKey), value);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

bool SharedPreferenceHelper::isDarkMode() const
{
    return m_preferences.getBool(key(darkModeKey)).value_or(false);
}

QCoro::Task<bool> SharedPreferenceHelper::changeBrightnessToDark(bool value)
{
    co_return m_preferences.setBool(key(darkModeKey), value);
}

std::optional<QString> SharedPreferenceHelper::currentLanguage() const
{
    return m_preferences.getString(key(currentLanguageKey));
}

QCoro::Task<bool> SharedPreferenceHelper::changeLanguage(const QString& languageCode)
{
    co_return m_preferences.setString(key(currentLanguageKey), languageCode);
}

namespace {

std::optional<QString> textOrNothing(const PreferenceStore& preferences, const QString& name)
{
    // A stored value of the wrong type, or any other exception, reads as absent instead of failing
    // the caller.
    try {
        return preferences.getString(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> SharedPreferenceHelper::pdfPageFormat() const
{
    return textOrNothing(m_preferences, key(pdfPageFormatKey));
}

std::optional<QString> SharedPreferenceHelper::pdfPageLang() const
{
    return textOrNothing(m_preferences, key(pdfPageLangKey));
}

bool SharedPreferenceHelper::savePdfPageLang(const QString& languageCode)
{
    // Unlike the other writes, this answers whether the file was saved.
    return m_preferences.setString(key(pdfPageLangKey), languageCode);
}
