/*
 * Keeps the product screens' state and runs the product use cases through StoreAction runners,
 * which report loading and send failures to the error store. getProducts shows the local page
 * first and then hands the back-end request to m_fetching; applyServerPage merges its answer into
 * the rows already shown. The single product being edited is m_product. Saves and deletes run
 * through m_saving, and most of them reload page 1 afterwards. The sale grid has its own query,
 * rows and runners, so loading it never disturbs the list.
 */
#include "presentation/product/store/product_store.h"

#include <algorithm>
#include <stdexcept>

#include <QDebug>
#include <QUuid>

#include "core/async/detach.h"
#include "core/store/failure.h"
#include "core/store/local_first.h"
#include "domain/entities/ingredient.h"

namespace {

// A new active ready-to-sell product with every other field empty.
Product defaultProduct()
{
    Product product;
    product.status = 1;
    product.type = 1;
    return product;
}

// A fresh object through the record's JSON form, so observers see a new value.
std::shared_ptr<Product> copyOf(const std::shared_ptr<Product>& product)
{
    // A null product is turned into whatever Product::fromJson reads from an empty JSON object.
    const Json form = product ? product->toJson() : Json::object();
    return std::make_shared<Product>(Product::fromJson(form));
}

void appendRows(ProductsResponse& to, const std::optional<ProductsResponse>& shown)
{
    // The shown rows come first and the new page follows. For example, 20 shown rows plus a 10-row
    // page give 30 rows.
    std::vector<std::shared_ptr<Product>> rows;
    if (shown && shown->data)
        rows = *shown->data;
    if (to.data)
        rows.insert(rows.end(), to.data->begin(), to.data->end());
    to.data = std::move(rows);
}

} // namespace

// m_fetchingSale and m_readingSale are declared after m_errorStore, so their initialisers see a
// valid error store.
ProductStore::ProductStore(
    ProductUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_fetching(m_errorStore.get(), StoreAction::Runs::newestWins), m_saving(m_errorStore.get()),
      m_reading(nullptr, StoreAction::Runs::newestWins), m_finding(m_errorStore.get())
{
    connect(&m_fetching, &StoreAction::loadingChanged, this, &ProductStore::loadingChanged);
    connect(&m_saving, &StoreAction::loadingChanged, this, &ProductStore::savingChanged);
    connect(&m_fetchingSale, &StoreAction::loadingChanged, this,
        &ProductStore::loadingSaleProductsChanged);
    // The local copy stands in for the back end: a connection failure is no news.
    m_fetchingSale.setQuietWhen(
        [](const Failure& failure) { return failure.kind == Failure::Kind::connection; });
}

void ProductStore::setProductsResponse(std::optional<ProductsResponse> response)
{
    m_productsResponse = std::move(response);
    emit productsResponseChanged();
}

void ProductStore::setGetProductsParams(GetProductsParams params)
{
    m_getProductsParams = std::move(params);
    emit getProductsParamsChanged();
}

void ProductStore::setProduct(std::shared_ptr<Product> product)
{
    // The comparison is by pointer, so changing the same object in place emits nothing. The remove
    // methods hand over a copy for this reason.
    if (product == m_product)
        return;
    m_product = std::move(product);
    emit productChanged();
}

void ProductStore::setProductActionType(std::optional<QString> actionType)
{
    if (actionType == m_productActionType)
        return;
    m_productActionType = std::move(actionType);
    emit productActionTypeChanged();
}

QCoro::Task<void> ProductStore::getProducts(
    std::optional<qint64> page, std::optional<QString> search)
{
    // Only the arguments given overwrite the kept query. A call with neither argument reloads the
    // kept page with the kept search.
    if (search)
        m_getProductsParams.search = search;
    if (page)
        m_getProductsParams.page = page;
    // Each request gets its own copy of the query, so later edits to the params cannot change a
    // read that is already running.
    GetProductsParams localQuery = m_getProductsParams;
    QCoro::Task<ProductsResponse> reading = m_useCases.getProductsLocal.call(std::move(localQuery));
    QCoro::Task<ActionOutcome<ProductsResponse>> run
        = m_reading.run(std::move(reading), [this](const ProductsResponse& local) {
              // Only page 1 replaces the rows at once. On page 2 and later, the local page alone
              // would wipe the rows loaded before it.
              if (currentPage() == 1)
                  setProductsResponse(local);
          });
    ActionOutcome<ProductsResponse> shown = co_await std::move(run);
    // A failure of the local read is thrown to the caller here, before any back-end request
    // starts.
    shown.rethrowFailure();
    // A newer load took over, or the store is gone.
    if (!shown.ok())
        co_return;
    ProductsResponse local = std::move(*shown.value);

    // The query is copied again because the local read may have taken time.
    GetProductsParams serverQuery = m_getProductsParams;
    QCoro::Task<ServerPage> work = fetchServerPage(std::move(serverQuery), std::move(local));
    // The back-end request is not awaited, and its result lands in applyServerPage. Because
    // m_fetching is newestWins, a later load supersedes this one.
    m_fetching.start(std::move(work), [this](const ServerPage& page) { applyServerPage(page); });
}

QCoro::Task<ProductStore::ServerPage> ProductStore::fetchServerPage(
    GetProductsParams params, ProductsResponse local)
{
    ServerPage page;
    try {
        page.response = co_await m_useCases.getProducts.call(std::move(params));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Failures other than a lost connection propagate into m_fetching, which reports them to
        // the error store.
        if (Failure::kindOf(failure) != Failure::Kind::connection)
            throw;
        // Offline: the local page stands in for the back end's, and the failure is still told.
        page.response = std::move(local);
        page.appendLocal = true;
        page.failure = Failure::of(failure).text;
    }
    co_return page;
}

void ProductStore::applyServerPage(const ServerPage& page)
{
    ProductsResponse response = page.response;
    const std::optional<qint64> shownLocalCount
        = m_productsResponse ? m_productsResponse->localCount : std::nullopt;
    if (page.appendLocal) {
        // On page 1 the local page is already shown.
        if (currentPage() > 1) {
            appendRows(response, m_productsResponse);
            setProductsResponse(std::move(response));
        }
        m_errorStore->setErrorMessage(page.failure);
        return;
    }
    // For example, page 2 with 20 rows shown and 20 from the back end leaves 40 rows.
    if (currentPage() > 1)
        appendRows(response, m_productsResponse);
    response.localCount = shownLocalCount;
    setProductsResponse(std::move(response));
    qDebug() << "load product from server";
}

QCoro::Task<Product> ProductStore::getProduct(std::optional<qint64> id)
{
    QCoro::Task<Product> work = findById(m_useCases.findProductById, id);
    QCoro::Task<ActionOutcome<Product>> run = m_finding.run(std::move(work),
        [this](const Product& found) { setProduct(std::make_shared<Product>(found)); });
    const ActionOutcome<Product> outcome = co_await std::move(run);
    outcome.rethrowFailure();
    // When the outcome carries no product, the caller gets an empty Product.
    Product found = outcome.value.value_or(Product {});
    co_return found;
}

QCoro::Task<Product> ProductStore::findById(FindProductByIdUseCase& find, std::optional<qint64> id)
{
    if (!id)
        throw std::runtime_error("Product not found");
    Product found = co_await find.call(*id);
    co_return found;
}

QCoro::Task<Product> ProductStore::findProductByBarcode(QString barcode)
{
    Product found = co_await m_useCases.findProductByBarcode.call(std::move(barcode));
    co_return found;
}

QCoro::Task<Product> ProductStore::getGlobalProductByBarcode(QString barcode)
{
    Product found = co_await m_useCases.getGlobalProductByBarcode.call(std::move(barcode));
    co_return found;
}

QCoro::Task<ProductList> ProductStore::findProducts(
    std::optional<qint64> excludedId, QString search)
{
    GetProductsParams params;
    params.search = std::move(search);
    ProductsResponse answer = co_await m_useCases.getProducts.call(std::move(params));
    ProductList products = answer.data.value_or(ProductList {});
    if (excludedId) {
        // Null rows are kept; only rows whose id equals excludedId are dropped.
        std::erase_if(
            products, [&](const std::shared_ptr<Product>& p) { return p && p->id == excludedId; });
    }
    co_return products;
}

Product ProductStore::target() const
{
    // The result is a copy, so the use case never sees later edits to m_product.
    return m_product ? *m_product : defaultProduct();
}

void ProductStore::reloadFirstPage()
{
    // getProducts(1) also writes page 1 into the kept query and keeps the search. The task is
    // detached, so callers do not wait for it.
    detach(getProducts(1));
}

QCoro::Task<ActionOutcome<Product>> ProductStore::insert()
{
    Product sent = target();
    QCoro::Task<Product> work = m_useCases.insert.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Product&) {
        // The search is cleared before the reload, so page 1 loads unfiltered.
        m_getProductsParams.search.reset();
        reloadFirstPage();
    });
}

QCoro::Task<ActionOutcome<Product>> ProductStore::update()
{
    Product sent = target();
    QCoro::Task<Product> work = m_useCases.update.call(std::move(sent));
    return save(std::move(work), true);
}

QCoro::Task<ActionOutcome<Product>> ProductStore::updateProductIngredient()
{
    Product sent = target();
    QCoro::Task<Product> work = m_useCases.updateProductIngredient.call(std::move(sent));
    return save(std::move(work), true);
}

QCoro::Task<ActionOutcome<Product>> ProductStore::save(QCoro::Task<Product> work, bool keepSaved)
{
    return m_saving.run(std::move(work), [this, keepSaved](const Product& saved) {
        // Both shown callers pass true, so the saved copy replaces m_product as a new object and
        // productChanged fires.
        if (keepSaved)
            setProduct(std::make_shared<Product>(saved));
        reloadFirstPage();
    });
}

QCoro::Task<ActionOutcome<bool>> ProductStore::remove()
{
    Product sent = target();
    QCoro::Task<bool> work = m_useCases.remove.call(std::move(sent));
    // There is no success callback, so a delete neither reloads the list nor clears product().
    return m_saving.run(std::move(work));
}

QCoro::Task<void> ProductStore::syncProducts()
{
    QCoro::Task<ProductsResponse> work = m_useCases.syncProducts.call();
    QCoro::Task<ActionOutcome<ProductsResponse>> run
        = m_saving.run(std::move(work), [this](const ProductsResponse&) {
              reloadFirstPage();
              // The sale screen's grid shows the new copy too, as its scans read it.
              if (m_saleQuery)
                  detach(getSaleProducts(
                      m_saleQuery->search, m_saleQuery->page, m_saleQuery->categoryId));
          });
    ActionOutcome<ProductsResponse> outcome = co_await std::move(run);
    // The outcome's failure is only logged and never rethrown, which is why this method does not
    // throw.
    if (outcome.status == ActionStatus::failed)
        qDebug().noquote() << "product sync failed:" << outcome.error;
}

void ProductStore::addVariant()
{
    // Without a product nothing is added. The list is changed in place and no productChanged is
    // emitted.
    if (!m_product)
        return;
    if (!m_product->variants)
        m_product->variants.emplace();
    auto variant = std::make_shared<Variant>();
    variant->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    variant->qtyConversion = 1.0;
    variant->isSale = true;
    variant->isPurchase = true;
    m_product->variants->push_back(std::move(variant));
}

void ProductStore::removeVariant(const Variant& variant)
{
    std::shared_ptr<Product> copy = copyOf(m_product);
    if (copy->variants) {
        std::erase_if(*copy->variants, [&](const std::shared_ptr<Variant>& v) {
            // Both id and uuid must match, so two variants that share an id but differ in uuid are
            // told apart.
            return v && v->id == variant.id && v->uuid == variant.uuid;
        });
    }
    setProduct(std::move(copy));
}

void ProductStore::addIngredient(const Ingredient& ingredient)
{
    if (!m_product)
        return;
    if (!m_product->productIngredients)
        m_product->productIngredients.emplace();
    auto line = std::make_shared<ProductIngredient>();
    line->productId = m_product->id;
    line->ingredientId = ingredient.id;
    line->quantity = 1.0;
    line->ingredient = std::make_shared<Ingredient>(ingredient);
    m_product->productIngredients->push_back(std::move(line));
}

void ProductStore::removeIngredient(std::optional<qint64> ingredientId)
{
    if (!ingredientId)
        return;
    // With no ingredient id this returns early, and product() stays the same object.
    std::shared_ptr<Product> copy = copyOf(m_product);
    if (copy->productIngredients) {
        std::erase_if(
            *copy->productIngredients, [&](const std::shared_ptr<ProductIngredient>& line) {
                return line && line->ingredientId == ingredientId;
            });
    }
    setProduct(std::move(copy));
}

void ProductStore::setSaleProducts(std::optional<ProductsResponse> response)
{
    // Skipping the clear of an already-absent grid avoids a saleProductsChanged that changes
    // nothing.
    if (!m_saleProducts && !response)
        return;
    m_saleProducts = std::move(response);
    emit saleProductsChanged();
}

void ProductStore::forgetSaleProducts()
{
    m_saleQuery.reset();
    setSaleProducts(std::nullopt);
}

QCoro::Task<void> ProductStore::getSaleProducts(
    std::optional<QString> search, std::optional<qint64> page, std::optional<qint64> categoryId)
{
    setSaleProducts(std::nullopt);
    // For example, an empty search with no category marks the run as a load of the whole
    // catalogue.
    m_fetchingAllSale = (!search || search->isEmpty()) && !categoryId;
    GetProductsParams params;
    params.search = std::move(search);
    params.page = page;
    params.categoryId = categoryId;
    params.status = 1;
    // The query is stored before the loads start, so a sync that runs meanwhile repeats this
    // query.
    m_saleQuery = params;
    QCoro::Task<ProductsResponse> local = m_useCases.getProductsLocal.call(params);
    // params is captured by value, so the back-end request uses the same query as the local read,
    // even if m_saleQuery changes.
    QCoro::Task<void> showing = showLocalThenFetch(
        m_readingSale, std::move(local), m_fetchingSale,
        [this, params] { return m_useCases.getProducts.call(params); },
        [this](ProductsResponse& found) { setSaleProducts(std::move(found)); });
    co_await std::move(showing);
}
