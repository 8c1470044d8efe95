#include "presentation/stock/store/stock_store.h"

#include <stdexcept>

#include "core/http/api_exception.h"
#include "utils/api_error_util.h"
#include "utils/app_localizations.h"

namespace {

template <class Record>
QString keyPart(const std::optional<qint64>& id, const std::shared_ptr<Record>& record)
{
    if (id)
        return QString::number(*id);
    if (record && record->uuid && !record->uuid->isEmpty())
        return *record->uuid;
    return QStringLiteral("null");
}

} // namespace

StockStore::StockStore(
    StockUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_fetchingProducts(m_errorStore.get(), StoreAction::Runs::newestWins),
      m_fetchingStocks(m_errorStore.get(), StoreAction::Runs::newestWins),
      m_fetchingLists(m_errorStore.get()), m_submitting(m_errorStore.get())
{
    // Without a connection the adjustment screen shows no tiles and says nothing.
    m_fetchingProducts.setQuietWhen(
        [](std::exception_ptr failure) { return ApiErrorUtil::isConnectionError(failure); });
    connect(&m_fetchingProducts, &StoreAction::loadingChanged, this, &StockStore::loadingChanged);
    connect(&m_submitting, &StoreAction::loadingChanged, this, &StockStore::submittingChanged);
}

QString StockStore::lineKey(const Stock& line)
{
    return keyPart(line.productId, line.product) + u'-' + keyPart(line.variantId, line.variant)
        + u'-' + (line.ingredientId ? QString::number(*line.ingredientId) : QStringLiteral("null"));
}

void StockStore::setItems(StockLines items)
{
    m_items = std::move(items);
    emit cartChanged();
}

void StockStore::setStocksResponse(std::optional<StocksResponse> response)
{
    m_stocksResponse = std::move(response);
    emit stocksResponseChanged();
}

void StockStore::setGetStocksParams(GetStocksParams params)
{
    m_getStocksParams = std::move(params);
    emit getStocksParamsChanged();
}

void StockStore::setProductType(const QString& type)
{
    if (type == m_productType)
        return;
    m_productType = type;
    emit productTypeChanged();
}

void StockStore::addToCart(std::shared_ptr<Product> product, std::shared_ptr<Variant> variant,
    std::shared_ptr<Ingredient> ingredient, double quantity, std::optional<QString> note)
{
    auto line = std::make_shared<Stock>();
    line->productId = product ? product->id : std::nullopt;
    line->variantId = variant ? variant->id : std::nullopt;
    line->ingredientId = ingredient ? ingredient->id : std::nullopt;
    line->product = product;
    line->variant = variant;
    line->ingredient = ingredient;
    const QString key = lineKey(*line);
    bool merged = false;
    for (const auto& existing : m_items) {
        if (existing && lineKey(*existing) == key) {
            existing->quantity = existing->quantity.value_or(0.0) + quantity;
            merged = true;
        }
    }
    if (merged) {
        emit cartChanged();
        return;
    }
    line->operation = QStringLiteral("add");
    line->quantity = quantity;
    if (variant && variant->cost)
        line->cost = variant->cost;
    else if (ingredient && ingredient->cost)
        line->cost = ingredient->cost;
    else if (product)
        line->cost = product->cost;
    line->note = std::move(note);
    StockLines items = m_items;
    items.push_back(std::move(line));
    setItems(std::move(items));
}

void StockStore::changeQty(const Stock& line, std::optional<double> cost,
    std::optional<QString> note, const QString& operation, double quantity)
{
    const QString key = lineKey(line);
    for (const auto& existing : m_items) {
        if (!existing || lineKey(*existing) != key)
            continue;
        existing->quantity = quantity;
        if (cost)
            existing->cost = cost;
        existing->note = note;
        existing->operation = operation;
    }
    emit cartChanged();
}

void StockStore::removeFromCart(const Stock& line)
{
    const QString key = lineKey(line);
    StockLines kept;
    for (const auto& existing : m_items)
        if (existing && lineKey(*existing) != key)
            kept.push_back(existing);
    setItems(std::move(kept));
}

void StockStore::clearCart()
{
    setItems({});
    setSupplier(nullptr);
}

void StockStore::setSupplier(std::shared_ptr<Supplier> supplier)
{
    if (supplier == m_supplier)
        return;
    m_supplier = std::move(supplier);
    emit supplierChanged();
}

double StockStore::totalQuantity() const
{
    double total = 0.0;
    for (const auto& line : m_items)
        total += line ? line->quantity.value_or(0.0) : 0.0;
    return total;
}

double StockStore::getTotal() const
{
    double total = 0.0;
    for (const auto& line : m_items)
        if (line)
            total += line->cost.value_or(0.0) * line->quantity.value_or(0.0);
    return total;
}

void StockStore::getProducts(
    std::optional<QString> search, std::optional<qint64> page, std::optional<qint64> categoryId)
{
    m_productsResponse.reset();
    emit productsResponseChanged();
    GetProductsParams params;
    params.search = std::move(search);
    params.page = page;
    params.categoryId = categoryId;
    params.productType = QStringLiteral("1");
    QCoro::Task<ProductsResponse> work = m_useCases.getProducts.call(std::move(params));
    m_fetchingProducts.start(std::move(work), [this](const ProductsResponse& response) {
        m_productsResponse = response;
        emit productsResponseChanged();
    });
}

QCoro::Task<void> StockStore::getIngredients(std::optional<QString> search)
{
    GetIngredientsParams params;
    params.search = std::move(search);
    QCoro::Task<IngredientsResponse> work = m_useCases.getIngredients.call(std::move(params));
    QCoro::Task<ActionOutcome<IngredientsResponse>> run
        = m_fetchingLists.run(std::move(work), [this](const IngredientsResponse& response) {
              m_ingredientsResponse = response;
              emit ingredientsResponseChanged();
          });
    co_await std::move(run);
}

QCoro::Task<void> StockStore::getSuppliers(std::optional<QString> search)
{
    GetSuppliersParams params;
    params.search = std::move(search);
    try {
        SupplierList found = co_await m_useCases.getSuppliers.call(std::move(params));
        m_suppliers = std::move(found);
        emit suppliersChanged();
    } catch (...) {
        // The picker keeps the suppliers it showed.
    }
}

void StockStore::getStocks(qint64 page, std::optional<QString> search)
{
    if (search)
        m_getStocksParams.search = search;
    m_getStocksParams.page = page;
    GetStocksParams query = m_getStocksParams;
    QCoro::Task<StocksResponse> work = m_useCases.getStocks.call(std::move(query));
    m_fetchingStocks.start(std::move(work), [this](const StocksResponse& arrived) {
        StocksResponse response = arrived;
        if (m_getStocksParams.page.value_or(1) > 1) {
            StockLines rows = m_stocksResponse && m_stocksResponse->data ? *m_stocksResponse->data
                                                                         : StockLines {};
            const StockLines more = arrived.data.value_or(StockLines {});
            rows.insert(rows.end(), more.begin(), more.end());
            response.data = std::move(rows);
        }
        setStocksResponse(std::move(response));
    });
}

QCoro::Task<bool> StockStore::submit(StockAdjustmentParams params)
{
    for (const auto& line : params.items.value_or(StockLines {})) {
        if (line && !line->productId && !line->ingredientId)
            throw UserMessageError(translate("stock_line_not_synced").toStdString());
    }
    const bool accepted = co_await m_useCases.stockAdjustment.call(std::move(params));
    if (!accepted)
        throw UserMessageError(translate("stock_adjustment_refused").toStdString());
    co_return accepted;
}

QCoro::Task<ActionOutcome<bool>> StockStore::stockAdjustment()
{
    StockAdjustmentParams params;
    params.supplierId = m_supplier ? m_supplier->id : std::nullopt;
    params.items = m_items;
    QCoro::Task<bool> work = submit(std::move(params));
    return m_submitting.run(std::move(work));
}
