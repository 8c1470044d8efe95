#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/product.h"
#include "domain/entities/stock.h"
#include "domain/entities/supplier.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"
#include "domain/usecases/ingredient_use_cases.h"
#include "domain/usecases/product_use_cases.h"
#include "domain/usecases/supplier_use_cases.h"

using StockLines = std::vector<std::shared_ptr<Stock>>;

// What the stock store runs, by name.
struct StockUseCases {
    GetStocksUseCase& getStocks;
    StockAdjustmentUseCase& stockAdjustment;
    GetProductsUseCase& getProducts;
    GetSuppliersUseCase& getSuppliers;
    GetIngredientsUseCase& getIngredients;
};

// Stock work: the adjustment cart (one line per product, variant or ingredient) with its
// supplier, the products, ingredients and suppliers the adjustment screen picks from, and the
// paged stock movement history.
class StockStore : public QObject {
    Q_OBJECT
public:
    StockStore(
        StockUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);

    // The cart lines in the order they were added; cartChanged follows every change.
    const StockLines& items() const { return m_items; }
    const std::shared_ptr<Supplier>& supplier() const { return m_supplier; }
    const SupplierList& suppliers() const { return m_suppliers; }
    // None while a product request runs.
    const std::optional<ProductsResponse>& productsResponse() const { return m_productsResponse; }
    const std::optional<IngredientsResponse>& ingredientsResponse() const
    {
        return m_ingredientsResponse;
    }
    const std::optional<StocksResponse>& stocksResponse() const { return m_stocksResponse; }
    void setStocksResponse(std::optional<StocksResponse> response);
    // The history's query; the history filter and the product detail change fields in place.
    GetStocksParams& getStocksParams() { return m_getStocksParams; }
    void setGetStocksParams(GetStocksParams params);
    // "product" or "ingredient": what the adjustment screen offers.
    const QString& productType() const { return m_productType; }
    void setProductType(const QString& type);
    // True while the latest product request runs.
    bool loading() const { return m_fetchingProducts.loading(); }
    bool submitting() const { return m_submitting.loading(); }
    // Set when a submission's answer was lost (the back end may have booked it) until the
    // history's first page has been reloaded; meanwhile a submission only checks the history.
    bool mustCheckHistory() const { return m_mustCheckHistory; }
    // Set from a submission whose answer was lost until a submission is answered or the
    // history shows it booked: sending the cart again may book it twice.
    bool submissionUnconfirmed() const { return !m_lostLines.empty(); }
    // Whether a submission failed after it went out, so the back end may have booked it.
    static bool answerLost(const Failure& failure);
    ErrorStore& errorStore() { return *m_errorStore; }

    // A line's identity: the product's, variant's and ingredient's ids, each replaced by the
    // record's uuid while it has no id yet, so two unsent products never share a line.
    static QString lineKey(const Stock& line);

    // Raises the line of the same key by the quantity, or appends a new "add" line whose cost is
    // the variant's, else the ingredient's, else the product's.
    void addToCart(std::shared_ptr<Product> product, std::shared_ptr<Variant> variant = nullptr,
        std::shared_ptr<Ingredient> ingredient = nullptr, double quantity = 1.0,
        std::optional<QString> note = std::nullopt);
    // Sets the quantity, the cost (only when given), the note and the operation of the line of
    // the same key.
    void changeQty(const Stock& line, std::optional<double> cost, std::optional<QString> note,
        const QString& operation, double quantity);
    void removeFromCart(const Stock& line);
    // Empties the cart and forgets the supplier.
    void clearCart();
    void setSupplier(std::shared_ptr<Supplier> supplier);

    double totalQuantity() const;
    double getTotal() const;

    // Starts the request and returns; its page replaces the tiles. A connection failure shows
    // no tiles and no message; any other goes to the error store.
    void getProducts(std::optional<QString> search = std::nullopt,
        std::optional<qint64> page = std::nullopt, std::optional<qint64> categoryId = std::nullopt);
    // Failures go to the error store.
    QCoro::Task<void> getIngredients(std::optional<QString> search = std::nullopt);
    // Failures leave the list as it was.
    QCoro::Task<void> getSuppliers(std::optional<QString> search = std::nullopt);
    // Writes the given search and the page into the query, starts the request and returns.
    // Page 1 replaces the rows, a later page is appended; failures go to the error store.
    void getStocks(qint64 page, std::optional<QString> search = std::nullopt);

    // Sends the cart with the supplier. Done only when the back end answers without refusing
    // ("success" true or absent); a refusal or a line that names no product or ingredient
    // is a failure in the error store, and the cart stays for another try. When the answer
    // was lost, the history's first page is reloaded before the outcome is told: done when it
    // shows a new row for every line sent, otherwise failed (answerLost) with the cart kept.
    // While submissionUnconfirmed the history is looked at again first (done when it now
    // shows the lines); the cart is sent again only when `resendConfirmed` says the cashier
    // accepted the risk of booking it twice, otherwise the outcome is failed and nothing sent.
    QCoro::Task<ActionOutcome<bool>> stockAdjustment(bool resendConfirmed = false);

signals:
    void cartChanged();
    void supplierChanged();
    void suppliersChanged();
    void productsResponseChanged();
    void ingredientsResponseChanged();
    void stocksResponseChanged();
    void getStocksParamsChanged();
    void productTypeChanged();
    void loadingChanged();
    void submittingChanged();
    void mustCheckHistoryChanged();

private:
    QCoro::Task<ProductsResponse> fetchProducts(GetProductsParams params);
    QCoro::Task<bool> submit(StockAdjustmentParams params);
    QCoro::Task<ActionStatus> loadStocks(qint64 page, std::optional<QString> search = std::nullopt);
    void setMustCheckHistory(bool must);
    std::optional<std::set<qint64>> historyIds() const;
    bool historyHoldsLostLines() const;
    QCoro::Task<ActionOutcome<bool>> checkLostSubmission(ActionOutcome<bool> lost);
    void setItems(StockLines items);

    StockUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_fetchingProducts;
    StoreAction m_fetchingStocks;
    StoreAction m_fetchingLists;
    StoreAction m_submitting;
    StockLines m_items;
    std::shared_ptr<Supplier> m_supplier;
    SupplierList m_suppliers;
    std::optional<ProductsResponse> m_productsResponse;
    std::optional<IngredientsResponse> m_ingredientsResponse;
    std::optional<StocksResponse> m_stocksResponse;
    GetStocksParams m_getStocksParams;
    QString m_productType = QStringLiteral("product");
    bool m_mustCheckHistory = false;
    // The history's rows before the submission whose answer was lost, and its lines.
    std::optional<std::set<qint64>> m_historyBefore;
    StockLines m_lostLines;
};
