#include "data/network/api/product_api.h"

#include "core/http/query_string.h"
#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<ProductsResponse> ProductApi::getProducts(GetProductsParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/products")), params.toQuery());
    co_return ProductsResponse::fromJson(apiAnswer::withServerCount(r));
}

QCoro::Task<Product> ProductApi::getProduct(qint64 id)
{
    const ApiResponse r = co_await m_client.get(m_client.url(Endpoints::updateProduct(id)));
    co_return apiAnswer::data<Product>(r);
}

QCoro::Task<Product> ProductApi::getGlobalProductByBarcode(QString barcode)
{
    QList<QueryItem> query;
    query.append({QStringLiteral("barcode"), barcode});
    const ApiResponse r = co_await m_client.get(
        m_client.url(QStringLiteral("/products/get-global-by-barcode")), query);
    co_return apiAnswer::data<Product>(r);
}

QCoro::Task<Product> ProductApi::insert(Product product)
{
    const ApiResponse r = co_await m_client.post(m_client.url(QStringLiteral("/products")),
        apiForm::recordForm(product.toJson(), "image", product.imageUpload, false));
    co_return apiAnswer::dataOrEmpty<Product>(r);
}

QCoro::Task<Product> ProductApi::update(Product product)
{
    const ApiResponse r = co_await m_client.post(m_client.url(Endpoints::updateProduct(product.id)),
        apiForm::recordForm(product.toJson(), "image", product.imageUpload, true));
    co_return apiAnswer::dataOrEmpty<Product>(r);
}

QCoro::Task<Product> ProductApi::updateIngredient(Product product)
{
    const ApiResponse r = co_await m_client.post(
        m_client.url(Endpoints::updateProduct(product.id) + QStringLiteral("/ingredients")),
        product.toJson());
    co_return apiAnswer::dataOrEmpty<Product>(r);
}

QCoro::Task<bool> ProductApi::remove(Product product)
{
    co_await m_client.deleteRequest(m_client.url(Endpoints::updateProduct(product.id)));
    co_return true;
}

QCoro::Task<SendTempProductsResponse> ProductApi::sendTempProducts(std::vector<Product> products)
{
    std::vector<apiForm::ListEntry> entries;
    for (const Product& product : products)
        entries.push_back({product.toJson(), product.imageUpload});
    const ApiResponse r = co_await m_client.post(
        m_client.url(QStringLiteral("/products/send-temp")), apiForm::listForm(entries, "image"));
    co_return apiAnswer::whole<SendTempProductsResponse>(r);
}

QCoro::Task<StocksResponse> ProductApi::getStocks(GetStocksParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/stocks")), params.toQuery());
    co_return apiAnswer::whole<StocksResponse>(r);
}

QCoro::Task<bool> ProductApi::stockAdjustment(StockAdjustmentParams params)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(Endpoints::stockAdjustment), params.toJson());
    co_return apiAnswer::success(r);
}
