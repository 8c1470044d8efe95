/*
 * Builds the whole object graph behind the sale screen from one local database. Four data sources
 * read that database and three APIs share one HTTP client. Each repository pairs its data sources
 * with its API, and each use case wraps one repository. The use cases are grouped by reference
 * into each store's use-case struct, and the sale store also gets the other three stores as
 * neighbours. Every member binds to members built before it, so the declaration order below is the
 * construction order the graph depends on.
 */
#pragma once

// The sale's store (and the orders' store and the product and customer stores it works beside)
// over real data sources, APIs and repositories on one local database; the
// back end is never reached (its port is closed), so only local work is measured.

#include "core/http/api_client.h"
#include "core/local_db/local_database_client.h"
#include "core/time/clock.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/product_data_source.h"
#include "data/network/api/customer_api.h"
#include "data/network/api/order_api.h"
#include "data/network/api/product_api.h"
#include "data/repositories/customer_repository_impl.h"
#include "data/repositories/order_repository_impl.h"
#include "data/repositories/product_repository_impl.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/product/store/product_store.h"

namespace bench {

class OrderStoreGraph {
public:
    // Members are constructed in declaration order, not in the order of this list. The list
    // follows that order, but a member declared above one it refers to would receive a reference
    // to an object not yet built.
    explicit OrderStoreGraph(LocalDatabaseClient& database)
        : m_client(ApiClientConfig {QStringLiteral("http://127.0.0.1:9/api")}),
          m_orderSource(database), m_doubtSource(database), m_productSource(database),
          m_customerSource(database), m_orderApi(m_client), m_productApi(m_client),
          m_customerApi(m_client), m_orders(m_orderSource, m_doubtSource, m_orderApi),
          m_products(m_productSource, m_productApi), m_customers(m_customerSource, m_customerApi),
          m_getOrders(m_orders), m_getProducts(m_products), m_getProductsLocal(m_products),
          m_insertOrder(m_orders), m_deleteOrder(m_orders), m_getTempOrders(m_orders),
          m_sendTempOrders(m_orders), m_getCustomers(m_customers), m_getCustomersLocal(m_customers),
          m_addPayment(m_orders), m_getWritesInDoubt(m_orders), m_keepPaymentNotFound(m_orders),
          m_forgetWriteInDoubt(m_orders), m_syncProducts(m_products), m_insertProduct(m_products),
          m_updateProduct(m_products), m_deleteProduct(m_products), m_globalProduct(m_products),
          m_productByBarcode(m_products), m_productById(m_products),
          m_productIngredient(m_products), m_syncCustomers(m_customers),
          m_insertCustomer(m_customers), m_updateCustomer(m_customers),
          m_deleteCustomer(m_customers),
          orders(
              OrdersUseCases {
                  .getOrders = m_getOrders,
                  .getTempOrders = m_getTempOrders,
                  .sendTempOrders = m_sendTempOrders,
                  .addPayment = m_addPayment,
                  .getWritesInDoubt = m_getWritesInDoubt,
                  .keepPaymentNotFound = m_keepPaymentNotFound,
                  .forgetWriteInDoubt = m_forgetWriteInDoubt,
              },
              context, Clock::system(), std::make_unique<ErrorStore>()),
          products(
              ProductUseCases {
                  .getProducts = m_getProducts,
                  .getProductsLocal = m_getProductsLocal,
                  .syncProducts = m_syncProducts,
                  .insert = m_insertProduct,
                  .update = m_updateProduct,
                  .remove = m_deleteProduct,
                  .getGlobalProductByBarcode = m_globalProduct,
                  .findProductByBarcode = m_productByBarcode,
                  .findProductById = m_productById,
                  .updateProductIngredient = m_productIngredient,
              },
              std::make_unique<ErrorStore>()),
          customers(
              CustomerUseCases {
                  .getCustomers = m_getCustomers,
                  .getCustomersLocal = m_getCustomersLocal,
                  .sync = m_syncCustomers,
                  .insert = m_insertCustomer,
                  .update = m_updateCustomer,
                  .remove = m_deleteCustomer,
              },
              std::make_unique<ErrorStore>()),
          store(
              SaleUseCases {
                  .getOrders = m_getOrders,
                  .insertOrder = m_insertOrder,
                  .deleteOrder = m_deleteOrder,
                  .getTempOrders = m_getTempOrders,
                  .getWritesInDoubt = m_getWritesInDoubt,
                  .forgetWriteInDoubt = m_forgetWriteInDoubt,
              },
              SaleNeighbours {.orders = orders, .products = products, .customers = customers},
              context, Clock::system(), std::make_unique<ErrorStore>())
    { }

private:
    // The one client that the order, product and customer APIs all share.
    ApiClient m_client;
    OrderDataSource m_orderSource;
    // A second data source on the same database; only the order repository takes it, beside the
    // order data source.
    WriteInDoubtDataSource m_doubtSource;
    ProductDataSource m_productSource;
    CustomerDataSource m_customerSource;
    OrderApi m_orderApi;
    ProductApi m_productApi;
    CustomerApi m_customerApi;
    // Each repository joins its local data source with its API; the order repository takes the
    // write-in-doubt source too.
    OrderRepositoryImpl m_orders;
    ProductRepositoryImpl m_products;
    CustomerRepositoryImpl m_customers;
    // Four of these use cases are given to both the orders store and the sale store, so both reach
    // the same objects: getting orders, getting temp orders, getting writes in doubt and
    // forgetting a write in doubt.
    GetOrdersUseCase m_getOrders;
    // Both product-reading use cases wrap the same product repository.
    GetProductsUseCase m_getProducts;
    GetProductsLocalUseCase m_getProductsLocal;
    InsertOrderUseCase m_insertOrder;
    DeleteOrderUseCase m_deleteOrder;
    GetTempOrdersUseCase m_getTempOrders;
    SendTempOrdersUseCase m_sendTempOrders;
    GetCustomersUseCase m_getCustomers;
    GetCustomersLocalUseCase m_getCustomersLocal;
    AddPaymentUseCase m_addPayment;
    GetWritesInDoubtUseCase m_getWritesInDoubt;
    KeepPaymentNotFoundUseCase m_keepPaymentNotFound;
    ForgetWriteInDoubtUseCase m_forgetWriteInDoubt;
    SyncProductsUseCase m_syncProducts;
    InsertProductUseCase m_insertProduct;
    UpdateProductUseCase m_updateProduct;
    DeleteProductUseCase m_deleteProduct;
    GetGlobalProductByBarcodeUseCase m_globalProduct;
    FindProductByBarcodeUseCase m_productByBarcode;
    FindProductByIdUseCase m_productById;
    UpdateProductIngredientUseCase m_productIngredient;
    SyncCustomersUseCase m_syncCustomers;
    InsertCustomerUseCase m_insertCustomer;
    UpdateCustomerUseCase m_updateCustomer;
    DeleteCustomerUseCase m_deleteCustomer;

public:
    // Nobody signed in, no store entered, until a benchmark says otherwise.
    CurrentContext context;
    // Declared after context, which it takes by reference. Like every store here it gets its own
    // new ErrorStore, and it reads time from the system clock.
    OrdersStore orders;
    // The sale screen's grid reads its products here.
    ProductStore products;
    // Takes only its use cases and an error store, with no context or clock.
    CustomerStore customers;
    // Declared last because its neighbours bundle references to orders, products and customers,
    // which must already be built.
    SaleStore store;
};

} // namespace bench
