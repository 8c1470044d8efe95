#pragma once

#include <memory>
#include <optional>

#include <QPointer>

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"
#include "domain/entities/category.h"
#include "domain/entities/customer.h"
#include "domain/entities/order.h"
#include "domain/entities/product.h"
#include "presentation/order/checkout_flow.h"
#include "utils/widgets/notification_banner.h"

class BarcodeKeyboardListener;
class CartPanel;
class CategoryStore;
class CustomerPicker;
class CustomerStore;
class ProductGrid;
class ProductGridModel;
class ProductSelector;
class ProductStore;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class SaleStore;
class TableStore;
class CurrentContext;

// The sale screen: products as tiles (narrowed by category chips and search) or scanned, into
// the cart of the sale in progress (SaleStore). Its products, categories, customers and tables
// are the sale's lists of their own features' stores. From 1100 px the product area sits beside the
// cart panel; below it the cart fills the screen and products are chosen in a full-screen selector.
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

    // The cart-line dialog: quantity (with the number pad on wider windows), note, removal.
    QCoro::Task<void> handleClickCartItem(std::shared_ptr<OrderItem> line);
    QCoro::Task<void> showDiscountDialog();
    QCoro::Task<void> showNoteEditor();
    // The customer picker over the whole window, with inline creation.
    QCoro::Task<void> handleClickAddCustomer();
    // The card of the chosen customer, from which it can be taken out of the sale.
    QCoro::Task<void> handleClickViewCustomer(std::shared_ptr<Customer> customer);

    // Ending a sale, through the checkout flow. Save keeps the order open (pending; a restaurant
    // picks its table and guests first, another store gives it a title); bill sends it as
    // billed; pay opens the payment dialog, whose submit completes it. A press while the sale is
    // on its way sends nothing more.
    void handleSave();
    QCoro::Task<void> saveOrder();
    QCoro::Task<void> handleBill();
    QCoro::Task<void> handleOrder();
    // The orders saved and not yet paid; a tap puts one back into the cart.
    QCoro::Task<void> showSavedOrders();
    // The sale in doubt sent again as it was, or looked for on the back end; stored, its
    // receipt or invoice is shown as for a sale paid now.
    QCoro::Task<void> resendSale();
    QCoro::Task<void> checkSale();
    // Empties the payment, note and title fields and the add-to-cart dialog's state.
    void resetForm();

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
    void showInserting();
    void applyLayout();
    void loadLists();
    QCoro::Task<void> askToCreateProduct(QString barcode);
    QCoro::Task<void> createProduct(std::shared_ptr<Product> product);
    QCoro::Task<void> openProductSelector();
    void showCustomerButton();
    void showSavedOrdersButton();
    void onCustomerButton();
    QCoro::Task<void> showCreateCustomerDialog();
    // Takes the customer out of the sale in progress.
    void clearCustomer();
    // True, with the reason told, when the sale is in doubt and takes no change.
    bool refusedInDoubt();
    // Tells, once, that a record kept in doubt was read back damaged and copied aside.
    void showSetAside();
    CheckoutFlow checkout() const;
    // Tells on this screen's window while it lives.
    CheckoutFlow::Tell teller();
    // The questions asked before a save; each applies its answer to the sale.
    QCoro::Task<bool> askTitle();
    QCoro::Task<bool> askTable();
    // Shows the receipt or the invoice when the outcome asks for it.
    QCoro::Task<void> showOutcome(CheckoutFlow::Outcome outcome);
    // After a sale in doubt was sent again or checked: the form reset and the outcome shown.
    QCoro::Task<void> endSettled(QCoro::Task<CheckoutFlow::Outcome> settling);
    QCoro::Task<void> showReceiptDialog(std::shared_ptr<Order> order);
    QCoro::Task<void> openSavedOrders();
    QString receiptLanguage() const;
    // A banner on this screen's window.
    void tell(const QString& message, ToastTypes type = ToastTypes::error);
    std::shared_ptr<Product> newProduct(std::optional<QString> barcode) const;

    SaleStore& m_sale;
    ProductStore& m_productStore;
    CategoryStore& m_categories;
    CustomerStore& m_customers;
    TableStore& m_tables;
    CurrentContext& m_context;

    std::shared_ptr<Category> m_selectedCategory;
    bool m_wide = true;
    bool m_loadedOnce = false;
    bool m_overlayShown = false;

    QWidget* m_productArea;
    QWidget* m_cartSlot;
    QLineEdit* m_search;
    QPushButton* m_createProduct;
    QHBoxLayout* m_chipRow;
    QWidget* m_chipHost;
    QScrollArea* m_chipScroll;
    ProductGridModel* m_model;
    ProductGrid* m_grid;
    CartPanel* m_cart;
    QLabel* m_connection;
    QToolButton* m_savedOrdersButton;
    QToolButton* m_noteButton;
    QToolButton* m_customerButton;
    QToolButton* m_searchButton;
    QTimer* m_reload;
    BarcodeKeyboardListener* m_scanner;

    // The full-screen selector of the narrow layout, while it is open.
    QPointer<ProductSelector> m_selector;
    QString m_selectorText;

    // What the sale's editors keep between openings (and across sales).
    QString m_discountType = QStringLiteral("percentage");
    QString m_discountValue;
    QString m_orderNote;
    QString m_customerSearch;
    QString m_title;
    QPointer<CustomerPicker> m_picker;
};
