#pragma once

#include <optional>
#include <utility>

#include <QString>

#include <QCoro/QCoroTask>

#include "data/preferences/preference_store.h"
#include "domain/entities/printer_model.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"

class SecretStore;

// The typed face of the preferences. The access token is the one secret among them: it lives
// in protected storage (see SecretStore), never in the preference file.
class SharedPreferenceHelper {
public:
    SharedPreferenceHelper(PreferenceStore& preferences, SecretStore& secrets);

    // Key names, for the few places that use the store directly.
    static constexpr const char* isLoggedInKey = "isLoggedIn";
    static constexpr const char* authTokenKey = "authToken";
    static constexpr const char* userKey = "user";
    static constexpr const char* storeKey = "store";
    static constexpr const char* printerKey = "printer";
    static constexpr const char* checkInKey = "check_in";
    // Present while a store switch clears the previous store and downloads the new one: a
    // start that finds it knows the switch never completed.
    static constexpr const char* storeSwitchKey = "store_switch_in_progress";
    static constexpr const char* darkModeKey = "is_dark_mode";
    static constexpr const char* currentLanguageKey = "current_language";
    static constexpr const char* pdfPageFormatKey = "pdf_page_format";
    static constexpr const char* pdfPageLangKey = "pdf_page_lang";

    PreferenceStore& preferences() { return m_preferences; }

    QCoro::Task<bool> isLoggedIn();
    QCoro::Task<bool> saveIsLoggedIn(bool value);

    // Read from protected storage once, then answered from memory. A token left in the plain
    // preference file by an older version is moved to protected storage on first read. A token
    // that a request header cannot carry as it is (HttpHeaders::carriable) is dropped, read or
    // saved: there is none then.
    QCoro::Task<std::optional<QString>> authToken();
    // A token kept in the plain preferences by an older version, which authToken() moves to
    // protected storage.
    bool hasPlainAuthToken() const;
    QCoro::Task<bool> saveAuthToken(const QString& token);

    // An account with every member absent when none is stored.
    QCoro::Task<User> authUser();
    // The password, if the record holds one, is never stored.
    QCoro::Task<bool> saveUser(const User& user);

    // The selected store; absent when none is stored.
    QCoro::Task<std::optional<StoreModel>> getStore();
    // The selected store's id, as getStore() gives it; asked before every request, so the
    // record is read again only when its stored text has changed.
    QCoro::Task<std::optional<qint64>> getStoreId();
    // An absent store writes nothing and answers false.
    QCoro::Task<bool> saveStore(std::optional<StoreModel> store);
    // No store selected any more.
    QCoro::Task<bool> forgetStore();
    QCoro::Task<std::optional<PrinterModel>> getPrinter();
    QCoro::Task<bool> savePrinter(PrinterModel printer);

    bool checkIn() const;
    QCoro::Task<bool> setCheckIn(bool value);

    bool isDarkMode() const;
    QCoro::Task<bool> changeBrightnessToDark(bool value);

    std::optional<QString> currentLanguage() const;
    QCoro::Task<bool> changeLanguage(const QString& languageCode);

    // The invoice preview's page format name and document language; absent when none is
    // stored or the stored value is not a text.
    std::optional<QString> pdfPageFormat() const;
    std::optional<QString> pdfPageLang() const;
    bool savePdfPageLang(const QString& languageCode);

private:
    PreferenceStore& m_preferences;
    SecretStore& m_secrets;
    std::optional<QString> m_token;
    bool m_tokenLoaded = false;
    // The store text read last by getStoreId and its id.
    std::optional<std::pair<QString, std::optional<qint64>>> m_storeIdOfText;
};
