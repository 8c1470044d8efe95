/*
 * Registers network services on the shared locator: connectivity, the event bus, the loading
 * relay, the picture fetcher, the API client with its interceptors, and one API object per
 * resource. requestIdentity builds the callbacks the AuthInterceptor calls for each request. They
 * hold SharedPreferenceHelper by reference, so the helper must be registered beforehand and must
 * live as long as the client. Connectivity, the event bus and the loading relay are registered
 * before the client because interceptors take references to them.
 */
#include "data/di/network_module.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/http/api_client.h"
#include "core/http/event_bus.h"
#include "core/http/loading_indicator.h"
#include "core/http/picture_fetcher.h"
#include "core/i18n/app_localizations.h"
#include "data/network/api/category_api.h"
#include "data/network/api/currency_api.h"
#include "data/network/api/customer_api.h"
#include "data/network/api/ingredient_api.h"
#include "data/network/api/order_api.h"
#include "data/network/api/printer_api.h"
#include "data/network/api/product_api.h"
#include "data/network/api/report_api.h"
#include "data/network/api/store_api.h"
#include "data/network/api/supplier_api.h"
#include "data/network/api/table_api.h"
#include "data/network/api/user_api.h"
#include "data/network/interceptors/auth_interceptor.h"
#include "data/network/interceptors/error_interceptor.h"
#include "data/network/interceptors/logging_interceptor.h"
#include "data/network/interceptors/reachability_interceptor.h"
#include "data/network/interceptors/request_interceptor.h"
#include "data/preferences/shared_preference_helper.h"
#include "platform/connectivity.h"

namespace {

// The token, the selected store and the interface language, read afresh for every request.
AuthInterceptor::Providers requestIdentity(SharedPreferenceHelper& preferences)
{
    // Each lambda captures the preferences by reference, so it stays usable only while the locator
    // keeps the helper.
    return {
        [&preferences]() -> QCoro::Task<std::optional<QString>> {
            co_return co_await preferences.authToken();
        },
        [&preferences]() -> QCoro::Task<std::optional<qint64>> {
            co_return co_await preferences.getStoreId();
        },
        // The language the program shows: a stored code that names none of its languages is
        // shown, and so sent, as English. Worked out again only when the stored code changes.
        [&preferences, known = std::make_shared<std::optional<std::pair<QString, QString>>>()]()
            -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> stored = preferences.currentLanguage();
            if (!stored)
                co_return std::nullopt;
            // Example: the first call with stored "fi" works the language out, later calls with
            // "fi" reuse it, and a change to "sv" works it out again. No stored code sends no
            // language.
            if (!*known || (*known)->first != *stored)
                known->emplace(*stored, AppLocalizations::usableLanguage(*stored));
            // The task returns its own copy, so a later replacement of the cache does not affect
            // it.
            co_return QString((*known)->second);
        },
    };
}

} // namespace

QCoro::Task<void> NetworkModule::configureNetworkModuleInjection()
{
    const DependencyOptions& options = dependencyOptions();
    // A factory in the options, when given, supplies Connectivity in place of the system one.
    locator.registerSingleton<Connectivity>(
        options.connectivity ? options.connectivity() : std::make_unique<SystemConnectivity>());
    locator.registerSingleton(std::make_unique<EventBus>());
    locator.registerSingleton(std::make_unique<LoadingIndicatorRelay>());
    // Pictures of records: the graph (not a static) owns and ends their downloads.
    locator.registerSingleton<PictureFetcher>(std::make_unique<WebPictureFetcher>());

    ApiClientConfig config;
    // Without a base URL in the options the config keeps its defaults.
    if (options.baseUrl)
        config.baseUrl = *options.baseUrl;
    locator.registerSingleton(std::make_unique<ApiClient>(config));
    auto& client = locator.get<ApiClient>();
    LoadingIndicator& loading = locator.get<LoadingIndicatorRelay>();
    // The request, response and error interceptors share one loading indicator. The error
    // interceptor reports to the event bus, and the reachability one checks the Connectivity
    // registered above.
    client.addInterceptors({
        std::make_shared<RequestInterceptor>(loading),
        std::make_shared<ResponseInterceptor>(loading),
        std::make_shared<AuthInterceptor>(requestIdentity(locator.get<SharedPreferenceHelper>())),
        std::make_shared<ErrorInterceptor>(loading, locator.get<EventBus>()),
        std::make_shared<ReachabilityInterceptor>(locator.get<Connectivity>()),
        std::make_shared<LoggingInterceptor>(),
    });

    // Every API object takes the same client, so all their requests pass through the interceptors
    // added above.
    locator.registerSingleton(std::make_unique<UserApi>(client));
    locator.registerSingleton(std::make_unique<StoreApi>(client));
    locator.registerSingleton(std::make_unique<ProductApi>(client));
    locator.registerSingleton(std::make_unique<CurrencyApi>(client));
    locator.registerSingleton(std::make_unique<OrderApi>(client));
    locator.registerSingleton(std::make_unique<CustomerApi>(client));
    locator.registerSingleton(std::make_unique<IngredientApi>(client));
    locator.registerSingleton(std::make_unique<SupplierApi>(client));
    locator.registerSingleton(std::make_unique<CategoryApi>(client));
    locator.registerSingleton(std::make_unique<TableApi>(client));
    locator.registerSingleton(std::make_unique<ReportApi>(client));
    locator.registerSingleton(std::make_unique<PrinterApi>(client));
    // There is nothing to await, but co_return is still needed to make this function a coroutine
    // returning its Task.
    co_return;
}
