#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/product.h"
#include "domain/entities/stock.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

// Products, their pictures and recipes, and stock movements.
class ProductApi {
public:
    explicit ProductApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<ProductsResponse> getProducts(GetProductsParams params);
    QCoro::Task<Product> getProduct(qint64 id);
    QCoro::Task<Product> getGlobalProductByBarcode(QString barcode);
    QCoro::Task<Product> insert(Product product);
    QCoro::Task<Product> update(Product product);
    QCoro::Task<Product> updateIngredient(Product product);
    QCoro::Task<bool> remove(Product product);
    QCoro::Task<SendTempProductsResponse> sendTempProducts(std::vector<Product> products);
    QCoro::Task<StocksResponse> getStocks(GetStocksParams params);
    QCoro::Task<bool> stockAdjustment(StockAdjustmentParams params);

private:
    ApiClient& m_client;
};
