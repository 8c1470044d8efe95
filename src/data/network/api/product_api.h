#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "data/network/api_answer.h"
#include "domain/entities/product.h"
#include "domain/entities/stock.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

// Products, their pictures and recipes, and stock movements.
class ProductApi {
public:
    explicit ProductApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<ProductsResponse> getProducts(GetProductsParams params);
    // The same page as the texts the local database stores of its products.
    QCoro::Task<apiAnswer::WrittenPage<ProductsResponse>> getProductsWritten(
        GetProductsParams params);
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
    // One page of the list, its "data" left to be read element by element.
    QCoro::Task<ApiResponse> getProductsPage(GetProductsParams params);

    ApiClient& m_client;
};
