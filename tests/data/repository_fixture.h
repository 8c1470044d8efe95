/*
 * Builds the repositories the way the program does, against the fake back end and a local database
 * in a temporary folder. The constructor first registers an owner, issues a token and adds a
 * store, so that the auth providers have real values. It then opens the database, creates the
 * local data sources and preferences, and connects. connect tears down every repository and the
 * remote side and builds them again on a new client, while the local data sources and preferences
 * persist across reconnects. goOffline is connect with a closed address, and localCount, fileLines
 * and settle let tests inspect what reached the local database.
 */
#pragma once

// The repositories wired as the program wires them: the HTTP client with its interceptors
// against the fake back end (signed in, with a store selected), and a local database in a
// temporary folder.

#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/http/api_client.h"
#include "core/local_db/local_database_client.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/printer_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/store_data_source.h"
#include "data/local/table_data_source.h"
#include "data/network/interceptors/auth_interceptor.h"
#include "data/repositories/category_repository_impl.h"
#include "data/repositories/currency_repository_impl.h"
#include "data/repositories/customer_repository_impl.h"
#include "data/repositories/ingredient_repository_impl.h"
#include "data/repositories/order_repository_impl.h"
#include "data/repositories/printer_repository_impl.h"
#include "data/repositories/product_repository_impl.h"
#include "data/repositories/report_repository_impl.h"
#include "data/repositories/store_repository_impl.h"
#include "data/repositories/supplier_repository_impl.h"
#include "data/repositories/table_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "platform/secret_store.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"
#include "support/settle.h"

namespace test {

// Everything that talks to the back end, rebuilt whenever the address changes.
struct RemoteSide {
    // client is declared first, so it is built before the API objects that take *client and
    // destroyed after them.
    std::unique_ptr<ApiClient> client;
    StoreApi storeApi;
    UserApi userApi;
    OrderApi orderApi;
    ProductApi productApi;
    CustomerApi customerApi;
    CategoryApi categoryApi;
    TableApi tableApi;
    CurrencyApi currencyApi;
    IngredientApi ingredientApi;
    SupplierApi supplierApi;
    ReportApi reportApi;
    PrinterApi printerApi;

    explicit RemoteSide(std::unique_ptr<ApiClient> apiClient)
        : client(std::move(apiClient)), storeApi(*client), userApi(*client), orderApi(*client),
          productApi(*client), customerApi(*client), categoryApi(*client), tableApi(*client),
          currencyApi(*client), ingredientApi(*client), supplierApi(*client), reportApi(*client),
          printerApi(*client)
    { }
};

class RepositoryFixture : public ::testing::Test {
public:
    RepositoryFixture()
    {
        // The owner's id is used both for the token and as the store's owner, so requests are
        // signed in as the store's owner.
        const qint64 owner = backend.addUser(
            Json {{"name", "Owner"}, {"email", "owner@shop.test"}}, "secret-pass");
        token = QString::fromStdString(backend.issueToken(owner));
        storeId = backend.addStore(Json {{"name", "Corner Mart"}, {"store_type", "mart"}}, owner);
        // The database file lives in folder, and every data source below takes a reference to it.
        database = test::await(LocalDatabaseClient::provideDatabase(folder.path()));
        stores = std::make_unique<StoreDataSource>(*database);
        products = std::make_unique<ProductDataSource>(*database);
        customers = std::make_unique<CustomerDataSource>(*database);
        orders = std::make_unique<OrderDataSource>(*database);
        doubts = std::make_unique<WriteInDoubtDataSource>(*database);
        printers = std::make_unique<PrinterDataSource>(*database);
        categories = std::make_unique<CategoryDataSource>(*database);
        tables = std::make_unique<TableDataSource>(*database);
        preferenceStore
            = std::make_unique<PreferenceStore>(folder.filePath(QStringLiteral("p.json")));
        // preferences holds references to preferenceStore and secrets, so both must exist first.
        preferences = std::make_unique<SharedPreferenceHelper>(*preferenceStore, secrets);
        // Runs last, once token and storeId hold the values the auth providers will return.
        connect(backend.baseUrl());
    }

    ~RepositoryFixture() override
    {
        // The client's connections go before the back end stops (see FakeBackend).
        dropRepositories();
        // Repositories hold references into remote's API objects, so they are reset before remote.
        remote.reset();
    }

    // Points every repository at `baseUrl`; the local side stays as it is.
    void connect(const QString& baseUrl, ApiClientConfig config = {})
    {
        // Same order as in the destructor: the old repositories refer to the old remote's APIs.
        dropRepositories();
        remote.reset();
        // The address passed in replaces whatever baseUrl the given config held.
        config.baseUrl = baseUrl;
        auto client = std::make_unique<ApiClient>(config);
        // The first two providers capture this and read token and storeId on each request, so
        // changes made after connect still apply. The language is always "en".
        AuthInterceptor::Providers providers {
            [this]() -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(token);
            },
            [this]() -> QCoro::Task<std::optional<qint64>> {
                co_return std::optional<qint64>(storeId);
            },
            []() -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(QStringLiteral("en"));
            },
        };
        client->addInterceptors({std::make_shared<AuthInterceptor>(std::move(providers))});
        remote = std::make_unique<RemoteSide>(std::move(client));
        // The store repository gets every local data source besides its API. The currency,
        // ingredient, supplier and report repositories below get only an API.
        storeRepository = std::make_unique<StoreRepositoryImpl>(*preferences, *stores, *customers,
            *products, *orders, *categories, *tables, remote->storeApi);
        userRepository = std::make_unique<UserRepositoryImpl>(*preferences, remote->userApi);
        orderRepository = std::make_unique<OrderRepositoryImpl>(*orders, *doubts, remote->orderApi);
        productRepository = std::make_unique<ProductRepositoryImpl>(*products, remote->productApi);
        customerRepository
            = std::make_unique<CustomerRepositoryImpl>(*customers, remote->customerApi);
        categoryRepository
            = std::make_unique<CategoryRepositoryImpl>(*categories, remote->categoryApi);
        tableRepository = std::make_unique<TableRepositoryImpl>(*tables, remote->tableApi);
        currencyRepository = std::make_unique<CurrencyRepositoryImpl>(remote->currencyApi);
        ingredientRepository = std::make_unique<IngredientRepositoryImpl>(remote->ingredientApi);
        supplierRepository = std::make_unique<SupplierRepositoryImpl>(remote->supplierApi);
        reportRepository = std::make_unique<ReportRepositoryImpl>(remote->reportApi);
        printerRepository = std::make_unique<PrinterRepositoryImpl>(*printers, remote->printerApi);
    }

    void goOffline() { connect(test::FakeBackend::closedBaseUrl()); }

    // Lines of the database file (the meta line included).
    qint64 fileLines() const
    {
        // Gives -1 when the file cannot be opened. The count is of '\n' characters, so a last line
        // without a newline is not counted.
        QFile file(database->database().filePath());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return file.readAll().count('\n');
    }

    qint64 localCount(const char* collection)
    {
        // Blocks until the collection's count task finishes.
        return test::await(database->collection(collection).count());
    }

    // Lets the writes that an operation started without waiting reach the database: the back
    // end has answered all it was asked and what that queued has run (a database write, once
    // started, runs to its end before it returns).
    void settle() { ASSERT_TRUE(test::settle(backend)); }

    // Declared first, so it is destroyed last, after every client connection has gone.
    test::FakeBackend backend;
    // Declared before database, so the temporary folder outlives the database file it holds.
    QTemporaryDir folder;
    QString token;
    qint64 storeId = 0;
    std::unique_ptr<LocalDatabaseClient> database;
    std::unique_ptr<StoreDataSource> stores;
    std::unique_ptr<ProductDataSource> products;
    std::unique_ptr<CustomerDataSource> customers;
    std::unique_ptr<OrderDataSource> orders;
    std::unique_ptr<WriteInDoubtDataSource> doubts;
    std::unique_ptr<PrinterDataSource> printers;
    std::unique_ptr<CategoryDataSource> categories;
    std::unique_ptr<TableDataSource> tables;
    std::unique_ptr<PreferenceStore> preferenceStore;
    MemorySecretStore secrets;
    std::unique_ptr<SharedPreferenceHelper> preferences;
    std::unique_ptr<RemoteSide> remote;

    std::unique_ptr<StoreRepositoryImpl> storeRepository;
    std::unique_ptr<UserRepositoryImpl> userRepository;
    std::unique_ptr<OrderRepositoryImpl> orderRepository;
    std::unique_ptr<ProductRepositoryImpl> productRepository;
    std::unique_ptr<CustomerRepositoryImpl> customerRepository;
    std::unique_ptr<CategoryRepositoryImpl> categoryRepository;
    std::unique_ptr<TableRepositoryImpl> tableRepository;
    std::unique_ptr<CurrencyRepositoryImpl> currencyRepository;
    std::unique_ptr<IngredientRepositoryImpl> ingredientRepository;
    std::unique_ptr<SupplierRepositoryImpl> supplierRepository;
    std::unique_ptr<ReportRepositoryImpl> reportRepository;
    std::unique_ptr<PrinterRepositoryImpl> printerRepository;

private:
    void dropRepositories()
    {
        storeRepository.reset();
        userRepository.reset();
        orderRepository.reset();
        productRepository.reset();
        customerRepository.reset();
        categoryRepository.reset();
        tableRepository.reset();
        currencyRepository.reset();
        ingredientRepository.reset();
        supplierRepository.reset();
        reportRepository.reset();
        printerRepository.reset();
    }
};

// The error a task ends with; a test failure when it succeeds.
template <class T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    // Blocks on the task. Any exception is returned for the test to inspect, while a success
    // records a test failure and gives nullptr.
    try {
        test::await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "the operation succeeded";
    return nullptr;
}

} // namespace test
