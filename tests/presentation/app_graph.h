#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QTemporaryDir>

#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/time/clock.h"
#include "data/di/data_layer_injection.h"
#include "data/preferences/preference_store.h"
#include "domain/di/domain_layer_injection.h"
#include "fake_printer/fake_connectors.h"
#include "platform/bell.h"
#include "platform/secret_store.h"
#include "presentation/di/store_module.h"
#include "presentation/user/store/user_store.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"
#include "support/fake_device/fake_connectivity.h"
#include "support/settle.h"

// The program's own object graph, in a temporary folder of its own: preference file, local
// database, secrets in memory, and a connectivity stream, printer connectors, a counting bell
// and a clock the test drives. The back end is the
// given address (by default a port where nothing listens).
class AppGraph {
public:
    struct Options {
        QString baseUrl = test::FakeBackend::closedBaseUrl();
        std::optional<QString> language = QStringLiteral("en");
        bool dark = false;
        // Without it the test registers an AppSession of its own.
        bool session = true;
        // Network printing over real TCP (to a FakePrinterServer) instead of the recording fake.
        bool tcpPrinters = false;
        // How often the kitchen and order displays poll; the program's 10 s when absent.
        std::optional<std::chrono::milliseconds> displayPollInterval = std::nullopt;
    };

    ~AppGraph() { tearDown(); }

    // Lets the requests the stores start on their own finish, then destroys the graph: a
    // request still running would otherwise resume into destroyed objects.
    static void tearDown()
    {
        if (locator.isRegistered<UserStore>())
            test::waitUntil([] { return locator.get<UserStore>().isAuthUserLoaded(); });
        locator.reset();
        test::requestsInFlight().reset();
    }

    void build(const Options& options)
    {
        tearDown();
        m_dir.emplace();
        PreferenceStore preferences(preferencesFile());
        if (options.language)
            preferences.setString(QStringLiteral("current_language"), *options.language);
        preferences.setBool(QStringLiteral("is_dark_mode"), options.dark);
        m_tcpPrinters = options.tcpPrinters;
        m_displayPollInterval = options.displayPollInterval;
        build(options.baseUrl, options.session);
    }

    // Builds the graph again over the same folder, as a new start of the program would. With
    // keepToken the access token outlives the run, as protected storage keeps it.
    void rebuild(const QString& baseUrl, bool session = true, bool keepToken = false)
    {
        std::optional<QString> token;
        if (keepToken)
            token = test::await(locator.get<SecretStore>().read(QStringLiteral("authToken")));
        tearDown();
        build(baseUrl, session, token);
    }

    QString preferencesFile() const { return m_dir->filePath(QStringLiteral("preferences.json")); }
    QString databaseFolder() const { return m_dir->filePath(QStringLiteral("documents")); }
    FakeConnectivity& connectivity() const
    {
        return static_cast<FakeConnectivity&>(locator.get<Connectivity>());
    }
    test::FakeBluetoothPrinterConnector& bluetoothPrinter() const
    {
        return static_cast<test::FakeBluetoothPrinterConnector&>(
            locator.get<PrinterManager>().bluetooth());
    }
    // Only without tcpPrinters.
    test::FakeNetworkPrinterConnector& networkPrinter() const
    {
        return static_cast<test::FakeNetworkPrinterConnector&>(
            locator.get<PrinterManager>().network());
    }
    test::FakeUsbPrinterConnector& usbPrinter() const
    {
        return static_cast<test::FakeUsbPrinterConnector&>(locator.get<PrinterManager>().usb());
    }
    CountingBell& bell() const { return static_cast<CountingBell&>(locator.get<Bell>()); }
    ManualClock& clock() const { return static_cast<ManualClock&>(locator.get<Clock>()); }

private:
    void build(const QString& baseUrl, bool session, std::optional<QString> token = {})
    {
        DependencyOptions& options = dependencyOptions();
        options.baseUrl = baseUrl;
        options.preferencesFile = preferencesFile();
        options.databaseFolder = databaseFolder();
        options.secretStore = [token] {
            auto secrets = std::make_unique<MemorySecretStore>();
            if (token)
                test::await(secrets->write(QStringLiteral("authToken"), *token));
            return secrets;
        };
        options.connectivity = [] { return std::make_unique<FakeConnectivity>(); };
        options.printerManager = [tcp = m_tcpPrinters] {
            std::unique_ptr<NetworkPrinterConnector> network;
            if (tcp)
                network = std::make_unique<TcpPrinterConnector>();
            else
                network = std::make_unique<test::FakeNetworkPrinterConnector>();
            return std::make_unique<PrinterManager>(std::move(network),
                std::make_unique<test::FakeUsbPrinterConnector>(),
                std::make_unique<test::FakeBluetoothPrinterConnector>());
        };
        options.bell = [] { return std::make_unique<CountingBell>(); };
        options.clock = [] { return std::make_unique<ManualClock>(); };
        options.displayPollInterval = m_displayPollInterval;
        test::await(DataLayerInjection::configureDataLayerInjection());
        test::watchRequests(locator.get<ApiClient>());
        test::await(DomainLayerInjection::configureDomainLayerInjection());
        StoreModule::registerStores();
        if (session)
            StoreModule::registerSession();
        dependencyOptions() = {};
    }

    std::optional<QTemporaryDir> m_dir;
    bool m_tcpPrinters = false;
    std::optional<std::chrono::milliseconds> m_displayPollInterval;
};
