#include "utils/widgets/routes.h"

#include <stdexcept>

#include "presentation/account/change_password_screen.h"
#include "presentation/account/profile_update_screen.h"
#include "presentation/home/home_screen.h"
#include "presentation/login/login_screen.h"
#include "presentation/login/register_screen.h"
#include "presentation/setting/setting_screen.h"
#include "presentation/store/store_list_screen.h"
#include "presentation/user/user_check_in_screen.h"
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
        {QStringLiteral("/pos"), nullptr},
        {QStringLiteral("/kitchen_display"), nullptr},
        {QStringLiteral("/coffee_order_display"), nullptr},
        {QStringLiteral("/order_list"), nullptr},
        {QStringLiteral("/order_detail"), nullptr},
        {QStringLiteral("/product_list"), nullptr},
        {QStringLiteral("/product_cu"), nullptr},
        {QStringLiteral("/product_ingredient"), nullptr},
        {QStringLiteral("/product_detail"), nullptr},
        {QStringLiteral("/stock_adjustment"), nullptr},
        {QStringLiteral("/stock_list"), nullptr},
        {QStringLiteral("/user_list"), nullptr},
        {QStringLiteral("/add_or_change_role"), nullptr},
        {QStringLiteral("/user_cu"), nullptr},
        {QStringLiteral("/update_profile"), makeScreen<ProfileUpdateScreen>},
        {QStringLiteral("/change_password"), makeScreen<ChangePasswordScreen>},
        {QStringLiteral("/store_list"), makeScreen<StoreListScreen>},
        {QStringLiteral("/store_cu"), nullptr},
        {QStringLiteral("/customer_list"), nullptr},
        {QStringLiteral("/customer_cu"), nullptr},
        {QStringLiteral("/ingredient_list"), nullptr},
        {QStringLiteral("/ingredient_cu"), nullptr},
        {QStringLiteral("/supplier_list"), nullptr},
        {QStringLiteral("/supplier_cu"), nullptr},
        {QStringLiteral("/category_list"), nullptr},
        {QStringLiteral("/category_cu"), nullptr},
        {QStringLiteral("/table_list"), nullptr},
        {QStringLiteral("/table_cu"), nullptr},
        {QStringLiteral("/setting"), makeScreen<SettingScreen>},
        {QStringLiteral("/printer"), nullptr},
        {QStringLiteral("/printer_list"), nullptr},
        {QStringLiteral("/printer_cu"), nullptr},
        {QStringLiteral("/currency_list"), nullptr},
        {QStringLiteral("/currency_cu"), nullptr},
        {QStringLiteral("/report"), nullptr},
        {QStringLiteral("/reportSale"), nullptr},
        {QStringLiteral("/report-by-customer"), nullptr},
        {QStringLiteral("/report-by-customers-unpaid"), nullptr},
        {QStringLiteral("/report-by-users"), nullptr},
        {QStringLiteral("/report-by-dates"), nullptr},
        {QStringLiteral("/report-stock-products"), nullptr},
        {QStringLiteral("/report-stock-ingredients"), nullptr},
    };
    return table;
}

QWidget* Routes::build(const QString& name)
{
    const auto it = routes().constFind(name);
    if (it == routes().cend())
        throw std::logic_error("no route named " + name.toStdString());
    if (!*it)
        return new PendingScreen(name);
    return (*it)();
}
