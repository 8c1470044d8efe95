#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"
#include "domain/entities/category.h"
#include "domain/entities/product.h"

class BarcodeKeyboardListener;
class OrderStore;
class ProductGrid;
class ProductGridModel;
class ProductStore;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class StoreStore;
class UserStore;

// The sale screen: products as tiles (narrowed by category chips and search) or scanned, into
// the cart of the sale in progress. From 1100 px the product area sits beside the cart panel;
// below it the cart fills the screen and products are chosen in a full-screen selector.
class PosScreen : public Screen {
    Q_OBJECT
public:
    explicit PosScreen(QWidget* parent = nullptr);
    ~PosScreen() override;

    // Adds the product at once when it has no sale variant; otherwise asks for the variant,
    // quantity and note (a scanned code preselects the variant carrying it).
    QCoro::Task<void> handleAddToCart(
        std::shared_ptr<Product> product, std::optional<QString> barcode = std::nullopt);
    // One complete code read by the scanner.
    QCoro::Task<void> handleScan(QString code);

    bool showsWideLayout() const { return m_wide; }

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildProductArea();
    QWidget* buildCartSlot();
    void fillChips(QHBoxLayout* row, QWidget* parent);
    void rebuildChips();
    void markSelectedChip(QWidget* host);
    void chooseCategory(std::shared_ptr<Category> category);
    void showProducts();
    void showCart();
    void showConnection();
    void applyLayout();
    void loadLists();
    QCoro::Task<void> askToCreateProduct(QString barcode);
    QCoro::Task<void> createProduct(std::shared_ptr<Product> product);
    QCoro::Task<void> openProductSelector();
    std::shared_ptr<Product> newProduct(std::optional<QString> barcode) const;

    OrderStore& m_orderStore;
    ProductStore& m_productStore;
    StoreStore& m_storeStore;
    UserStore& m_userStore;

    std::shared_ptr<Category> m_selectedCategory;
    bool m_wide = true;
    bool m_loadedOnce = false;

    QWidget* m_productArea;
    QWidget* m_cartSlot;
    QLineEdit* m_search;
    QPushButton* m_createProduct;
    QHBoxLayout* m_chipRow;
    QWidget* m_chipHost;
    QScrollArea* m_chipScroll;
    ProductGridModel* m_model;
    ProductGrid* m_grid;
    QLabel* m_cartTitle;
    QListWidget* m_cartLines;
    QLabel* m_cartEmpty;
    QLabel* m_connection;
    QToolButton* m_searchButton;
    QTimer* m_reload;
    BarcodeKeyboardListener* m_scanner;

    // The full-screen selector of the narrow layout, while it is open.
    QDialog* m_selector = nullptr;
    QLineEdit* m_selectorSearch = nullptr;
    QHBoxLayout* m_selectorChips = nullptr;
    QWidget* m_selectorChipHost = nullptr;
    QString m_selectorText;
};
