/*
 * Checks how the request parameter types become URL queries and JSON bodies. Each query case
 * builds a params object and calls toQuery; reports also pass a ReportQuery::Keys set.
 * encodeQuery's bytes are then compared with an expected string, so the test fixes both which keys
 * are sent and their order. Unset keys still appear, bare with no "=", while order defaults such
 * as page=1 and items_per_page=20 carry values. Body cases dump toJson, toJsonFormData or
 * toPostData and compare the text, pinning member order and where null is written.
 */
#include <gtest/gtest.h>

#include "domain/entities/currency.h"
#include "domain/entities/stock.h"
#include "domain/entities/store_role.h"
#include "domain/entities/user.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"
#include "domain/params/report_params.h"

namespace {

// One second before midnight: the expected queries hold only 2024-03-05, so only the date part is
// sent and the day does not shift.
const QDateTime march5(QDate(2024, 3, 5), QTime(23, 59, 59));

TEST(QueryParams, EveryKeySentInOrder)
{
    // Only search is set here, yet page and per_page still follow as bare keys:
    // "search=tea&page&per_page".
    GetSuppliersParams suppliers;
    suppliers.search = QStringLiteral("tea");

    // Every ordering and paging field of an orders query is set, to check each lands in its fixed
    // slot in the query.
    GetOrdersParams kitchen;
    kitchen.orderBy = QStringLiteral("created_at");
    kitchen.orderDir = QStringLiteral("desc");
    kitchen.itemsPerPage = 1000;
    kitchen.screen = QStringLiteral("kitchen");
    // An optional flag set to false is still sent with a value, "unpaid=false", not left bare like
    // an unset one.
    kitchen.unpaid = false;

    GetOrdersParams drillDown;
    // The expected "a%26b+c%2Bd" shows that & and + are percent-encoded while the space becomes +,
    // so the text cannot split into extra keys.
    drillDown.search = QStringLiteral("a&b c+d");
    drillDown.startDate = march5;
    // The drill-down still carries the order defaults page=1 and items_per_page=20 next to the
    // fields set here.
    drillDown.customerId = 4;
    drillDown.unpaid = true;

    // The expected query lists low_quantity, category_id and status in the type's own order, not
    // the order these lines set them.
    GetProductsParams products;
    products.status = 1;
    products.categoryId = 2;
    products.lowQuantity = true;

    GetStocksParams stocks;
    stocks.productType = QStringLiteral("1");

    GetTablesParams tables;
    // The expected query puts save before for_sale whatever order they are set in, and tables send
    // no search or paging keys.
    tables.forSale = true;
    tables.save = false;

    GetCustomersParams customers;
    // perPage goes out under the key per_page.
    customers.perPage = 100;
    customers.page = 3;

    GetIngredientsParams ingredients;
    ingredients.page = 2;

    // With Keys::sale the query ends in customer_id and user_id and has no page keys.
    ReportQuery sale;
    sale.startDate = march5;
    sale.userId = 7;

    // With Keys::pageAndUnpaid, page, per_page and unpaid follow the dates.
    ReportQuery byCustomers;
    byCustomers.page = 1;
    byCustomers.unpaid = true;
    byCustomers.endDate = march5;

    ReportQuery byDates;
    byDates.search = QStringLiteral("x");

    // name labels a failing case through SCOPED_TRACE, items is what toQuery gave, and query is
    // the exact expected encoding.
    struct Case {
        const char* name;
        QList<QueryItem> items;
        const char* query;
    };
    const std::vector<Case> cases = {
        {"suppliers", suppliers.toQuery(), "search=tea&page&per_page"},
        {"fresh orders", GetOrdersParams().toQuery(),
            "search&customer_id&user_id&page=1&start_date&end_date&unpaid&status&order_by"
            "&order_dir&items_per_page=20&screen"},
        {"kitchen orders", kitchen.toQuery(),
            "search&customer_id&user_id&page=1&start_date&end_date&unpaid=false&status"
            "&order_by=created_at&order_dir=desc&items_per_page=1000&screen=kitchen"},
        {"report drill-down", drillDown.toQuery(),
            "search=a%26b+c%2Bd&customer_id=4&user_id&page=1&start_date=2024-03-05&end_date"
            "&unpaid=true&status&order_by&order_dir&items_per_page=20&screen"},
        {"products", products.toQuery(),
            "search&page&per_page&low_quantity=true&category_id=2&product_type&status=1"},
        {"customers", customers.toQuery(), "search&page=3&per_page=100"},
        {"ingredients", ingredients.toQuery(), "search&page=2&per_page"},
        {"stocks", stocks.toQuery(), "search&page&per_page&product_id&product_type=1"},
        {"tables", tables.toQuery(), "save=false&for_sale=true"},
        {"users", GetUsersParams().toQuery(), "search&ignore_store_users=true"},
        {"sale report", sale.toQuery(ReportQuery::Keys::sale),
            "search&start_date=2024-03-05&end_date&customer_id&user_id=7"},
        {"customers report", byCustomers.toQuery(ReportQuery::Keys::pageAndUnpaid),
            "search&start_date&end_date=2024-03-05&page=1&per_page&unpaid=true"},
        {"dates report", byDates.toQuery(ReportQuery::Keys::page),
            "search=x&start_date&end_date&page&per_page"},
        {"stock ingredients report", ReportQuery().toQuery(ReportQuery::Keys::page),
            "search&start_date&end_date&page&per_page"},
    };
    for (const auto& c : cases) {
        // All cases share one EXPECT_EQ, so the trace is the only way a failure names its case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeQuery(c.items), QByteArray(c.query));
    }
}

// One query serves every report; each report's keys decide what of it is sent.
TEST(ReportQuery, EachReportSendsOnlyItsOwnKeys)
{
    // Every field any report could send is set, so each key set's output shows which fields it
    // leaves bare or out.
    ReportQuery full;
    full.search = QStringLiteral("tea");
    full.startDate = QDateTime(QDate(2024, 3, 5), QTime(23, 59));
    full.endDate = QDateTime(QDate(2024, 3, 6), QTime(0, 1));
    full.page = 2;
    full.userId = 7;
    full.customerId = 9;
    // false rather than unset, so the pageAndUnpaid case can show the flag is sent with a value.
    full.unpaid = false;

    // Each key set is paired with the full query it must produce from the same ReportQuery.
    const struct {
        ReportQuery::Keys keys;
        const char* query;
    } cases[] = {
        // The sale report has no search nor pages; the text typed elsewhere is not sent.
        {ReportQuery::Keys::sale,
            "search&start_date=2024-03-05&end_date=2024-03-06&customer_id=9&user_id=7"},
        // The paged reports send no employee nor customer, and never their own page size.
        {ReportQuery::Keys::page,
            "search=tea&start_date=2024-03-05&end_date=2024-03-06&page=2&per_page"},
        {ReportQuery::Keys::pageAndUnpaid,
            "search=tea&start_date=2024-03-05&end_date=2024-03-06&page=2&per_page&unpaid=false"},
    };
    for (const auto& c : cases) {
        // The expected query itself labels a failure, since these cases have no names.
        SCOPED_TRACE(c.query);
        EXPECT_EQ(encodeQuery(full.toQuery(c.keys)), QByteArray(c.query));
    }
}

TEST(BodyParams, KeysAndNulls)
{
    LoginParams login;
    // A value with no at sign is still sent unchanged under "email"; the body does not check its
    // form.
    login.email = QStringLiteral("012345");
    login.password = QStringLiteral("secret");

    // Unset fields of the registration body are written as null, not left out, in the fixed order
    // ending with confirm_password.
    RegisterFormData registration;
    registration.name = QStringLiteral("Ann");
    registration.confirmPassword = QStringLiteral("pw");

    ChangePasswordFormData password;
    // Only new_password is set; the other two password fields must come out as null.
    password.newPassword = QStringLiteral("n");

    AddOrChangeRoleFormData invitation;
    // A role pointer supplies store_role_id; with no user set, user_id is written as null.
    invitation.role = std::make_shared<StoreRole>();
    invitation.role->id = 3;
    invitation.emailOrPhone = QStringLiteral("a@b.c");

    AddOrChangeRoleFormData change;
    // A user pointer supplies user_id; with no role set, store_role_id and email_or_phone are
    // null.
    change.user = std::make_shared<User>();
    change.user->id = 9;

    CookingUpdateFormData cooking;
    cooking.orderId = 41;
    cooking.status = OrderStatus::cooking;
    // Item 21 is set twice. The expected body holds it once, with completed 2.0 and delivered 1.0
    // from the later call, so a repeated id replaces its entry rather than adding one.
    cooking.setItem(21, 1.0, std::nullopt);
    // Item ids become text keys of the "items" object, each holding its completed and delivered
    // quantities.
    cooking.setItem(22, 2.0, 2.0);
    cooking.setItem(21, 2.0, 1.0);

    // With items never set, the body is just {"supplier_id":2}: the items key is left out, not
    // written as null.
    StockAdjustmentParams noItems;
    noItems.supplierId = 2;

    StockAdjustmentParams withItems;
    auto line = std::make_shared<Stock>();
    line->productId = 12;
    line->quantity = 3.0;
    // The items optional is filled with a one-element list; that Stock is written in full, with
    // null for every member not set on it.
    withItems.items.emplace({line});

    struct Case {
        const char* name;
        Json body;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"login", login.toJson(),
            R"({"email":"012345","password":"secret","provider":null,"token":null})"},
        {"register", registration.toJson(),
            R"({"name":"Ann","email":null,"phone":null,"password":null,"confirm_password":"pw"})"},
        {"password", password.toJson(),
            R"({"current_password":null,"new_password":"n","confirm_new_password":null})"},
        {"invitation", invitation.toJsonFormData(),
            R"({"user_id":null,"store_role_id":3,"email_or_phone":"a@b.c"})"},
        {"role change", change.toJsonFormData(),
            R"({"user_id":9,"store_role_id":null,"email_or_phone":null})"},
        {"cooking update", cooking.toJson(),
            R"({"order_id":41,"status":"K","items":{"21":{"completed_quantity":2.0,)"
            R"("delivered_quantity":1.0},"22":{"completed_quantity":2.0,)"
            R"("delivered_quantity":2.0}}})"},
        {"adjustment without items", noItems.toJson(), R"({"supplier_id":2})"},
        {"adjustment", withItems.toJson(),
            R"({"supplier_id":null,"items":[{"id":null,"product_id":12,"variant_id":null,)"
            R"("ingredient_id":null,"operation":null,"quantity":3.0,"cost":null,)"
            R"("total_cost":null,"note":null,"created_at":null,"product":null,"variant":null,)"
            R"("user":null,"supplier":null,"ingredient":null}]})"},
    };
    // Bodies are compared as dumped text, so member order and the 2.0 real form are checked too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::dump(c.body), QByteArray(c.text));
    }
    // toJson differs from toJsonFormData: it writes the nested "user" and "role" records instead
    // of ids, and the absent role is null.
    const Json records = change.toJson();
    EXPECT_EQ(records["user"]["id"], 9);
    EXPECT_TRUE(records["role"].is_null());
}

// toPostData refuses settings with no primary currency and sends currencies only by id.
TEST(BodyParams, StoreSettingsNeedAPrimaryCurrency)
{
    UpdateStoreSettingFormData settings;
    // Nothing else is set yet; the missing primary currency alone makes the call throw
    // std::invalid_argument.
    EXPECT_THROW(settings.toPostData(), std::invalid_argument);
    settings.primaryCurrency = std::make_shared<Currency>();
    settings.primaryCurrency->id = 1;
    settings.autoPrintReceipt = true;
    settings.taxRate = 10.0;
    // Only fields with values or required ids appear with values; the secondary currency id, still
    // unset, is null.
    EXPECT_EQ(json::dump(settings.toPostData()),
        QByteArray(R"({"primary_currency_id":1,"secondary_currency_id":null,)"
                   R"("send_daily_report_at":null,"auto_print_receipt":true,)"
                   // A switch without a value is left out.
                   R"("tax_type":null,"tax_name":null,"tax_rate":10.0,)"
                   R"("tax_description":null,"bank_name":null,"bank_account_name":null,)"
                   R"("bank_account_number":null})"));
    settings.secondaryCurrency = std::make_shared<Currency>();
    // Once a secondary currency is set, its id replaces the null in the posted body.
    settings.secondaryCurrency->id = 2;
    EXPECT_EQ(settings.toPostData()["secondary_currency_id"], 2);
}

} // namespace
