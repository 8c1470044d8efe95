/*
 * Product repository that reads and writes through a CatalogueSync built over the local data
 * source. It passes the sync object callbacks that read unsent products, send them, and fetch
 * catalogue pages from the API. Remote reads first push unsent products, then hand the answer page
 * to the sync object to merge. Local reads filter the data source with the shared search rules.
 * Lookups by id or global barcode, ingredient updates and stock calls go straight to the API.
 */
#include "data/repositories/product_repository_impl.h"

#include <stdexcept>

#include "data/repositories/local_search.h"

namespace {

// Page size of every sync request; syncPageParams writes it into perPage.
constexpr qint64 productSyncPageSize = 100;

} // namespace

QCoro::Task<ProductsResponse> ProductRepositoryImpl::getProducts(GetProductsParams params)
{
    // The push happens before the fetch, so a failure in it propagates and no page is requested.
    co_await sendTempProducts();
    auto answer = co_await m_api.getProducts(std::move(params));
    co_return co_await m_sync.mergePage(std::move(answer));
}

QCoro::Task<ProductsResponse> ProductRepositoryImpl::getProductsLocal(GetProductsParams params)
{
    auto filters = local_search::productFilters(params);
    // A missing page number means the first page.
    co_return co_await m_dataSource.filterWithPaginate(std::move(filters), params.page.value_or(1));
}

QCoro::Task<Product> ProductRepositoryImpl::findProductById(qint64 id)
{
    co_return co_await m_api.getProduct(id);
}

QCoro::Task<Product> ProductRepositoryImpl::findProductByBarcode(QString barcode)
{
    std::vector<DbFilter> filters {local_search::barcodeFilter(barcode)};
    const auto products = co_await m_dataSource.getAllSortedByFilter(std::move(filters));
    // An empty match is an error, not an empty product; when several products match, the first in
    // sorted order wins.
    if (products.empty())
        throw std::runtime_error("Product not found");
    // The stored record is turned into a Product by a JSON round trip.
    co_return Product::fromJson(products.front()->toJson());
}

QCoro::Task<Product> ProductRepositoryImpl::getGlobalProductByBarcode(QString barcode)
{
    co_return co_await m_api.getGlobalProductByBarcode(std::move(barcode));
}

QCoro::Task<Product> ProductRepositoryImpl::insert(Product product)
{
    // The lambda captures this, so the repository must outlive the sync call that runs it.
    co_return co_await m_sync.insert(std::move(product), [this](Product p) -> QCoro::Task<Product> {
        co_return co_await m_api.insert(std::move(p));
    });
}

QCoro::Task<Product> ProductRepositoryImpl::update(Product product)
{
    co_return co_await m_sync.update(std::move(product), [this](Product p) -> QCoro::Task<Product> {
        co_return co_await m_api.update(std::move(p));
    });
}

QCoro::Task<bool> ProductRepositoryImpl::remove(Product product)
{
    co_return co_await m_sync.remove(std::move(product),
        [this](Product p) -> QCoro::Task<bool> { co_return co_await m_api.remove(std::move(p)); });
}

QCoro::Task<Product> ProductRepositoryImpl::updateIngredient(Product product)
{
    co_return co_await m_api.updateIngredient(std::move(product));
}

QCoro::Task<SendTempProductsResponse> ProductRepositoryImpl::sendTempProducts()
{
    // Callbacks are passed instead of results, so the sync object decides when to read unsent
    // products and when to send them.
    co_return co_await m_sync.push([this] { return readTemp(); },
        [this](std::vector<Product> products) { return send(std::move(products)); });
}

QCoro::Task<ProductsResponse> ProductRepositoryImpl::syncProducts()
{
    // Both a plain and a written page fetcher are supplied; which one is used for a page is up to
    // the sync object.
    co_return co_await m_sync.fullSync([this] { return readTemp(); },
        [this](std::vector<Product> products) { return send(std::move(products)); },
        [this](qint64 page) { return fetchSyncPage(page); },
        [this](qint64 page) { return fetchWrittenSyncPage(page); });
}

QCoro::Task<StocksResponse> ProductRepositoryImpl::getStocks(GetStocksParams params)
{
    co_return co_await m_api.getStocks(std::move(params));
}

QCoro::Task<bool> ProductRepositoryImpl::stockAdjustment(StockAdjustmentParams params)
{
    co_return co_await m_api.stockAdjustment(std::move(params));
}

QCoro::Task<ProductRepositoryImpl::Sync::RecordList> ProductRepositoryImpl::readTemp()
{
    co_return co_await m_dataSource.getTempProductsFromDb();
}

QCoro::Task<SendTempProductsResponse> ProductRepositoryImpl::send(std::vector<Product> products)
{
    co_return co_await m_api.sendTempProducts(std::move(products));
}

GetProductsParams ProductRepositoryImpl::syncPageParams(qint64 page)
{
    // Example: page 3 gives page=3 and perPage=100; all other fields keep their defaults.
    GetProductsParams params;
    params.page = page;
    params.perPage = productSyncPageSize;
    return params;
}

QCoro::Task<ProductsResponse> ProductRepositoryImpl::fetchSyncPage(qint64 page)
{
    auto params = syncPageParams(page);
    co_return co_await m_api.getProducts(std::move(params));
}

QCoro::Task<apiAnswer::WrittenPage<ProductsResponse>> ProductRepositoryImpl::fetchWrittenSyncPage(
    qint64 page)
{
    auto params = syncPageParams(page);
    co_return co_await m_api.getProductsWritten(std::move(params));
}
