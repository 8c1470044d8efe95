/*
 * Product, barcode-lookup and stock calls over ApiClient. The two list methods share
 * getProductsPage and differ only in the page reader. Insert and update send a form that carries
 * the record and an optional "image" upload, while updateIngredient sends plain JSON. Stock
 * listing and adjustment use their own addresses.
 */
#include "data/network/api/product_api.h"

#include "core/http/query_string.h"
#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

// Returns the answer unread, so both list readers start from the same response.
QCoro::Task<ApiResponse> ProductApi::getProductsPage(GetProductsParams params)
{
    const QString address = m_client.url(QStringLiteral("/products"));
    const auto query = params.toQuery();
    co_return co_await m_client.getPage(address, query);
}

QCoro::Task<ProductsResponse> ProductApi::getProducts(GetProductsParams params)
{
    ApiResponse r = co_await getProductsPage(std::move(params));
    // Unlike the customer list, the page is returned as read, with no picture field cleared.
    ProductsResponse page = apiAnswer::countedPage<ProductsResponse>(std::move(r));
    co_return page;
}

QCoro::Task<apiAnswer::WrittenPage<ProductsResponse>> ProductApi::getProductsWritten(
    GetProductsParams params)
{
    ApiResponse r = co_await getProductsPage(std::move(params));
    // The answer is moved into the reader because nothing else uses it afterwards.
    co_return apiAnswer::countedWrittenPage<ProductsResponse>(std::move(r));
}

QCoro::Task<Product> ProductApi::getProduct(qint64 id)
{
    // A single product is read from the same per-id address that update and remove use.
    const QString address = m_client.url(Endpoints::updateProduct(id));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::data<Product>(r);
}

QCoro::Task<Product> ProductApi::getGlobalProductByBarcode(QString barcode)
{
    QList<QueryItem> query;
    // The barcode is sent as given; an empty one still adds the "barcode" item.
    query.append({QStringLiteral("barcode"), barcode});
    const QString address = m_client.url(QStringLiteral("/products/get-global-by-barcode"));
    const ApiResponse r = co_await m_client.get(address, query);
    co_return apiAnswer::data<Product>(r);
}

QCoro::Task<Product> ProductApi::insert(Product product)
{
    const QString address = m_client.url(QStringLiteral("/products"));
    // The final false marks an insert; update passes true.
    ApiBody body = apiForm::recordForm(product.toJson(), "image", product.imageUpload, false);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::created(apiAnswer::dataOrEmpty<Product>(r));
}

QCoro::Task<Product> ProductApi::update(Product product)
{
    const QString address = m_client.url(Endpoints::updateProduct(product.id));
    // Still a POST, and the form builder is told through its final true that this is an update.
    ApiBody body = apiForm::recordForm(product.toJson(), "image", product.imageUpload, true);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // Read with dataOrEmpty and not passed through created.
    co_return apiAnswer::dataOrEmpty<Product>(r);
}

QCoro::Task<Product> ProductApi::updateIngredient(Product product)
{
    // Example: the address is updateProduct(id) followed by "/ingredients". The body is plain
    // toJson with no image part.
    const QString address
        = m_client.url(Endpoints::updateProduct(product.id) + QStringLiteral("/ingredients"));
    ApiBody body = product.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::dataOrEmpty<Product>(r);
}

QCoro::Task<bool> ProductApi::remove(Product product)
{
    const QString address = m_client.url(Endpoints::updateProduct(product.id));
    // The answer is not read: true is returned once the request completes.
    co_await m_client.deleteRequest(address);
    co_return true;
}

QCoro::Task<SendTempProductsResponse> ProductApi::sendTempProducts(std::vector<Product> products)
{
    std::vector<apiForm::ListEntry> entries;
    for (const Product& product : products)
        entries.push_back({product.toJson(), product.imageUpload});
    const QString address = m_client.url(QStringLiteral("/products/send-temp"));
    ApiBody body = apiForm::listForm(entries, "image");
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    auto answer = apiAnswer::whole<SendTempProductsResponse>(r);
    // The raw answer is passed along with the parsed result.
    apiAnswer::keepRefusalReasons(r, answer);
    co_return answer;
}

QCoro::Task<StocksResponse> ProductApi::getStocks(GetStocksParams params)
{
    const QString address = m_client.url(QStringLiteral("/stocks"));
    const auto query = params.toQuery();
    const ApiResponse r = co_await m_client.get(address, query);
    co_return apiAnswer::whole<StocksResponse>(r);
}

QCoro::Task<bool> ProductApi::stockAdjustment(StockAdjustmentParams params)
{
    const QString address = m_client.url(Endpoints::stockAdjustment);
    ApiBody body = params.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // An answer without "success" reports a done adjustment; only an explicit false refuses.
    co_return json::readBool(apiAnswer::object(r), "success").value_or(true);
}
