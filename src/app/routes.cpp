#include "utils/widgets/routes.h"

#include <stdexcept>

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
#include "presentation/login/login_screen.h"
#include "presentation/login/register_screen.h"
#include "presentation/order/coffee_order_display_screen.h"
#include "presentation/order/kitchen_display_screen.h"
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
#include "utils/widgets/pending_screen.h"

namespace {

template <class Screen> QWidget* makeScreen()
{
    return new Screen;
}

} // namespace

const QHash<QString, Routes::Builder>& Routes::routes()
{
    static const QHash<QString, Builder> table {
        {QStringLiteral("/login"), makeScreen<LoginScreen>},
        {QStringLiteral("/register"), makeScreen<RegisterScreen>},
        {QStringLiteral("/check_in"), makeScreen<UserCheckInScreen>},
        {QStringLiteral("/product"), makeScreen<HomeScreen>},
        {QStringLiteral("/pos"), makeScreen<PosScreen>},
        {QStringLiteral("/kitchen_display"), makeScreen<KitchenDisplayScreen>},
        {QStringLiteral("/coffee_order_display"), makeScreen<CoffeeOrderDisplayScreen>},
        {QStringLiteral("/order_list"), makeScreen<OrderListScreen>},
        {QStringLiteral("/order_detail"), makeScreen<OrderDetailScreen>},
        {QStringLiteral("/product_list"), makeScreen<ProductListScreen>},
        {QStringLiteral("/product_cu"), makeScreen<ProductCUScreen>},
        {QStringLiteral("/product_ingredient"), makeScreen<ProductIngredientScreen>},
        {QStringLiteral("/product_detail"), makeScreen<ProductDetailScreen>},
        {QStringLiteral("/stock_adjustment"), makeScreen<StockAdjustmentScreen>},
        {QStringLiteral("/stock_list"), makeScreen<StockListScreen>},
        {QStringLiteral("/user_list"), makeScreen<UserListScreen>},
        {QStringLiteral("/add_or_change_role"), makeScreen<AddOrChangeRoleScreen>},
        {QStringLiteral("/user_cu"), makeScreen<UserCUScreen>},
        {QStringLiteral("/update_profile"), makeScreen<ProfileUpdateScreen>},
        {QStringLiteral("/change_password"), makeScreen<ChangePasswordScreen>},
        {QStringLiteral("/store_list"), makeScreen<StoreListScreen>},
        {QStringLiteral("/store_cu"), makeScreen<StoreCUScreen>},
        {QStringLiteral("/customer_list"), makeScreen<CustomerListScreen>},
        {QStringLiteral("/customer_cu"), makeScreen<CustomerCUScreen>},
        {QStringLiteral("/ingredient_list"), makeScreen<IngredientListScreen>},
        {QStringLiteral("/ingredient_cu"), makeScreen<IngredientCUScreen>},
        {QStringLiteral("/supplier_list"), makeScreen<SupplierListScreen>},
        {QStringLiteral("/supplier_cu"), makeScreen<SupplierCUScreen>},
        {QStringLiteral("/category_list"), makeScreen<CategoryListScreen>},
        {QStringLiteral("/category_cu"), makeScreen<CategoryCUScreen>},
        {QStringLiteral("/table_list"), makeScreen<TableListScreen>},
        {QStringLiteral("/table_cu"), makeScreen<TableCUScreen>},
        {QStringLiteral("/setting"), makeScreen<SettingScreen>},
        {QStringLiteral("/printer"), makeScreen<PrinterScreen>},
        {QStringLiteral("/printer_list"), makeScreen<PrinterListScreen>},
        {QStringLiteral("/printer_cu"), makeScreen<PrinterCUScreen>},
        {QStringLiteral("/currency_list"), makeScreen<CurrencyListScreen>},
        {QStringLiteral("/currency_cu"), makeScreen<CurrencyCUScreen>},
        {QStringLiteral("/report"), makeScreen<ReportScreen>},
        {QStringLiteral("/reportSale"), makeScreen<ReportSaleScreen>},
        {QStringLiteral("/report-by-customer"), makeScreen<ReportByCustomersScreen>},
        {QStringLiteral("/report-by-customers-unpaid"), makeScreen<ReportByCustomersUnpaidScreen>},
        {QStringLiteral("/report-by-users"), makeScreen<ReportByUsersScreen>},
        {QStringLiteral("/report-by-dates"), makeScreen<ReportByDatesScreen>},
        {QStringLiteral("/report-stock-products"), makeScreen<ReportStockProductsScreen>},
        {QStringLiteral("/report-stock-ingredients"), makeScreen<ReportStockIngredientsScreen>},
    };
    return table;
}

namespace {

QHash<QString, Routes::Builder>& standIns()
{
    static QHash<QString, Routes::Builder> builders;
    return builders;
}

} // namespace

void Routes::setStandIns(QHash<QString, Builder> builders)
{
    standIns() = std::move(builders);
}

QWidget* Routes::build(const QString& name)
{
    if (const auto standIn = standIns().constFind(name); standIn != standIns().cend())
        return (*standIn)();
    const auto it = routes().constFind(name);
    if (it == routes().cend())
        throw std::logic_error("no route named " + name.toStdString());
    if (!*it)
        return new PendingScreen(name);
    return (*it)();
}
