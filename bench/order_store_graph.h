#pragma once

// The sale's store over real data sources, APIs and repositories on one local database; the
// back end is never reached (its port is closed), so only local work is measured.

#include "core/http/api_client.h"
#include "core/local_db/local_database_client.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/table_data_source.h"
#include "data/network/api/category_api.h"
#include "data/network/api/customer_api.h"
#include "data/network/api/order_api.h"
#include "data/network/api/product_api.h"
#include "data/network/api/table_api.h"
#include "data/repositories/category_repository_impl.h"
#include "data/repositories/customer_repository_impl.h"
#include "data/repositories/order_repository_impl.h"
#include "data/repositories/product_repository_impl.h"
#include "data/repositories/table_repository_impl.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/order_store.h"

namespace bench {

class OrderStoreGraph {
public:
    explicit OrderStoreGraph(LocalDatabaseClient& database)
        : m_client(ApiClientConfig {QStringLiteral("http://127.0.0.1:9/api")}),
          m_orderSource(database), m_doubtSource(database), m_productSource(database),
          m_customerSource(database), m_categorySource(database), m_tableSource(database),
          m_orderApi(m_client), m_productApi(m_client), m_customerApi(m_client),
          m_categoryApi(m_client), m_tableApi(m_client),
          m_orders(m_orderSource, m_doubtSource, m_orderApi),
          m_products(m_productSource, m_productApi), m_customers(m_customerSource, m_customerApi),
          m_categories(m_categorySource, m_categoryApi), m_tables(m_tableSource, m_tableApi),
          m_getOrders(m_orders), m_getProducts(m_products), m_getProductsLocal(m_products),
          m_insertOrder(m_orders), m_deleteOrder(m_orders), m_getTempOrders(m_orders),
          m_sendTempOrders(m_orders), m_getCustomers(m_customers), m_getCustomersLocal(m_customers),
          m_getCategories(m_categories), m_getCategoriesLocal(m_categories), m_addPayment(m_orders),
          m_getTablesLocal(m_tables), m_getTables(m_tables), m_getWritesInDoubt(m_orders),
          m_keepWriteInDoubt(m_orders), m_forgetWriteInDoubt(m_orders),
          store(
              OrderUseCases {
                  .getOrders = m_getOrders,
                  .getProducts = m_getProducts,
                  .getProductsLocal = m_getProductsLocal,
                  .insertOrder = m_insertOrder,
                  .deleteOrder = m_deleteOrder,
                  .getTempOrders = m_getTempOrders,
                  .sendTempOrders = m_sendTempOrders,
                  .getCustomers = m_getCustomers,
                  .getCustomersLocal = m_getCustomersLocal,
                  .getCategories = m_getCategories,
                  .getCategoriesLocal = m_getCategoriesLocal,
                  .addPayment = m_addPayment,
                  .getTablesLocal = m_getTablesLocal,
                  .getTables = m_getTables,
                  .getWritesInDoubt = m_getWritesInDoubt,
                  .keepWriteInDoubt = m_keepWriteInDoubt,
                  .forgetWriteInDoubt = m_forgetWriteInDoubt,
              },
              m_context, std::make_unique<ErrorStore>())
    { }

private:
    ApiClient m_client;
    OrderDataSource m_orderSource;
    WriteInDoubtDataSource m_doubtSource;
    ProductDataSource m_productSource;
    CustomerDataSource m_customerSource;
    CategoryDataSource m_categorySource;
    TableDataSource m_tableSource;
    OrderApi m_orderApi;
    ProductApi m_productApi;
    CustomerApi m_customerApi;
    CategoryApi m_categoryApi;
    TableApi m_tableApi;
    OrderRepositoryImpl m_orders;
    ProductRepositoryImpl m_products;
    CustomerRepositoryImpl m_customers;
    CategoryRepositoryImpl m_categories;
    TableRepositoryImpl m_tables;
    GetOrdersUseCase m_getOrders;
    GetProductsUseCase m_getProducts;
    GetProductsLocalUseCase m_getProductsLocal;
    InsertOrderUseCase m_insertOrder;
    DeleteOrderUseCase m_deleteOrder;
    GetTempOrdersUseCase m_getTempOrders;
    SendTempOrdersUseCase m_sendTempOrders;
    GetCustomersUseCase m_getCustomers;
    GetCustomersLocalUseCase m_getCustomersLocal;
    GetCategoriesUseCase m_getCategories;
    GetCategoriesLocalUseCase m_getCategoriesLocal;
    AddPaymentUseCase m_addPayment;
    GetTablesLocalUseCase m_getTablesLocal;
    GetTablesUseCase m_getTables;
    GetWritesInDoubtUseCase m_getWritesInDoubt;
    KeepWriteInDoubtUseCase m_keepWriteInDoubt;
    ForgetWriteInDoubtUseCase m_forgetWriteInDoubt;
    // Nobody signed in, no store entered.
    CurrentContext m_context {CurrentContext::Sources {}};

public:
    OrderStore store;
};

} // namespace bench
