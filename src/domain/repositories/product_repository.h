#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/entities/product.h"
#include "domain/entities/stock.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

// Products on the back end and their local copy, which the sale screen searches and scans
// offline; stock movements and adjustments.
class ProductRepository {
public:
    virtual ~ProductRepository() = default;

    // Sends the products changed on this terminal, then merges one page of the back end's.
    virtual QCoro::Task<ProductsResponse> getProducts(GetProductsParams params) = 0;
    // A page of 50 of the local products; the search text is matched without case.
    virtual QCoro::Task<ProductsResponse> getProductsLocal(GetProductsParams params) = 0;
    virtual QCoro::Task<Product> findProductById(qint64 id) = 0;
    // The newest local product carrying the barcode itself or on a variant; fails with
    // "Product not found".
    virtual QCoro::Task<Product> findProductByBarcode(QString barcode) = 0;
    virtual QCoro::Task<Product> getGlobalProductByBarcode(QString barcode) = 0;
    // Without a connection, insert, update and remove act on the local copy and mark it for
    // the next push.
    virtual QCoro::Task<Product> insert(Product product) = 0;
    virtual QCoro::Task<Product> update(Product product) = 0;
    virtual QCoro::Task<bool> remove(Product product) = 0;
    virtual QCoro::Task<Product> updateIngredient(Product product) = 0;
    virtual QCoro::Task<SendTempProductsResponse> sendTempProducts() = 0;
    // Sends the changed products, then downloads every product again into a fresh local copy;
    // answers the first page.
    virtual QCoro::Task<ProductsResponse> syncProducts() = 0;
    virtual QCoro::Task<StocksResponse> getStocks(GetStocksParams params) = 0;
    virtual QCoro::Task<bool> stockAdjustment(StockAdjustmentParams params) = 0;
};
