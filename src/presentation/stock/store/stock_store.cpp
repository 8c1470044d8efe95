/*
 * Holds the stock adjustment cart, the paged movement history, the product, ingredient and
 * supplier lookups, and the submission of the cart. Cart lines are told apart by lineKey, so
 * adding a line that is already there raises its quantity and edits reach every copy. Loads run
 * through StoreAction objects that report errors to the error store; history loads append later
 * pages to the rows already held and replace them on page 1. When a submission's answer is lost,
 * the store keeps the lines sent and the history ids seen before, reloads page 1 and counts the
 * submission booked only if new rows match every line; until then stockAdjustment checks the
 * history again instead of sending.
 */
#include "presentation/stock/store/stock_store.h"

#include <algorithm>
#include <stdexcept>

#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/supplier.h"

namespace {

// An id wins, then a non-empty uuid, then "null"; e.g. product id 7 with a variant known only by
// uuid "ab" gives "7-ab-" on the way to a full key.
template <class Record>
QString keyPart(const std::optional<qint64>& id, const std::shared_ptr<Record>& record)
{
    if (id)
        return QString::number(*id);
    if (record && record->uuid && !record->uuid->isEmpty())
        return *record->uuid;
    return QStringLiteral("null");
}

// A submission the history shows booked: done, as if its answer had come.
ActionOutcome<bool> bookedOutcome()
{
    ActionOutcome<bool> booked;
    booked.status = ActionStatus::done;
    booked.value = true;
    return booked;
}

} // namespace

// Only a failure of kind outcomeUnknown counts as a lost answer.
bool StockStore::answerLost(const Failure& failure)
{
    return failure.kind == Failure::Kind::outcomeUnknown;
}

// Products and history loads are created with newestWins; the lists and the submission use the
// default.
StockStore::StockStore(
    StockUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_fetchingProducts(m_errorStore.get(), StoreAction::Runs::newestWins),
      m_fetchingStocks(m_errorStore.get(), StoreAction::Runs::newestWins),
      m_fetchingLists(m_errorStore.get()), m_submitting(m_errorStore.get())
{
    // Without a connection the adjustment screen shows no tiles and says nothing.
    m_fetchingProducts.setQuietWhen(
        [](const Failure& failure) { return failure.kind == Failure::Kind::connection; });
    connect(&m_fetchingProducts, &StoreAction::loadingChanged, this, &StockStore::loadingChanged);
    // A lost answer is told after the history has been checked.
    m_submitting.setQuietWhen(&StockStore::answerLost);
    connect(&m_submitting, &StoreAction::loadingChanged, this, &StockStore::submittingChanged);
}

// Product, variant and ingredient parts joined by "-", e.g. product 7 with no variant or
// ingredient gives "7-null-null".
QString StockStore::lineKey(const Stock& line)
{
    return keyPart(line.productId, line.product) + u'-' + keyPart(line.variantId, line.variant)
        + u'-' + (line.ingredientId ? QString::number(*line.ingredientId) : QStringLiteral("null"));
}

// The whole list is replaced and cartChanged is emitted; editing methods that change lines in
// place emit it themselves.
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
    // Setting the type already held emits nothing.
    if (type == m_productType)
        return;
    m_productType = type;
    emit productTypeChanged();
}

void StockStore::addToCart(std::shared_ptr<Product> product, std::shared_ptr<Variant> variant,
    std::shared_ptr<Ingredient> ingredient, double quantity, std::optional<QString> note)
{
    // The line is built first so its key can be compared with the cart's.
    auto line = std::make_shared<Stock>();
    line->productId = product ? product->id : std::nullopt;
    line->variantId = variant ? variant->id : std::nullopt;
    line->ingredientId = ingredient ? ingredient->id : std::nullopt;
    line->product = product;
    line->variant = variant;
    line->ingredient = ingredient;
    const QString key = lineKey(*line);
    bool merged = false;
    // Every line with the same key gets the quantity added, e.g. 2 then 3 gives 5; the note passed
    // in is dropped on a merge.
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
    // A new line is an addition; its cost is the variant's, else the ingredient's, else the
    // product's, which may itself be empty.
    line->operation = QStringLiteral("add");
    line->quantity = quantity;
    if (variant && variant->cost)
        line->cost = variant->cost;
    else if (ingredient && ingredient->cost)
        line->cost = ingredient->cost;
    else if (product)
        line->cost = product->cost;
    line->note = std::move(note);
    // The cart is copied and extended, so setItems receives a new list while the existing lines
    // stay shared.
    StockLines items = m_items;
    items.push_back(std::move(line));
    setItems(std::move(items));
}

void StockStore::changeQty(const Stock& line, std::optional<double> cost,
    std::optional<QString> note, const QString& operation, double quantity)
{
    // Every line with the same key is changed; an empty cost keeps the old one, but the note is
    // replaced even when empty, and cartChanged is emitted even if nothing matched.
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
    // Lines with the key are removed, and so are null entries.
    const QString key = lineKey(line);
    StockLines kept;
    for (const auto& existing : m_items)
        if (existing && lineKey(*existing) != key)
            kept.push_back(existing);
    setItems(std::move(kept));
}

// Emptying the cart also forgets the supplier.
void StockStore::clearCart()
{
    setItems({});
    setSupplier(nullptr);
}

void StockStore::setSupplier(std::shared_ptr<Supplier> supplier)
{
    // The same supplier pointer emits nothing.
    if (supplier == m_supplier)
        return;
    m_supplier = std::move(supplier);
    emit supplierChanged();
}

double StockStore::totalQuantity() const
{
    // Quantities are summed as they are, whatever each line's operation.
    double total = 0.0;
    for (const auto& line : m_items)
        total += line ? line->quantity.value_or(0.0) : 0.0;
    return total;
}

double StockStore::getTotal() const
{
    // Each line adds cost times quantity, a missing value counting as 0; e.g. 2 at 3.5 and 1 with
    // no cost give 7.
    double total = 0.0;
    for (const auto& line : m_items)
        if (line)
            total += line->cost.value_or(0.0) * line->quantity.value_or(0.0);
    return total;
}

void StockStore::getProducts(
    std::optional<QString> search, std::optional<qint64> page, std::optional<qint64> categoryId)
{
    // The old products are dropped and announced first, so tiles empty while the new page loads.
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
    // Awaited, so a caller resumes only once the run has ended.
    co_await std::move(run);
}

QCoro::Task<void> StockStore::getSuppliers(std::optional<QString> search)
{
    GetSuppliersParams params;
    params.search = std::move(search);
    // Failures are caught here and do not reach the error store.
    try {
        SupplierList found = co_await m_useCases.getSuppliers.call(std::move(params));
        m_suppliers = std::move(found);
        emit suppliersChanged();
    } catch (...) {
        // The picker keeps the suppliers it showed.
    }
}

// The load is started and left to run; callers that need its status await loadStocks.
void StockStore::getStocks(qint64 page, std::optional<QString> search)
{
    detach(loadStocks(page, std::move(search)));
}

QCoro::Task<ActionStatus> StockStore::loadStocks(qint64 page, std::optional<QString> search)
{
    // The search is replaced only when given, so getStocks(1) keeps the last search; the page is
    // always updated.
    if (search)
        m_getStocksParams.search = search;
    m_getStocksParams.page = page;
    // The query sent is a copy, so later changes to the params do not alter this request.
    GetStocksParams query = m_getStocksParams;
    QCoro::Task<StocksResponse> work = m_useCases.getStocks.call(std::move(query));
    QCoro::Task<ActionOutcome<StocksResponse>> run
        = m_fetchingStocks.run(std::move(work), [this](const StocksResponse& arrived) {
              StocksResponse response = arrived;
              // Whether to append is decided from the page in the params when the answer arrives;
              // page 1 replaces the rows.
              if (m_getStocksParams.page.value_or(1) > 1) {
                  StockLines rows = m_stocksResponse && m_stocksResponse->data
                      ? *m_stocksResponse->data
                      : StockLines {};
                  const StockLines more = arrived.data.value_or(StockLines {});
                  rows.insert(rows.end(), more.begin(), more.end());
                  response.data = std::move(rows);
              }
              setStocksResponse(std::move(response));
          });
    const ActionOutcome<StocksResponse> outcome = co_await std::move(run);
    // The status lets callers tell a finished load from one that was abandoned.
    co_return outcome.status;
}

void StockStore::setMustCheckHistory(bool must)
{
    if (must == m_mustCheckHistory)
        return;
    m_mustCheckHistory = must;
    emit mustCheckHistoryChanged();
}

// No history loaded gives nullopt, unlike a loaded history with no rows, which gives an empty set.
std::optional<std::set<qint64>> StockStore::historyIds() const
{
    if (!m_stocksResponse)
        return std::nullopt;
    std::set<qint64> ids;
    for (const auto& row : m_stocksResponse->data.value_or(StockLines {}))
        if (row && row->id)
            ids.insert(*row->id);
    return ids;
}

bool StockStore::historyHoldsLostLines() const
{
    // Without the earlier ids, lost lines or a loaded history nothing can be proven booked.
    if (!m_historyBefore || m_lostLines.empty() || !m_stocksResponse)
        return false;
    // Every line sent must have a row of its own that the history did not show before.
    StockLines fresh;
    for (const auto& row : m_stocksResponse->data.value_or(StockLines {}))
        if (row && row->id && !m_historyBefore->contains(*row->id))
            fresh.push_back(row);
    // Missing ids compare as 0, so two lines without a variant match.
    const auto sameId = [](std::optional<qint64> row, std::optional<qint64> line) {
        return row.value_or(0) == line.value_or(0);
    };
    for (const auto& line : m_lostLines) {
        // qFuzzyCompare is given 1 plus each quantity so that zero quantities still compare; each
        // matched row is erased, so two equal lines need two new rows.
        const auto match = std::find_if(fresh.begin(), fresh.end(), [&](const auto& row) {
            return sameId(row->productId, line->productId)
                && sameId(row->variantId, line->variantId)
                && sameId(row->ingredientId, line->ingredientId)
                && row->operation.value_or(QString()) == line->operation.value_or(QString())
                && qFuzzyCompare(
                    1.0 + row->quantity.value_or(0.0), 1.0 + line->quantity.value_or(0.0));
        });
        if (match == fresh.end())
            return false;
        fresh.erase(match);
    }
    return true;
}

QCoro::Task<ActionOutcome<bool>> StockStore::checkLostSubmission(ActionOutcome<bool> lost)
{
    QCoro::Task<ActionStatus> reload = loadStocks(1);
    const ActionStatus reloaded = co_await std::move(reload);
    // An abandoned reload changes nothing: the history must still be checked next time.
    if (reloaded == ActionStatus::abandoned)
        co_return lost;
    if (reloaded == ActionStatus::done) {
        // A finished reload ends the obligation to check, whether or not the lines were found.
        setMustCheckHistory(false);
        if (historyHoldsLostLines()) {
            // The back end had booked it: done, as if the answer had come.
            m_lostLines.clear();
            co_return bookedOutcome();
        }
    }
    // Not in the history (or the history did not load): the cashier decides.
    lost.error = translate("stock_adjustment_check_history");
    lost.failure = Failure {Failure::Kind::outcomeUnknown, lost.error};
    m_errorStore->setErrorMessage(lost.error);
    co_return lost;
}

QCoro::Task<bool> StockStore::submit(StockAdjustmentParams params)
{
    // A line with neither a product id nor an ingredient id is refused before anything is sent.
    for (const auto& line : params.items.value_or(StockLines {})) {
        if (line && !line->productId && !line->ingredientId)
            throw UserMessageError(translate("stock_line_not_synced").toStdString());
    }
    // A false answer from the back end becomes an error, so the run reports a failure rather than
    // a done false.
    const bool accepted = co_await m_useCases.stockAdjustment.call(std::move(params));
    if (!accepted)
        throw UserMessageError(translate("stock_adjustment_refused").toStdString());
    co_return accepted;
}

QCoro::Task<ActionOutcome<bool>> StockStore::stockAdjustment(bool resendConfirmed)
{
    // Nothing is sent while a check is owed, or while an unconfirmed submission has not been
    // confirmed for resending.
    if (m_mustCheckHistory || (submissionUnconfirmed() && !resendConfirmed)) {
        // The last cart may have been booked: the history is checked, nothing is sent.
        ActionOutcome<bool> owed;
        owed.status = ActionStatus::failed;
        owed.failure = Failure {Failure::Kind::outcomeUnknown, QString()};
        QCoro::Task<ActionOutcome<bool>> check = checkLostSubmission(std::move(owed));
        ActionOutcome<bool> checked = co_await std::move(check);
        co_return checked;
    }
    // Even with resending confirmed, page 1 is reloaded first in case the earlier submission now
    // shows.
    if (submissionUnconfirmed()) {
        // The history may show it by now (it lagged, or had more rows than its first page).
        QCoro::Task<ActionStatus> reload = loadStocks(1);
        const ActionStatus reloaded = co_await std::move(reload);
        if (reloaded == ActionStatus::abandoned) {
            // An abandoned reload returns a default outcome and sends nothing.
            ActionOutcome<bool> gone;
            co_return gone;
        }
        if (reloaded == ActionStatus::done && historyHoldsLostLines()) {
            m_lostLines.clear();
            co_return bookedOutcome();
        }
    }
    StockAdjustmentParams params;
    params.supplierId = m_supplier ? m_supplier->id : std::nullopt;
    params.items = m_items;
    // What the history held before, to tell this submission's rows from older ones; copies of
    // the lines, as the cart may change meanwhile.
    std::optional<std::set<qint64>> before = historyIds();
    StockLines sent;
    for (const auto& line : m_items)
        if (line)
            sent.push_back(std::make_shared<Stock>(*line));
    QCoro::Task<bool> work = submit(std::move(params));
    QCoro::Task<ActionOutcome<bool>> run = m_submitting.run(std::move(work));
    ActionOutcome<bool> outcome = co_await std::move(run);
    // Booked: whatever became of a submission whose answer was lost, the cashier has seen it
    // and chose to send again.
    if (outcome.status == ActionStatus::done)
        m_lostLines.clear();
    // Only a lost answer is remembered; any other outcome is returned as it came.
    if (!outcome.failure || !answerLost(*outcome.failure))
        co_return outcome;
    // Sending the same cart again could book it twice: the history is reloaded first.
    m_historyBefore = std::move(before);
    m_lostLines = std::move(sent);
    setMustCheckHistory(true);
    QCoro::Task<ActionOutcome<bool>> check = checkLostSubmission(std::move(outcome));
    ActionOutcome<bool> checked = co_await std::move(check);
    co_return checked;
}
