/*
 * Product repository bound by reference to a data source and an API, and owning a CatalogueSync
 * built over the same data source. The private helpers are the hooks that the sync object calls
 * back into, to read unsent products, send them, and page through the catalogue.
 */
#pragma once

#include "data/local/product_data_source.h"
#include "data/network/api/product_api.h"
#include "data/repositories/catalogue_sync.h"
#include "domain/repositories/product_repository.h"

class ProductRepositoryImpl final : public ProductRepository {
public:
    ProductRepositoryImpl(ProductDataSource& dataSource, ProductApi& api)
        : m_dataSource(dataSource), m_api(api), m_sync(dataSource)
    { }

    QCoro::Task<ProductsResponse> getProducts(GetProductsParams params) override;
    QCoro::Task<ProductsResponse> getProductsLocal(GetProductsParams params) override;
    QCoro::Task<Product> findProductById(qint64 id) override;
    QCoro::Task<Product> findProductByBarcode(QString barcode) override;
    QCoro::Task<Product> getGlobalProductByBarcode(QString barcode) override;
    QCoro::Task<Product> insert(Product product) override;
    QCoro::Task<Product> update(Product product) override;
    QCoro::Task<bool> remove(Product product) override;
    QCoro::Task<Product> updateIngredient(Product product) override;
    QCoro::Task<SendTempProductsResponse> sendTempProducts() override;
    QCoro::Task<ProductsResponse> syncProducts() override;
    QCoro::Task<StocksResponse> getStocks(GetStocksParams params) override;
    QCoro::Task<bool> stockAdjustment(StockAdjustmentParams params) override;

private:
    using Sync
        = CatalogueSync<Product, ProductsResponse, SendTempProductsResponse, ProductDataSource>;

    QCoro::Task<Sync::RecordList> readTemp();
    QCoro::Task<SendTempProductsResponse> send(std::vector<Product> products);
    /* Static, because the parameters depend only on the page number. */
    static GetProductsParams syncPageParams(qint64 page);
    QCoro::Task<ProductsResponse> fetchSyncPage(qint64 page);
    QCoro::Task<apiAnswer::WrittenPage<ProductsResponse>> fetchWrittenSyncPage(qint64 page);

    ProductDataSource& m_dataSource;
    ProductApi& m_api;
    /* Built from dataSource in the initializer list; it is declared last, so it is initialized
       after both references. */
    Sync m_sync;
};
