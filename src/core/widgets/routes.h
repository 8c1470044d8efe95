#pragma once

#include <functional>

#include <QHash>
#include <QString>

class QWidget;

// The one table of named screens. Each screen is built without arguments; records travel
// between screens through the state stores. A screen registers itself with one line in
// routes.cpp: {QStringLiteral("/name"), makeScreen<NameScreen>}.
class Routes {
public:
    using Builder = std::function<QWidget*()>;

    static inline const QString login = QStringLiteral("/login");
    static inline const QString registration = QStringLiteral("/register");
    static inline const QString updateProfile = QStringLiteral("/update_profile");
    static inline const QString changePassword = QStringLiteral("/change_password");
    static inline const QString setting = QStringLiteral("/setting");
    static inline const QString checkIn = QStringLiteral("/check_in");
    static inline const QString storeList = QStringLiteral("/store_list");
    static inline const QString storeCu = QStringLiteral("/store_cu");
    static inline const QString userList = QStringLiteral("/user_list");
    static inline const QString addOrChangeRole = QStringLiteral("/add_or_change_role");
    static inline const QString userCu = QStringLiteral("/user_cu");
    static inline const QString product = QStringLiteral("/product");
    static inline const QString productCu = QStringLiteral("/product_cu");
    static inline const QString productList = QStringLiteral("/product_list");
    static inline const QString productDetail = QStringLiteral("/product_detail");
    static inline const QString productIngredient = QStringLiteral("/product_ingredient");
    static inline const QString stockList = QStringLiteral("/stock_list");
    static inline const QString stockAdjustment = QStringLiteral("/stock_adjustment");
    static inline const QString pos = QStringLiteral("/pos");
    static inline const QString ingredientList = QStringLiteral("/ingredient_list");
    static inline const QString ingredientCu = QStringLiteral("/ingredient_cu");
    static inline const QString printer = QStringLiteral("/printer");
    static inline const QString printerList = QStringLiteral("/printer_list");
    static inline const QString printerCu = QStringLiteral("/printer_cu");
    static inline const QString customerList = QStringLiteral("/customer_list");
    static inline const QString customerCu = QStringLiteral("/customer_cu");
    static inline const QString supplierList = QStringLiteral("/supplier_list");
    static inline const QString supplierCu = QStringLiteral("/supplier_cu");
    static inline const QString kitchenDisplay = QStringLiteral("/kitchen_display");
    static inline const QString coffeeOrderDisplay = QStringLiteral("/coffee_order_display");
    static inline const QString orderList = QStringLiteral("/order_list");
    static inline const QString report = QStringLiteral("/report");
    static inline const QString reportSale = QStringLiteral("/reportSale");
    static inline const QString reportByCustomer = QStringLiteral("/report-by-customer");
    static inline const QString reportByCustomersUnpaid
        = QStringLiteral("/report-by-customers-unpaid");
    static inline const QString reportByUsers = QStringLiteral("/report-by-users");
    static inline const QString reportByDates = QStringLiteral("/report-by-dates");
    static inline const QString reportStockProducts = QStringLiteral("/report-stock-products");
    static inline const QString reportStockIngredients
        = QStringLiteral("/report-stock-ingredients");
    static inline const QString orderDetail = QStringLiteral("/order_detail");
    static inline const QString categoryList = QStringLiteral("/category_list");
    static inline const QString categoryCu = QStringLiteral("/category_cu");
    static inline const QString tableList = QStringLiteral("/table_list");
    static inline const QString tableCu = QStringLiteral("/table_cu");
    static inline const QString currencyList = QStringLiteral("/currency_list");
    static inline const QString currencyCu = QStringLiteral("/currency_cu");

    // Every route name; a screen that is not built yet has no builder and opens as a
    // placeholder page.
    static const QHash<QString, Builder>& routes();

    // The screen of a route. A name outside the table is a programming error and throws.
    static QWidget* build(const QString& name);

    // Builders used instead of the table's for the routes they name, until replaced by an
    // empty map: tests of navigation open plain widgets without building the object graph.
    static void setStandIns(QHash<QString, Builder> standIns);
};
