#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/stock.h"

class CategoryStore;
class ConfirmDialog;
class CurrentContext;
class ProductGrid;
class ProductGridModel;
class ProductStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class StockStore;
class SupplierStore;

// A stock adjustment: products (or ingredients) picked from tiles or scanned go into a cart of
// lines with quantity, cost, operation and note; the cart is sent with an optional supplier.
// Wide windows show the tiles beside the cart; narrow ones show the cart and open the tiles
// from the app bar.
class StockAdjustmentScreen : public Screen {
    Q_OBJECT
public:
    explicit StockAdjustmentScreen(QWidget* parent = nullptr);
    // Leaving empties the cart and reloads the history's first page with its query.
    ~StockAdjustmentScreen() override;

    void handleScan(const QString& code);

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTilesPanel();
    QWidget* buildCartPanel();
    void showTiles();
    void showCategories();
    void showCart();
    void showSupplier();
    void search(const QString& text);
    // Asks again for the tiles shown: the same search, or the chosen category.
    void reloadTiles();
    void tileActivated(const std::shared_ptr<Product>& tile);
    bool ingredientMode() const;
    bool mayCreateProducts() const;
    // The scanned code, when it came from a scan, chooses the variant that has it.
    QCoro::Task<void> handleAddToCart(std::shared_ptr<Product> product,
        std::shared_ptr<Ingredient> ingredient, std::optional<QString> scanned = std::nullopt);
    QCoro::Task<void> handleClickCartItem(std::shared_ptr<Stock> line);
    QCoro::Task<void> handleClickAddSupplier();
    // The supplier form over the screen; a saved supplier becomes the adjustment's, sets
    // `created` and closes the picker.
    QCoro::Task<void> createSupplier(QPointer<ConfirmDialog> picker, std::shared_ptr<bool> created);
    QCoro::Task<void> handleClickViewSupplier();
    QCoro::Task<void> askToCreateProduct(QString code);
    QCoro::Task<void> createProduct(std::shared_ptr<Product> product);
    std::shared_ptr<Product> newProduct(std::optional<QString> barcode) const;
    QCoro::Task<void> handleSubmitAdjustment();
    // Asks whether to send again a cart whose last submission may already be booked.
    QCoro::Task<bool> confirmResend();

    StockStore& m_store;
    ProductStore& m_products;
    CurrentContext& m_context;
    SupplierStore& m_suppliers;
    CategoryStore& m_categories;
    QToolButton* m_pickProducts;
    QToolButton* m_supplierButton;
    QStackedWidget* m_pages;
    QWidget* m_tilesPanel;
    QLineEdit* m_search;
    QToolButton* m_pickerBack;
    QToolButton* m_createProduct;
    QWidget* m_chips;
    ProductGridModel* m_tileModel;
    // Wide tiles beside the cart; the narrow ones fill the picker.
    ProductGrid* m_wideTiles;
    ProductGrid* m_narrowTiles;
    // The ingredient behind each tile in ingredient mode.
    std::vector<std::shared_ptr<Ingredient>> m_ingredientTiles;
    QWidget* m_cartPanel;
    RecordTableModel<Stock>* m_cartModel;
    RecordTableView* m_cart;
    QLabel* m_cartEmpty;
    QLabel* m_totalLabel;
    QLabel* m_total;
    QPushButton* m_clear;
    QPushButton* m_submit;
    QPushButton* m_done;
    std::optional<qint64> m_categoryId;
    // The supplier picker's last search: its results are what the picker shows when reopened.
    QString m_supplierQuery;
    bool m_busy = false;
};
