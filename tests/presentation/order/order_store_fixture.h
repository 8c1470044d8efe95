/*
 * Builds, per test, the whole object graph a sale screen runs on, and hands its stores to the
 * tests. startBackend creates the fake server's cashier, token and store. buildStore then wires a
 * client whose auth interceptor reads `token` and `storeId` from the fixture on every request, a
 * database in `folder`, data sources, APIs, repositories, use cases, a context and the six stores,
 * and routes every store's failures into `banners`. A test may build the graph against a closed
 * address and start the back end later, because those fields are read only when a request runs.
 * TearDown drops the graph before the server, while `folder`, `clock` and `banners` outlive a
 * graph built again.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "core/http/api_client.h"
#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_client.h"
#include "core/store/error_store.h"
#include "core/time/clock.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/table_data_source.h"
#include "data/local/write_in_doubt_data_source.h"
#include "data/network/api/category_api.h"
#include "data/network/api/customer_api.h"
#include "data/network/api/order_api.h"
#include "data/network/api/product_api.h"
#include "data/network/api/table_api.h"
#include "data/network/interceptors/auth_interceptor.h"
#include "data/repositories/category_repository_impl.h"
#include "data/repositories/customer_repository_impl.h"
#include "data/repositories/order_repository_impl.h"
#include "data/repositories/product_repository_impl.h"
#include "data/repositories/table_repository_impl.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/order/payment_entry.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/product/store/product_store.h"
#include "presentation/table/store/table_store.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"

// The sale's and the orders' stores, and the feature stores whose lists the sale screen shows,
// over the real repositories: the fake back end on loopback and a local database in a temporary
// folder. The failures the stores report, as the watching screens' banners show them, are
// collected in `banners`.
class OrderStoreTest : public ::testing::Test {
protected:
    // Everything that talks to the back end or the database, in the order it is built.
    struct Graph {
        // Members are destroyed in reverse order of declaration, so the stores go first and the
        // client last. Each object is therefore destroyed before the objects it was built from,
        // and new members must keep to this order.
        std::unique_ptr<ApiClient> client;
        std::unique_ptr<LocalDatabaseClient> database;
        std::unique_ptr<OrderDataSource> orderSource;
        std::unique_ptr<WriteInDoubtDataSource> doubtSource;
        std::unique_ptr<ProductDataSource> productSource;
        std::unique_ptr<CustomerDataSource> customerSource;
        std::unique_ptr<CategoryDataSource> categorySource;
        std::unique_ptr<TableDataSource> tableSource;
        std::unique_ptr<OrderApi> orderApi;
        std::unique_ptr<ProductApi> productApi;
        std::unique_ptr<CustomerApi> customerApi;
        std::unique_ptr<CategoryApi> categoryApi;
        std::unique_ptr<TableApi> tableApi;
        std::unique_ptr<OrderRepositoryImpl> orders;
        std::unique_ptr<ProductRepositoryImpl> products;
        std::unique_ptr<CustomerRepositoryImpl> customers;
        std::unique_ptr<CategoryRepositoryImpl> categories;
        std::unique_ptr<TableRepositoryImpl> tables;
        std::unique_ptr<GetOrdersUseCase> getOrders;
        std::unique_ptr<GetProductsUseCase> getProducts;
        std::unique_ptr<GetProductsLocalUseCase> getProductsLocal;
        std::unique_ptr<InsertOrderUseCase> insertOrder;
        std::unique_ptr<DeleteOrderUseCase> deleteOrder;
        std::unique_ptr<GetTempOrdersUseCase> getTempOrders;
        std::unique_ptr<SendTempOrdersUseCase> sendTempOrders;
        std::unique_ptr<GetCustomersUseCase> getCustomers;
        std::unique_ptr<GetCustomersLocalUseCase> getCustomersLocal;
        std::unique_ptr<GetCategoriesUseCase> getCategories;
        std::unique_ptr<GetCategoriesLocalUseCase> getCategoriesLocal;
        std::unique_ptr<AddPaymentUseCase> addPayment;
        std::unique_ptr<GetTablesLocalUseCase> getTablesLocal;
        std::unique_ptr<GetTablesUseCase> getTables;
        std::unique_ptr<GetWritesInDoubtUseCase> getWritesInDoubt;
        std::unique_ptr<KeepPaymentNotFoundUseCase> keepPaymentNotFound;
        std::unique_ptr<ForgetWriteInDoubtUseCase> forgetWriteInDoubt;
        // The use cases only the feature stores run (their forms and syncs).
        std::vector<std::shared_ptr<void>> featureUseCases;
        std::unique_ptr<CurrentContext> context;
        std::unique_ptr<ProductStore> productStore;
        std::unique_ptr<CustomerStore> customerStore;
        std::unique_ptr<CategoryStore> categoryStore;
        std::unique_ptr<TableStore> tableStore;
        std::unique_ptr<OrdersStore> ordersStore;
        std::unique_ptr<SaleStore> saleStore;

        // Makes one use case over `repository` and keeps it alive in featureUseCases. The
        // shared_ptr<void> still runs UseCase's destructor, because make_shared fixes the deleter
        // when the object is created. The returned reference stays valid for the life of the
        // Graph.
        template <class UseCase, class Repository> UseCase& featureUseCase(Repository& repository)
        {
            auto made = std::make_shared<UseCase>(repository);
            featureUseCases.push_back(made);
            return *made;
        }
    };

    void SetUp() override
    {
        // English texts are installed before any store exists, so failure keys become the English
        // strings the tests compare banners against, and translate("connection_timeout") differs
        // from its key.
        auto english = std::make_shared<AppLocalizations>(QLocale(QStringLiteral("en")));
        english->load();
        AppLocalizations::install(english);
        // The local database is created inside this folder, so buildStore needs it to exist.
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        // Every client connection goes before the server it talked to.
        graph.reset();
        backend.reset();
    }

    // Starts the back end (on `port` when given) with a signed-in cashier and one store.
    void startBackend(const std::string& storeType = "mart", int port = 0)
    {
        // A nonzero `port` lets a test bring the server up on the address a test::ClosedPort held,
        // so a graph already built against that address reaches it without being rebuilt.
        backend = port ? std::make_unique<test::FakeBackend>("127.0.0.1", port)
                       : std::make_unique<test::FakeBackend>();
        // The token and store id are kept in fixture fields rather than handed to the client,
        // because the interceptor and the orders repository read them at request time.
        const qint64 userId
            = backend->addUser(Json {{"name", "Dara"}, {"email", "dara@shop.test"}}, "secret");
        token = QString::fromStdString(backend->issueToken(userId));
        storeId = backend->addStore(Json {{"name", "Corner"}, {"store_type", storeType},
                                        {"tax_type", "added"}, {"tax_rate", 10}},
            userId);
        // Both are parsed from the server's own records, so the context sees the store type and
        // the 10% added tax just given.
        user = std::make_shared<User>(User::fromJson(*backend->user(userId)));
        currentStore
            = std::make_shared<StoreModel>(StoreModel::fromJson(*backend->store(*storeId)));
    }

    // Builds the client, the database and the store against `baseUrl` (the running back end's
    // address when empty), with the client's receive time-out when given.
    void buildStore(QString baseUrl = {},
        std::optional<std::chrono::milliseconds> receiveTimeout = std::nullopt)
    {
        // Precondition: with no `baseUrl`, startBackend must have run, since `backend` is
        // dereferenced here.
        if (baseUrl.isEmpty())
            baseUrl = backend->baseUrl();
        // Assigning replaces any earlier graph, and its objects are destroyed here before the new
        // one is filled. The database file in `folder` stays for the new graph to open.
        graph = std::make_unique<Graph>();
        Graph& g = *graph;
        ApiClientConfig config;
        config.baseUrl = baseUrl;
        if (receiveTimeout)
            config.receiveTimeout = *receiveTimeout;
        g.client = std::make_unique<ApiClient>(config);
        // Each provider is a coroutine returning the fixture's current value, so the token and
        // store id come back as empty optionals until startBackend sets them. The language is
        // always "en".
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
        g.client->addInterceptors({std::make_shared<AuthInterceptor>(std::move(providers))});
        // The database is opened over the fixture's folder, so a graph built again after
        // graph.reset() sees the orders and lists the previous one stored.
        g.database = test::await(LocalDatabaseClient::provideDatabase(folder.path()));
        g.orderSource = std::make_unique<OrderDataSource>(*g.database);
        g.doubtSource = std::make_unique<WriteInDoubtDataSource>(*g.database);
        g.productSource = std::make_unique<ProductDataSource>(*g.database);
        g.customerSource = std::make_unique<CustomerDataSource>(*g.database);
        g.categorySource = std::make_unique<CategoryDataSource>(*g.database);
        g.tableSource = std::make_unique<TableDataSource>(*g.database);
        g.orderApi = std::make_unique<OrderApi>(*g.client);
        g.productApi = std::make_unique<ProductApi>(*g.client);
        g.customerApi = std::make_unique<CustomerApi>(*g.client);
        g.categoryApi = std::make_unique<CategoryApi>(*g.client);
        g.tableApi = std::make_unique<TableApi>(*g.client);
        // The selected store, as the program's repository reads it: a record kept in doubt is
        // filed under it, and comes back when the stores are built again over the database.
        g.orders = std::make_unique<OrderRepositoryImpl>(*g.orderSource, *g.doubtSource,
            *g.orderApi, [this]() -> QCoro::Task<std::optional<qint64>> {
                co_return std::optional<qint64>(storeId);
            });
        g.products = std::make_unique<ProductRepositoryImpl>(*g.productSource, *g.productApi);
        g.customers = std::make_unique<CustomerRepositoryImpl>(*g.customerSource, *g.customerApi);
        g.categories = std::make_unique<CategoryRepositoryImpl>(*g.categorySource, *g.categoryApi);
        g.tables = std::make_unique<TableRepositoryImpl>(*g.tableSource, *g.tableApi);
        // Each use case wraps one repository. The stores below take them by their names in the
        // graph, so all of them must exist before the stores are made.
        g.getOrders = std::make_unique<GetOrdersUseCase>(*g.orders);
        g.getProducts = std::make_unique<GetProductsUseCase>(*g.products);
        g.getProductsLocal = std::make_unique<GetProductsLocalUseCase>(*g.products);
        g.insertOrder = std::make_unique<InsertOrderUseCase>(*g.orders);
        g.deleteOrder = std::make_unique<DeleteOrderUseCase>(*g.orders);
        g.getTempOrders = std::make_unique<GetTempOrdersUseCase>(*g.orders);
        g.sendTempOrders = std::make_unique<SendTempOrdersUseCase>(*g.orders);
        g.getCustomers = std::make_unique<GetCustomersUseCase>(*g.customers);
        g.getCustomersLocal = std::make_unique<GetCustomersLocalUseCase>(*g.customers);
        g.getCategories = std::make_unique<GetCategoriesUseCase>(*g.categories);
        g.getCategoriesLocal = std::make_unique<GetCategoriesLocalUseCase>(*g.categories);
        g.addPayment = std::make_unique<AddPaymentUseCase>(*g.orders);
        g.getTablesLocal = std::make_unique<GetTablesLocalUseCase>(*g.tables);
        g.getTables = std::make_unique<GetTablesUseCase>(*g.tables);
        g.getWritesInDoubt = std::make_unique<GetWritesInDoubtUseCase>(*g.orders);
        g.keepPaymentNotFound = std::make_unique<KeepPaymentNotFoundUseCase>(*g.orders);
        g.forgetWriteInDoubt = std::make_unique<ForgetWriteInDoubtUseCase>(*g.orders);
        // Who sells and where: `user` and `currentStore` as they are now; enterStore changes
        // the store later.
        g.context = std::make_unique<CurrentContext>();
        g.context->setUser(user);
        g.context->setStore(currentStore);
        // The feature stores are built first because SaleNeighbours hands the sale store the
        // product and customer stores, as it hands it the orders store made just below.
        buildFeatureStores(g);
        // The orders and sale stores share the fixture's `clock`. Each gets an ErrorStore of its
        // own, which the loop below connects.
        g.ordersStore = std::make_unique<OrdersStore>(
            OrdersUseCases {
                .getOrders = *g.getOrders,
                .getTempOrders = *g.getTempOrders,
                .sendTempOrders = *g.sendTempOrders,
                .addPayment = *g.addPayment,
                .getWritesInDoubt = *g.getWritesInDoubt,
                .keepPaymentNotFound = *g.keepPaymentNotFound,
                .forgetWriteInDoubt = *g.forgetWriteInDoubt,
            },
            *g.context, clock, std::make_unique<ErrorStore>());
        g.saleStore = std::make_unique<SaleStore>(
            SaleUseCases {
                .getOrders = *g.getOrders,
                .insertOrder = *g.insertOrder,
                .deleteOrder = *g.deleteOrder,
                .getTempOrders = *g.getTempOrders,
                .getWritesInDoubt = *g.getWritesInDoubt,
                .forgetWriteInDoubt = *g.forgetWriteInDoubt,
            },
            SaleNeighbours {
                .orders = *g.ordersStore,
                .products = *g.productStore,
                .customers = *g.customerStore,
            },
            *g.context, clock, std::make_unique<ErrorStore>());
        // What the watching screens show: one banner per failure, keys translated.
        for (ErrorStore* errors : {&g.saleStore->errorStore(), &g.ordersStore->errorStore(),
                 &g.productStore->errorStore(), &g.customerStore->errorStore(),
                 &g.categoryStore->errorStore(), &g.tableStore->errorStore()}) {
            // Each failure's text is appended in the order emitted. `banners` is a fixture field,
            // so it keeps the failures of a graph that was later rebuilt.
            QObject::connect(errors, &ErrorStore::failed,
                [this](const Failure& failure) { banners << failure.text; });
        }
    }

    // The product, customer, category and table stores over the graph's repositories.
    static void buildFeatureStores(Graph& g)
    {
        // The sale-list use cases the graph already holds by name are reused here. The remaining
        // ones are made with featureUseCase, so the graph owns them.
        g.productStore = std::make_unique<ProductStore>(
            ProductUseCases {
                .getProducts = *g.getProducts,
                .getProductsLocal = *g.getProductsLocal,
                .syncProducts = g.featureUseCase<SyncProductsUseCase>(*g.products),
                .insert = g.featureUseCase<InsertProductUseCase>(*g.products),
                .update = g.featureUseCase<UpdateProductUseCase>(*g.products),
                .remove = g.featureUseCase<DeleteProductUseCase>(*g.products),
                .getGlobalProductByBarcode
                = g.featureUseCase<GetGlobalProductByBarcodeUseCase>(*g.products),
                .findProductByBarcode = g.featureUseCase<FindProductByBarcodeUseCase>(*g.products),
                .findProductById = g.featureUseCase<FindProductByIdUseCase>(*g.products),
                .updateProductIngredient
                = g.featureUseCase<UpdateProductIngredientUseCase>(*g.products),
            },
            std::make_unique<ErrorStore>());
        g.customerStore = std::make_unique<CustomerStore>(
            CustomerUseCases {
                .getCustomers = *g.getCustomers,
                .getCustomersLocal = *g.getCustomersLocal,
                .sync = g.featureUseCase<SyncCustomersUseCase>(*g.customers),
                .insert = g.featureUseCase<InsertCustomerUseCase>(*g.customers),
                .update = g.featureUseCase<UpdateCustomerUseCase>(*g.customers),
                .remove = g.featureUseCase<DeleteCustomerUseCase>(*g.customers),
            },
            std::make_unique<ErrorStore>());
        g.categoryStore = std::make_unique<CategoryStore>(
            CategoryUseCases {
                .getCategories = *g.getCategories,
                .getCategoriesLocal = *g.getCategoriesLocal,
                .insert = g.featureUseCase<InsertCategoryUseCase>(*g.categories),
                .update = g.featureUseCase<UpdateCategoryUseCase>(*g.categories),
                .remove = g.featureUseCase<DeleteCategoryUseCase>(*g.categories),
            },
            std::make_unique<ErrorStore>());
        g.tableStore = std::make_unique<TableStore>(
            TableUseCases {
                .getTables = *g.getTables,
                .getTablesLocal = *g.getTablesLocal,
                .insert = g.featureUseCase<InsertTableUseCase>(*g.tables),
                .update = g.featureUseCase<UpdateTableUseCase>(*g.tables),
                .remove = g.featureUseCase<DeleteTableUseCase>(*g.tables),
            },
            std::make_unique<ErrorStore>());
    }

    // Online: a running back end of the given store type and a store over it.
    void startOnline(const std::string& storeType = "mart")
    {
        // The back end must be started before buildStore, which takes its address when none is
        // given.
        startBackend(storeType);
        buildStore();
    }

    // These accessors dereference `graph`, so they are valid only between buildStore and TearDown
    // or graph.reset().
    SaleStore& sale() { return *graph->saleStore; }
    OrdersStore& orders() { return *graph->ordersStore; }
    ProductStore& productStore() { return *graph->productStore; }
    CustomerStore& customerStore() { return *graph->customerStore; }
    CategoryStore& categoryStore() { return *graph->categoryStore; }
    TableStore& tableStore() { return *graph->tableStore; }
    CurrentContext& context() { return *graph->context; }

    // The orders kept on this terminal that the back end does not have yet.
    OrderList unsentOrders(OrderStatus status = OrderStatus::completed)
    {
        GetOrdersParams params;
        // The status reaches the local read as its letter, so the default lists only the unsent
        // completed orders.
        params.status = orderStatusLetter(status);
        return test::await(graph->getTempOrders->call(params));
    }

    // The order an insert stored (the store's own, insertOrderResponse), null when it stored none.
    std::shared_ptr<Order> storedBy(const ActionOutcome<Order>& outcome)
    {
        // The order comes from the sale store's insertOrderResponse, not from the outcome, and
        // only when the outcome is ok.
        return outcome.ok() ? sale().insertOrderResponse() : nullptr;
    }

    // A payment taken with the sale, as the checkout hands it to insert.
    static Payment paying(
        std::optional<double> amount, std::shared_ptr<PaymentMethod> method = nullptr)
    {
        // paying(11) gives a payment of 11.0 with no method; the second field of the entry is left
        // empty.
        return paymentFrom({amount, std::nullopt, std::move(method)}, nullptr);
    }

    static std::shared_ptr<Product> product(qint64 id, const QString& name, double price)
    {
        auto p = std::make_shared<Product>();
        p->id = id;
        // Derived fields follow the id: product(1, ...) gets uuid "product-1" and barcode "881".
        p->uuid = QStringLiteral("product-%1").arg(id);
        p->name = name;
        p->price = price;
        p->barcode = QStringLiteral("88%1").arg(id);
        return p;
    }

    static std::shared_ptr<Variant> variant(qint64 id, const QString& name, double price)
    {
        auto v = std::make_shared<Variant>();
        v->id = id;
        // variant(3, ...) gets uuid "variant-3"; no barcode is set.
        v->uuid = QStringLiteral("variant-%1").arg(id);
        v->name = name;
        v->price = price;
        return v;
    }

    // The store the context gives from now on.
    void enterStore(std::shared_ptr<StoreModel> shop)
    {
        // `currentStore` is updated too, so a graph built later starts in this store, and a live
        // graph's context is switched at once.
        currentStore = shop;
        if (graph)
            graph->context->setStore(std::move(shop));
    }

    // Declared before `graph`, so it is destroyed after it, and the database closes before the
    // folder is removed.
    QTemporaryDir folder;
    // The time the stores read: it moves only when the test moves it (a settle time passes at
    // once), and outlives a graph built again, as the time of a machine outlives the program.
    ManualClock clock;
    // Null until startBackend, so tests built against a ClosedPort run with no server at all until
    // then.
    std::unique_ptr<test::FakeBackend> backend;
    // Empty until startBackend. The interceptor and the orders repository read these on each call.
    std::optional<QString> token;
    std::optional<qint64> storeId;
    // The signed-in user and the current store the store's context gives.
    std::shared_ptr<User> user;
    std::shared_ptr<StoreModel> currentStore;
    // Each entry is one failure's text, from any of the six stores, in arrival order.
    QStringList banners;
    std::unique_ptr<Graph> graph;
};
