#include "data/di/local_module.h"

#include <exception>

#include <QDebug>

#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/local_db/local_database_client.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/printer_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/store_data_source.h"
#include "data/local/table_data_source.h"
#include "data/local/user_data_source.h"
#include "data/local/write_in_doubt_data_source.h"
#include "data/preferences/preference_store.h"
#include "data/preferences/shared_preference_helper.h"
#include "data/repositories/local_search.h"
#include "platform/keychain_secret_store.h"

namespace {

// A sign-in is only as good as its token. Where protected storage kept none (no secret service,
// the token lived in memory for the last run only) the stored signed-in flag is dropped, so the
// program starts at sign-in instead of on screens whose every request would be refused. Reading
// the token here also means later reads are answered from memory. Signed out, protected storage
// is left alone until a sign-in needs it, unless a token of an older version still waits in the
// plain preferences: reading moves it to protected storage.
QCoro::Task<void> forgetSignInWithoutToken(SharedPreferenceHelper& preferences)
{
    try {
        const bool loggedIn = co_await preferences.isLoggedIn();
        if (!loggedIn && !preferences.hasPlainAuthToken())
            co_return;
        const std::optional<QString> token = co_await preferences.authToken();
        const bool hasToken = token && !token->isEmpty();
        if (loggedIn && !hasToken) {
            // The store and the check-in were the previous person's: whoever signs in next
            // enters a store and checks in anew.
            co_await preferences.saveIsLoggedIn(false);
            preferences.preferences().remove(QString::fromLatin1(SharedPreferenceHelper::storeKey));
            co_await preferences.setCheckIn(false);
        }
    } catch (...) {
        // A damaged flag is reported where it is read; the start goes on.
    }
}

// A store switch that was stopped half-way (the program killed between its downloads) left its
// store selected over a partial catalogue, with no check-in of its own. No store is current
// then: choosing the store again runs the whole switch. What the switch had downloaded is not
// kept for a store nobody is in: its products, customers, categories and tables go, as they go
// when a switch stops while the program runs. A collection holding a product or customer made
// on this terminal and not sent is left whole: nothing unsent is deleted here. The mark goes
// last, so a stop on the way repeats all this at the next start.
QCoro::Task<void> undoUnfinishedStoreSwitch(PreferenceStore& preferences)
{
    const QString marker = QString::fromLatin1(SharedPreferenceHelper::storeSwitchKey);
    if (!preferences.contains(marker))
        co_return;
    preferences.remove(QString::fromLatin1(SharedPreferenceHelper::storeKey));
    preferences.setBool(QString::fromLatin1(SharedPreferenceHelper::checkInKey), false);
    try {
        auto& products = locator.get<ProductDataSource>();
        const auto unsentProducts = co_await products.getTempProductsFromDb();
        if (unsentProducts.empty())
            co_await products.deleteAll();
        auto& customers = locator.get<CustomerDataSource>();
        const auto unsentCustomers = co_await customers.getTempCustomersFromDb();
        if (unsentCustomers.empty())
            co_await customers.deleteAll();
        co_await locator.get<CategoryDataSource>().deleteAll();
        co_await locator.get<TableDataSource>().deleteAll();
    } catch (const std::exception& error) {
        // The mark stays: the next start tries again.
        qWarning().noquote() << "the records of an unfinished store switch could not be removed:"
                             << error.what();
        co_return;
    }
    preferences.remove(marker);
}

} // namespace

QCoro::Task<void> LocalModule::configureLocalModuleInjection()
{
    const DependencyOptions& options = dependencyOptions();
    locator.registerSingleton(std::make_unique<PreferenceStore>(
        options.preferencesFile.value_or(PreferenceStore::defaultFilePath())));
    locator.registerSingleton<SecretStore>(options.secretStore
            ? options.secretStore()
            : std::make_unique<KeychainSecretStore>(QStringLiteral("sarvelinto_pos")));
    locator.registerSingleton(std::make_unique<SharedPreferenceHelper>(
        locator.get<PreferenceStore>(), locator.get<SecretStore>()));

    const QString databaseFolder
        = options.databaseFolder.value_or(LocalDatabaseClient::defaultFolder());
    // Read while the first screen comes up, with what the first scan and the first search read
    // built behind it; the start still fails when it cannot be read (startApplication waits for
    // it after the first screen is in place). Its lock is taken first: a second instance stops
    // here, before it changes a preference or sends a request.
    locator.registerSingleton(
        LocalDatabaseClient::openInBackground(databaseFolder, local_search::preparedReads()));
    auto& client = locator.get<LocalDatabaseClient>();
    if (client.database().opening().isFinished()) {
        QCoro::Task<void> opened = client.opened();
        co_await std::move(opened);
    }
    co_await forgetSignInWithoutToken(locator.get<SharedPreferenceHelper>());

    locator.registerSingleton(std::make_unique<StoreDataSource>(client));
    locator.registerSingleton(std::make_unique<UserDataSource>(client));
    locator.registerSingleton(std::make_unique<ProductDataSource>(client));
    locator.registerSingleton(std::make_unique<CustomerDataSource>(client));
    locator.registerSingleton(std::make_unique<OrderDataSource>(client));
    locator.registerSingleton(std::make_unique<WriteInDoubtDataSource>(client));
    locator.registerSingleton(std::make_unique<CategoryDataSource>(client));
    locator.registerSingleton(std::make_unique<TableDataSource>(client));
    locator.registerSingleton(std::make_unique<PrinterDataSource>(client));
    co_await undoUnfinishedStoreSwitch(locator.get<PreferenceStore>());
}
