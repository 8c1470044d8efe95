#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/product.h"
#include "domain/params/list_params.h"
#include "domain/usecases/product_use_cases.h"

using ProductList = std::vector<std::shared_ptr<Product>>;

// What the product store runs, by name.
struct ProductUseCases {
    GetProductsUseCase& getProducts;
    GetProductsLocalUseCase& getProductsLocal;
    SyncProductsUseCase& syncProducts;
    InsertProductUseCase& insert;
    UpdateProductUseCase& update;
    DeleteProductUseCase& remove;
    GetGlobalProductByBarcodeUseCase& getGlobalProductByBarcode;
    FindProductByBarcodeUseCase& findProductByBarcode;
    FindProductByIdUseCase& findProductById;
    UpdateProductIngredientUseCase& updateProductIngredient;
};

// The catalogue as the product screens and the sale screen need it: the product list loaded
// page by page (the local page at once, then the back end's), the sale screen's grid (a list of
// its own, so the two screens never load over each other), barcode look-ups, and the one
// product the form, the detail and the recipe screens work on.
class ProductStore : public QObject {
    Q_OBJECT
public:
    ProductStore(ProductUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    // The rows loaded so far; absent until the first load.
    const std::optional<ProductsResponse>& productsResponse() const { return m_productsResponse; }
    void setProductsResponse(std::optional<ProductsResponse> response);
    // The list's query, kept between loads; getProducts writes only the fields it is given.
    GetProductsParams& getProductsParams() { return m_getProductsParams; }
    void setGetProductsParams(GetProductsParams params);
    // The product being shown or edited; the form edits this very object.
    const std::shared_ptr<Product>& product() const { return m_product; }
    void setProduct(std::shared_ptr<Product> product);
    // "create" or "update": what the form's save does.
    const std::optional<QString>& productActionType() const { return m_productActionType; }
    void setProductActionType(std::optional<QString> actionType);
    // True while the back-end request of the latest getProducts runs.
    bool loading() const { return m_fetching.loading(); }
    // True while insert, update, updateProductIngredient or delete runs.
    bool saving() const { return m_saving.loading(); }
    ErrorStore& errorStore() { return *m_errorStore; }

    // Puts the local page in place (page 1 replaces the rows; later pages wait for the back
    // end), then starts the back end's request and returns without waiting for it. Its answer
    // replaces page 1 or is appended to the rows; without a connection a later page appends
    // the local page instead. Every failure of the request goes to the error store.
    QCoro::Task<void> getProducts(
        std::optional<qint64> page = std::nullopt, std::optional<QString> search = std::nullopt);
    // Sets product() to the back end's copy; a failure goes to the error store and is thrown.
    QCoro::Task<Product> getProduct(std::optional<qint64> id);
    // The local product carrying the code itself or on a variant; throws "Product not found".
    QCoro::Task<Product> findProductByBarcode(QString barcode);
    // The back end's shared catalogue entry; every failure reaches the caller.
    QCoro::Task<Product> getGlobalProductByBarcode(QString barcode);
    // The back end's products matching the text, without the product of that id.
    QCoro::Task<ProductList> findProducts(std::optional<qint64> excludedId, QString search);

    // Each saves product() (a new active ready-to-sell product when there is none). On success
    // page 1 is reloaded without waiting (insert also clears the search); update and the
    // recipe save make the saved copy the product. A failure goes to the error store.
    QCoro::Task<ActionOutcome<Product>> insert();
    QCoro::Task<ActionOutcome<Product>> update();
    QCoro::Task<ActionOutcome<Product>> updateProductIngredient();
    QCoro::Task<ActionOutcome<bool>> remove();
    // Sends the changed products and downloads the catalogue again, then loads the list's first
    // page and the sale screen's grid (where it was loaded) again; never throws.
    QCoro::Task<void> syncProducts();

    // ---- the sale screen's grid: the products on sale for a search and a category

    // Absent until the first load, and while a load has shown nothing yet.
    const std::optional<ProductsResponse>& saleProducts() const { return m_saleProducts; }
    // True while the back end's products for the grid are being fetched; the order list
    // starts no load of its own meanwhile.
    bool loadingSaleProducts() const { return m_fetchingSale.loading(); }
    // Whether the grid's products being fetched are the whole catalogue (no search, no
    // category), the list a sale screen opens on.
    bool loadingAllSaleProducts() const { return loadingSaleProducts() && m_fetchingAllSale; }
    // Empties the grid, shows the local copy and completes; the back end's answer replaces it
    // later (the newest search's answer only). A connection failure is no news: the local copy
    // stands in.
    QCoro::Task<void> getSaleProducts(std::optional<QString> search = std::nullopt,
        std::optional<qint64> page = std::nullopt, std::optional<qint64> categoryId = std::nullopt);
    // Empties the grid (the sale's session ended).
    void forgetSaleProducts();

    // Appends a new variant (quantity conversion 1, for sale and purchase) in place.
    void addVariant();
    // Replaces product() by a copy without the variants of the same id and uuid.
    void removeVariant(const Variant& variant);
    // Appends a recipe line of quantity 1 for the ingredient in place.
    void addIngredient(const Ingredient& ingredient);
    // Replaces product() by a copy without the product-level lines of that ingredient.
    void removeIngredient(std::optional<qint64> ingredientId);

signals:
    void productsResponseChanged();
    void getProductsParamsChanged();
    void productChanged();
    void productActionTypeChanged();
    void loadingChanged();
    void savingChanged();
    void saleProductsChanged();
    void loadingSaleProductsChanged();

private:
    // The back end's page, or the local page when the back end cannot be reached on a later
    // page; the failure then still reaches the error store.
    struct ServerPage {
        ProductsResponse response;
        bool appendLocal = false;
        QString failure;
    };
    QCoro::Task<ServerPage> fetchServerPage(GetProductsParams params, ProductsResponse local);
    // The product with the id; "Product not found" without one.
    static QCoro::Task<Product> findById(FindProductByIdUseCase& find, std::optional<qint64> id);
    void applyServerPage(const ServerPage& page);
    qint64 currentPage() const { return m_getProductsParams.page.value_or(1); }
    Product target() const;
    QCoro::Task<ActionOutcome<Product>> save(QCoro::Task<Product> work, bool keepSaved);
    void reloadFirstPage();
    void setSaleProducts(std::optional<ProductsResponse> response);

    ProductUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_fetching;
    StoreAction m_saving;
    // The local page of a load; its failure reaches the caller only.
    StoreAction m_reading;
    StoreAction m_finding;
    std::optional<ProductsResponse> m_productsResponse;
    GetProductsParams m_getProductsParams;
    std::shared_ptr<Product> m_product;
    std::optional<QString> m_productActionType;

    // The grid's searches run in parallel: the newest one's answer is shown.
    StoreAction m_fetchingSale {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_readingSale {m_errorStore.get()};
    bool m_fetchingAllSale = false;
    std::optional<ProductsResponse> m_saleProducts;
    // The grid's latest query: a sync that replaced the local copy loads it again.
    std::optional<GetProductsParams> m_saleQuery;
};
