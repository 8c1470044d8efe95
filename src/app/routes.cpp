/*
 * Maps route names to functions that build their screens, and builds screens by name.
 * Routes::build looks in the standIns table first, which setStandIns replaces as a whole, then in
 * the fixed table from routes(). A name in neither throws std::logic_error, and a found but empty
 * builder yields a PendingScreen for that name. Each call builds a new screen; nothing but the
 * tables is kept.
 */
#include "core/widgets/routes.h"

#include <stdexcept>

#include "core/widgets/pending_screen.h"
#include "presentation/account/change_password_screen.h"
#include "presentation/account/profile_update_screen.h"
#include "presentation/category/category_cu_screen.h"
#include "presentation/category/category_list_screen.h"
#include "presentation/currency/currency_screens.h"
#include "presentation/customer/customer_cu_screen.h"
#include "presentation/customer/customer_list_screen.h"
#include "presentation/home/home_screen.h"
#include "presentation/ingredient/ingredient_cu_screen.h"
#include "presentation/ingredient/ingredient_list_screen.h"
#include "presentation/kitchen/coffee_order_display_screen.h"
#include "presentation/kitchen/kitchen_display_screen.h"
#include "presentation/login/login_screen.h"
#include "presentation/login/register_screen.h"
#include "presentation/order/order_detail_screen.h"
#include "presentation/order/order_list_screen.h"
#include "presentation/order/pos_screen.h"
#include "presentation/printer/printer_cu_screen.h"
#include "presentation/printer/printer_list_screen.h"
#include "presentation/printer/printer_screen.h"
#include "presentation/product/product_cu_screen.h"
#include "presentation/product/product_detail_screen.h"
#include "presentation/product/product_ingredient_screen.h"
#include "presentation/product/product_list_screen.h"
#include "presentation/report/report_list_screens.h"
#include "presentation/report/report_sale_screen.h"
#include "presentation/report/report_screen.h"
#include "presentation/setting/setting_screen.h"
#include "presentation/stock/stock_adjustment_screen.h"
#include "presentation/stock/stock_list_screen.h"
#include "presentation/store/store_cu_screen.h"
#include "presentation/store/store_list_screen.h"
#include "presentation/supplier/supplier_screens.h"
#include "presentation/table/table_screens.h"
#include "presentation/user/add_or_change_role_screen.h"
#include "presentation/user/user_check_in_screen.h"
#include "presentation/user/user_cu_screen.h"
#include "presentation/user/user_list_screen.h"

namespace {

// One instantiation per screen type gives a plain no-argument function that fits Routes::Builder,
// so the table needs no lambdas; each call makes a new screen with its default constructor.
template <class Screen> QWidget* makeScreen()
{
    return new Screen;
}

} // namespace

// A function-local static, built on the first call and shared after that; C++11 initialises it
// once even if several threads reach it together. Callers such as MyApp check contains() here
// before calling build(), which would turn a name missing from both tables into an exception.
const QHash<QString, Routes::Builder>& Routes::routes()
{
    // Building the table stores only the builders, so no screen exists until build() calls one.
    // Routes::product gives a HomeScreen made without arguments, unlike the home root that MyApp
    // builds itself.
    static const QHash<QString, Builder> table {
        {Routes::login, makeScreen<LoginScreen>},
        {Routes::registration, makeScreen<RegisterScreen>},
        {Routes::checkIn, makeScreen<UserCheckInScreen>},
        {Routes::product, makeScreen<HomeScreen>},
        {Routes::pos, makeScreen<PosScreen>},
        {Routes::kitchenDisplay, makeScreen<KitchenDisplayScreen>},
        {Routes::coffeeOrderDisplay, makeScreen<CoffeeOrderDisplayScreen>},
        {Routes::orderList, makeScreen<OrderListScreen>},
        {Routes::orderDetail, makeScreen<OrderDetailScreen>},
        {Routes::productList, makeScreen<ProductListScreen>},
        {Routes::productCu, makeScreen<ProductCUScreen>},
        {Routes::productIngredient, makeScreen<ProductIngredientScreen>},
        {Routes::productDetail, makeScreen<ProductDetailScreen>},
        {Routes::stockAdjustment, makeScreen<StockAdjustmentScreen>},
        {Routes::stockList, makeScreen<StockListScreen>},
        {Routes::userList, makeScreen<UserListScreen>},
        {Routes::addOrChangeRole, makeScreen<AddOrChangeRoleScreen>},
        {Routes::userCu, makeScreen<UserCUScreen>},
        {Routes::updateProfile, makeScreen<ProfileUpdateScreen>},
        {Routes::changePassword, makeScreen<ChangePasswordScreen>},
        {Routes::storeList, makeScreen<StoreListScreen>},
        {Routes::storeCu, makeScreen<StoreCUScreen>},
        {Routes::customerList, makeScreen<CustomerListScreen>},
        {Routes::customerCu, makeScreen<CustomerCUScreen>},
        {Routes::ingredientList, makeScreen<IngredientListScreen>},
        {Routes::ingredientCu, makeScreen<IngredientCUScreen>},
        {Routes::supplierList, makeScreen<SupplierListScreen>},
        {Routes::supplierCu, makeScreen<SupplierCUScreen>},
        {Routes::categoryList, makeScreen<CategoryListScreen>},
        {Routes::categoryCu, makeScreen<CategoryCUScreen>},
        {Routes::tableList, makeScreen<TableListScreen>},
        {Routes::tableCu, makeScreen<TableCUScreen>},
        {Routes::setting, makeScreen<SettingScreen>},
        {Routes::printer, makeScreen<PrinterScreen>},
        {Routes::printerList, makeScreen<PrinterListScreen>},
        {Routes::printerCu, makeScreen<PrinterCUScreen>},
        {Routes::currencyList, makeScreen<CurrencyListScreen>},
        {Routes::currencyCu, makeScreen<CurrencyCUScreen>},
        {Routes::report, makeScreen<ReportScreen>},
        {Routes::reportSale, makeScreen<ReportSaleScreen>},
        {Routes::reportByCustomer, makeScreen<ReportByCustomersScreen>},
        {Routes::reportByCustomersUnpaid, makeScreen<ReportByCustomersUnpaidScreen>},
        {Routes::reportByUsers, makeScreen<ReportByUsersScreen>},
        {Routes::reportByDates, makeScreen<ReportByDatesScreen>},
        {Routes::reportStockProducts, makeScreen<ReportStockProductsScreen>},
        {Routes::reportStockIngredients, makeScreen<ReportStockIngredientsScreen>},
    };
    return table;
}

namespace {

// The standIns table lives in its own function-local static and stays empty until setStandIns
// fills it, so by default build() uses the route table alone.
QHash<QString, Routes::Builder>& standIns()
{
    static QHash<QString, Routes::Builder> builders;
    return builders;
}

} // namespace

// Replaces the whole table rather than merging: a later call drops every earlier entry, and an
// empty hash returns build() to the route table alone.
void Routes::setStandIns(QHash<QString, Builder> builders)
{
    standIns() = std::move(builders);
}

QWidget* Routes::build(const QString& name)
{
    // Checked before the route table, so an entry here wins over a route of the same name and may
    // also name a route the table lacks; for example, with login set here, build(Routes::login)
    // calls that builder and never makes a LoginScreen.
    if (const auto standIn = standIns().constFind(name); standIn != standIns().cend())
        return (*standIn)();
    const auto it = routes().constFind(name);
    // A name in neither table is treated as a programming error; the exception message carries the
    // name, converted to std::string.
    if (it == routes().cend())
        throw std::logic_error("no route named " + name.toStdString());
    // A route listed with an empty builder still opens, as a PendingScreen named after it, instead
    // of calling an empty function.
    if (!*it)
        return new PendingScreen(name);
    return (*it)();
}
