/*
 * Declares the store repository, which implements StoreRepository over one preference helper, six
 * local data sources and the store API. All eight are held by reference, so whoever builds it
 * keeps them alive for as long as the repository is used. Every operation is an awaitable QCoro
 * task, and the local-data operations (unsynced data, clearing, unsent records) sit next to the
 * network ones in the same object.
 */
#pragma once

#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/store_data_source.h"
#include "data/local/table_data_source.h"
#include "data/network/api/store_api.h"
#include "data/preferences/shared_preference_helper.h"
#include "domain/repositories/store_repository.h"

class StoreRepositoryImpl final : public StoreRepository {
public:
    // Only binds the references; nothing is copied, opened or loaded here, so building it costs
    // nothing and cannot fail.
    StoreRepositoryImpl(SharedPreferenceHelper& preferences, StoreDataSource& stores,
        CustomerDataSource& customers, ProductDataSource& products, OrderDataSource& orders,
        CategoryDataSource& categories, TableDataSource& tables, StoreApi& api)
        : m_preferences(preferences), m_stores(stores), m_customers(customers),
          m_products(products), m_orders(orders), m_categories(categories), m_tables(tables),
          m_api(api)
    { }

    QCoro::Task<StoresResponse> getStores(std::optional<bool> save) override;
    QCoro::Task<StoreModel> getStore(qint64 id) override;
    QCoro::Task<std::optional<StoreModel>> getLocalStore() override;
    QCoro::Task<bool> saveLocalStore(std::optional<StoreModel> store) override;
    QCoro::Task<bool> forgetLocalStore() override;
    QCoro::Task<StoreModel> insert(StoreModel store) override;
    QCoro::Task<StoreModel> update(StoreModel store) override;
    QCoro::Task<bool> updateSetting(UpdateStoreSettingFormData setting) override;
    QCoro::Task<bool> remove(StoreModel store) override;
    QCoro::Task<StoreRolesResponse> getStoreRoles() override;
    QCoro::Task<bool> hasUnsyncData() override;
    QCoro::Task<bool> clearLocalData() override;
    QCoro::Task<UnsentRecords> countUnsentRecords() override;
    QCoro::Task<UnsentRecords> setAsideUnsentRecords() override;

private:
    // The unsent records of each kind, as stored: "orders", "products", "customers".
    QCoro::Task<Json> unsentRecords();

    // Borrowed, not owned: none of these is destroyed with the repository.
    SharedPreferenceHelper& m_preferences;
    StoreDataSource& m_stores;
    CustomerDataSource& m_customers;
    ProductDataSource& m_products;
    OrderDataSource& m_orders;
    CategoryDataSource& m_categories;
    TableDataSource& m_tables;
    StoreApi& m_api;
};
