/*
 * Tests the language and theme stores against in-memory and failing device settings, then builds
 * the program's object graph and checks what it shares. LanguageStore and ThemeStore read the
 * stored choice when constructed and write changes back through DeviceSettings. The failing
 * settings throw from both writes, to show which state survives a failed write. The graph test
 * configures dependencies in a temporary folder. It checks singletons against per-call instances,
 * and follows a store, a user, currencies and the connection through CurrentContext and its
 * signals.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QSignalSpy>

#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/session/app_session.h"
#include "core/store/error_store.h"
#include "core/store/form_store.h"
#include "di/configure_dependencies.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/app_graph.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/theme_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "support/await.h"
#include "support/fake_device/in_memory_device_settings.h"

namespace {

// Settings whose writes fail, as a full disk would make them.
class FailingSettings final : public DeviceSettings {
public:
    std::optional<QString> currentLanguage() const override { return std::nullopt; }
    // The co_return makes this a coroutine, so the throw is kept in the returned task and surfaces
    // where the task is awaited, not at the call.
    QCoro::Task<bool> changeLanguage(QString) override
    {
        throw std::runtime_error("disk full");
        co_return false;
    }
    bool isDarkMode() const override { return false; }
    // Throws the same way, so ThemeStoreTest sees the error only when it awaits the action.
    QCoro::Task<bool> changeBrightnessToDark(bool) override
    {
        throw std::runtime_error("disk full");
        co_return false;
    }
    // Reads give empty answers and the other writes report failure without throwing, so only the
    // language and theme writes raise errors.
    QCoro::Task<std::shared_ptr<PrinterModel>> getPrinter() override
    {
        co_return std::shared_ptr<PrinterModel>();
    }
    QCoro::Task<bool> savePrinter(std::shared_ptr<PrinterModel>) override { co_return false; }
    std::optional<QString> pdfPageFormat() const override { return std::nullopt; }
    std::optional<QString> pdfPageLanguage() const override { return std::nullopt; }
    bool savePdfPageLanguage(const QString&) override { return false; }
    void markStoreSwitch(bool) override { }
};

} // namespace

TEST(LanguageStoreTest, FirstStartIsEnglishWithoutAStoredChoice)
{
    InMemoryDeviceSettings settings;
    LanguageStore store(settings);
    // With nothing stored the locale falls back to en, while currentLanguage stays empty, telling
    // the fallback apart from a stored choice.
    EXPECT_EQ(store.locale(), QStringLiteral("en"));
    EXPECT_FALSE(store.currentLanguage());
    // Three languages are offered, in the order the checks below rely on: km second, and the third
    // with country code ZH.
    ASSERT_EQ(store.supportedLanguages().size(), 3u);
    EXPECT_EQ(store.supportedLanguages()[1].languageCode, QStringLiteral("km"));
    EXPECT_EQ(store.supportedLanguages()[2].countryCode, QStringLiteral("ZH"));
}

TEST(LanguageStoreTest, ChangeSwitchesAtOnceAndSurvivesARestart)
{
    InMemoryDeviceSettings settings;
    LanguageStore store(settings);
    QSignalSpy changes(&store, &LanguageStore::localeChanged);
    // locale() and the signal change before any event runs; only the write to settings waits,
    // hence the wait on has_value below.
    store.changeLanguage(QStringLiteral("km"));
    EXPECT_EQ(store.locale(), QStringLiteral("km"));
    EXPECT_EQ(changes.count(), 1);
    // translate reads the installed table, so after the change it returns the Khmer text for the
    // error key.
    EXPECT_EQ(translate("error"),
        AppLocalizations::loadCustomLocale(QStringLiteral("km")).value(QStringLiteral("error")));
    ASSERT_TRUE(test::waitUntil([&] { return settings.currentLanguage().has_value(); }));

    // A second store on the same settings stands for the next start and reads km back.
    LanguageStore next(settings);
    EXPECT_EQ(next.locale(), QStringLiteral("km"));
    EXPECT_EQ(next.currentLanguage(), QStringLiteral("km"));
    // Switches back to English so the installed translations do not carry Khmer into later tests.
    next.changeLanguage(QStringLiteral("en"));
}

TEST(LanguageStoreTest, FailedWriteKeepsTheLanguageForThisRun)
{
    FailingSettings settings;
    LanguageStore store(settings);
    store.changeLanguage(QStringLiteral("zh"));
    // Lets the failing write run; the store keeps zh for this run even though nothing was saved.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.locale(), QStringLiteral("zh"));
    store.changeLanguage(QStringLiteral("en"));
}

// A stored code that names no language of the program (a damaged preference, however long) is
// read as English: the screens show texts, not keys, and the log holds a short excerpt of it.
TEST(LanguageStoreTest, AnUnknownStoredLanguageIsReadAsEnglishAndLoggedInShort)
{
    // Static because the message handler below is a lambda without captures, the only kind that
    // converts to QtMessageHandler, so it can reach only a static.
    static QStringList logged;
    const QString english
        = AppLocalizations::loadCustomLocale(QStringLiteral("en")).value(QStringLiteral("error"));
    // Two stored values, a short unknown code and a five-million-character one, must both give the
    // same outcome.
    for (const QString& stored : {QStringLiteral("xx"), QString(5'000'000, u'q')}) {
        SCOPED_TRACE(stored.size());
        // What any earlier start left installed does not stand in for the table.
        AppLocalizations::install(std::make_shared<AppLocalizations>(QLocale(QLocale::English)));
        InMemoryDeviceSettings settings(stored, false);
        logged.clear();
        // The handler is installed only around the constructor, so only what the store logs while
        // reading the preference is collected; the previous handler is put back right after.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& line) { logged << line; });
        const LanguageStore store(settings);
        qInstallMessageHandler(previous);
        EXPECT_EQ(store.locale(), QStringLiteral("en"));
        EXPECT_EQ(translate("error"), english);
        // currentLanguage returns the raw stored value, so reading it as English does not rewrite
        // the preference.
        EXPECT_EQ(store.currentLanguage(), stored) << "the preference stays as it was";
        ASSERT_FALSE(logged.isEmpty());
        // Each logged line must stay under 200 characters; on failure only its first 200 are
        // printed, so a line holding the whole value does not flood the output.
        for (const QString& line : logged)
            EXPECT_LT(line.size(), 200) << line.left(200).toStdString();
    }
}

TEST(ThemeStoreTest, StoredChoiceIsReadAtOnceAndToggledBack)
{
    // The settings hold en with dark mode on, and the store takes the dark flag when constructed.
    InMemoryDeviceSettings settings(QStringLiteral("en"), true);
    ThemeStore store(settings);
    EXPECT_TRUE(store.darkMode());
    // !darkMode() turns the current value over: true becomes false here and back to true below,
    // with the settings following each time.
    test::await(store.changeBrightnessToDark(!store.darkMode()));
    EXPECT_FALSE(settings.isDarkMode());
    test::await(store.changeBrightnessToDark(!store.darkMode()));
    EXPECT_TRUE(store.darkMode());
    EXPECT_TRUE(settings.isDarkMode());
}

TEST(ThemeStoreTest, FailedWriteFailsTheActionAfterTheThemeChanged)
{
    FailingSettings settings;
    ThemeStore store(settings);
    QSignalSpy changes(&store, &ThemeStore::darkModeChanged);
    // The await rethrows the settings error, yet the store already holds dark mode and has
    // signalled once: the theme changes before the write and is not rolled back.
    EXPECT_THROW(test::await(store.changeBrightnessToDark(true)), std::runtime_error);
    EXPECT_TRUE(store.darkMode());
    EXPECT_EQ(changes.count(), 1);
}

TEST(ObjectGraphTest, SingletonsAreSharedAndEveryFormGetsItsOwnErrors)
{
    // Drops any graph left by an earlier test, so this test configures a fresh one.
    AppGraph::tearDown();
    QTemporaryDir dir;
    dependencyOptions()
        = {test::FakeBackend::closedBaseUrl(), dir.filePath(QStringLiteral("preferences.json")),
            dir.path(), [] { return std::make_unique<MemorySecretStore>(); },
            [] { return std::make_unique<FakeConnectivity>(); },
            {}, // the printer connectors of this machine
            {}}; // the file chooser
    test::await(configureDependencies());
    // Cleared right after configuration, so a later configuration does not pick up this test's
    // options.
    dependencyOptions() = {};
    // get returns the one registered instance, so two calls give the same address.
    EXPECT_EQ(&locator.get<ThemeStore>(), &locator.get<ThemeStore>());
    EXPECT_EQ(&locator.get<LanguageStore>(), &locator.get<LanguageStore>());
    EXPECT_FALSE(locator.get<AppSession>().isLoggedIn());

    // create makes a new instance on each call, and each FormStore holds its own ErrorStore, so an
    // error set through one form is not seen by the other.
    auto first = locator.create<FormStore>();
    auto second = locator.create<FormStore>();
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(&first->errorStore(), &second->errorStore());
    // A password of 123 sets the password error on the first form only.
    first->setPassword(QStringLiteral("123"));
    EXPECT_TRUE(first->errorStore().password());
    EXPECT_FALSE(second->errorStore().password());

    auto errors = locator.create<ErrorStore>();
    auto otherErrors = locator.create<ErrorStore>();
    errors->setErrorMessage(QStringLiteral("Product not found"));
    EXPECT_TRUE(otherErrors->errorMessage().isEmpty());
    // Feature stores obtained through get also have separate error stores.
    EXPECT_NE(
        &locator.get<PrinterStore>().errorStore(), &locator.get<CategoryStore>().errorStore());
    EXPECT_FALSE(locator.get<PrinterStore>().printers());

    // Features read who works where from one context, which holds it.
    auto& context = locator.get<CurrentContext>();
    QSignalSpy storeChanges(&context, &CurrentContext::storeChanged);
    QSignalSpy userChanges(&context, &CurrentContext::userChanged);
    EXPECT_FALSE(context.store());
    // can is false while no store is set, whatever the permission.
    EXPECT_FALSE(context.can(QStringLiteral("create_user"))) << "no store, no permission";
    auto store = std::make_shared<StoreModel>();
    auto permission = std::make_shared<StorePermission>();
    permission->name = QStringLiteral("create_user");
    store->permissions = std::vector {permission};
    // A permission counts only if its name is in the current store's list: create_user passes,
    // delete_user does not.
    locator.get<CurrentContext>().setStore(store);
    EXPECT_EQ(context.store(), store);
    EXPECT_TRUE(context.can(QStringLiteral("create_user")));
    EXPECT_FALSE(context.can(QStringLiteral("delete_user")));
    auto me = std::make_shared<User>();
    me->id = 7;
    // The user is set through UserStore, yet CurrentContext reports it, so the context follows the
    // user store.
    locator.get<UserStore>().setAuthUser(me);
    EXPECT_EQ(context.user(), me);
    locator.get<CurrentContext>().setStore(nullptr);
    EXPECT_FALSE(context.can(QStringLiteral("create_user")));
    // Two store changes (the store, then nullptr) and one user change.
    EXPECT_EQ(storeChanges.count(), 2);
    EXPECT_EQ(userChanges.count(), 1);

    // So do the store's currencies, whether the back end is in reach, and the push of what was
    // made offline.
    QSignalSpy primaryChanges(&context, &CurrentContext::primaryCurrencyChanged);
    QSignalSpy secondaryChanges(&context, &CurrentContext::secondaryCurrencyChanged);
    QSignalSpy connectionChanges(&context, &CurrentContext::connectionChanged);
    auto dollar = std::make_shared<Currency>();
    dollar->code = QStringLiteral("USD");
    auto riel = std::make_shared<Currency>();
    riel->code = QStringLiteral("KHR");
    store->primaryCurrency = dollar;
    store->secondaryCurrency = riel;
    // Saving the store locally sets both currencies in the context, each with one signal; they are
    // compared by code, not by pointer.
    EXPECT_TRUE(test::await(locator.get<StoreStore>().saveLocalStore(store)));
    ASSERT_TRUE(context.primaryCurrency() && context.secondaryCurrency());
    EXPECT_EQ(context.primaryCurrency()->code, dollar->code);
    EXPECT_EQ(context.secondaryCurrency()->code, riel->code);
    EXPECT_EQ(primaryChanges.count(), 1);
    EXPECT_EQ(secondaryChanges.count(), 1);
    // The context starts connected; setConnection(false) flips it with a single signal.
    EXPECT_TRUE(context.hasConnection());
    locator.get<CurrentContext>().setConnection(false);
    EXPECT_FALSE(context.hasConnection());
    EXPECT_EQ(connectionChanges.count(), 1);
    QSignalSpy pushes(&locator.get<StoreStore>(), &StoreStore::tempDataSent);
    // The awaited push has run through StoreStore and emitted tempDataSent once by the time it
    // returns, even with the connection flag off.
    test::await(context.pushUnsentRecords());
    EXPECT_EQ(pushes.count(), 1) << "the push ran through the store and ended";
    // Torn down here because this test built the graph itself, outside any fixture.
    AppGraph::tearDown();
}
