/*
 * Checks that domain records write and read their JSON consistently, in four groups. Fixtures
 * built from the macro texts are read with fromJson and written with toJson, and the text must not
 * change. The written-text tests compare json::writtenObject's direct text with dumping toJson,
 * covering escapes, extreme reals, and non-finite numbers reported through unwritableType. The
 * read-in-place and copied-text tests parse a "data" list in two ways, building a Json value with
 * parseWithout or collecting ListElements with parseWithoutListed. Both paths must give identical
 * records, written texts or failure messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/json/record_members.h"
#include "domain/entities/category.h"
#include "domain/entities/currency.h"
#include "domain/entities/customer.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/order.h"
#include "domain/entities/printer_model.h"
#include "domain/entities/product.h"
#include "domain/entities/stock.h"
#include "domain/entities/store.h"
#include "domain/entities/supplier.h"
#include "domain/entities/table_model.h"
#include "domain/entities/user.h"

// Every record read from its full written form and written again gives the same text: no
// field is lost, members keep their order and numbers keep their kind (2.0 stays a real).

namespace {

using RoundTrip = std::function<Json(const Json&)>;

// Wraps fromJson followed by toJson in one std::function type, so fixtures of different record
// types can share one vector.
template <class R> RoundTrip via()
{
    return [](const Json& j) { return R::fromJson(j).toJson(); };
}

// name labels a failure, roundTrip reads and writes one record type, and text is that record's
// full written form.
struct Fixture {
    const char* name;
    RoundTrip roundTrip;
    const char* text;
};

// The macros are adjacent string literals, so nesting one inside another (ROLE in USER, USER in
// ORDER) joins them into one text at compile time. Each trailing "}" closes the object that holds
// the nested one.
#define ROLE                                                                                       \
    R"({"id":2,"name":"manager","display_name":"Manager","permissions":[)"                         \
    R"({"id":1,"name":"view_order","display_name":"View order"}]})"
#define CURRENCY                                                                                   \
    R"({"id":1,"name":"Dollar","code":"USD","symbol":"$","rate":1.0,"position":"before",)"         \
    R"("created_at":"2024-01-01"})"
// balance is 2.0, not 2, so the fixture fails if a whole real is written back as an integer.
#define USER                                                                                       \
    R"({"id":7,"balance":2.0,"name":"Ann","email":"a@b.c","password":null,"has_password":true,)"   \
    R"("phone":"012","status":1,"created_at":"2024-01-02","uuid":"u-1","telegram_user_id":99,)"    \
    R"("store_role":)" ROLE "}"
#define STORE                                                                                      \
    R"({"id":3,"name":"Corner","uuid":"s-1","description":"d","phone":"1","address":"a",)"         \
    R"("image":"i.png","image_url":"http://x/i.png","image_upload":"/tmp/i.png","status":1,)"      \
    R"("store_type":"mart","created_at":"2024-01-01","role":)" ROLE                                \
    R"(,"permissions":[{"id":1,"name":"view_order","display_name":"View"}],)"                      \
    R"("primary_currency":)" CURRENCY R"(,"secondary_currency":)" CURRENCY                         \
    R"(,"send_daily_report_at":"20:00","auto_print_receipt":true,"show_print_option":false,)"      \
    R"("payment_methods":[{"id":4,"title":"ABA"}],"tax_type":"added","tax_name":"VAT",)"           \
    R"("tax_rate":10.0,"tax_description":"t","bank_name":"b","bank_account_name":"n",)"            \
    R"("bank_account_number":"123"})"
// state is null here because the printer test shows that fromJson does not take state from a
// "state" member, so any other value would not come back.
#define PRINTER                                                                                    \
    R"({"id":1,"device_name":"TM","address":"10.0.0.2","port":"9100","vendor_id":"1208",)"         \
    R"("product_id":"514","is_ble":false,"state":null,"type_printer":"network","name":"Bar",)"     \
    R"("auto_print_receipt":true,"uuid":"p-1","paper_size":"58mm"})"

// LINKS, META and COUNTS are members without braces, spliced into the paged response objects after
// their data list.
#define LINKS R"("links":{"first":"1","last":"2","prev":null,"next":"2"})"
#define META                                                                                       \
    R"("meta":{"current_page":1,"from":1,"last_page":2,"path":"p","per_page":15,"to":15,)"         \
    R"("total":20})"
#define COUNTS R"("local_insert_count":1,"local_update_count":2,"local_count":3,"server_count":4)"
// Dates in a day/month/year form and an empty deleted_at must come back exactly as written.
#define CUSTOMER                                                                                   \
    R"({"id":5,"name":"Dara","email":"d@x.io","phone":"012","address":"PP","avatar":"a.png",)"     \
    R"("avatar_upload":"/tmp/a.png","avatar_url":"http://x/a.png","status":1,"user_id":7,)"        \
    R"("created_at":"01/05/2024 10:20:30","updated_at":"02/05/2024 10:20:30","deleted_at":"",)"    \
    R"("uuid":"c-1","store_id":3,"sync_type":"update","user":)" USER "}"
#define TABLE                                                                                      \
    R"({"id":4,"name":"T1","note":"window","person_count":4,"status":true,)"                       \
    R"("created_at":"2024-05-01","updated_at":"2024-05-02","store_id":3})"
#define CATEGORY                                                                                   \
    R"({"id":6,"name":"Drinks","description":"cold","displays_on_pos":true,)"                      \
    R"("created_at":"2024-05-01","updated_at":"2024-05-02","products_count":12,"printer_id":1,)"   \
    R"("printer":)" PRINTER "}"
#define INGREDIENT                                                                                 \
    R"({"id":3,"name":"Milk","quantity":2.5,"cost":1.0,"units_per_box":12.0,)"                     \
    R"("unit_capacity":1000.0,"created_at":"2024-05-01","updated_at":"2024-05-02","store_id":3})"
#define SUPPLIER                                                                                   \
    R"({"id":2,"name":"Farm","phone":"012","email":"f@x.io","address":"PP","note":"n",)"           \
    R"("created_at":"2024-05-01","updated_at":"2024-05-02","store_id":3})"
#define RECIPE_LINE                                                                                   \
    R"({"id":8,"ingredient_name":"Milk","product_id":9,"variant_id":11,"ingredient_id":3,)"           \
    R"("quantity":0.25,"created_at":"2024-05-01","updated_at":"2024-05-02","ingredient":)" INGREDIENT \
    "}"
#define VARIANT                                                                                    \
    R"({"id":11,"uuid":"v-1","name":"Large","barcode":"889","price":2.5,"cost":1.0,)"              \
    R"("qty_conversion":1.0,"quantity":40.0,"is_sale":true,"is_purchase":false,)"                  \
    R"("product_ingredients":[)" RECIPE_LINE "]}"
// Every member appears, with null where unset, and there are no variants or product_ingredients
// keys, so a product without lists must not gain them when written.
#define PLAIN_PRODUCT                                                                              \
    R"({"id":1,"name":"Box","description":null,"image":null,"image_upload":null,)"                 \
    R"("image_url":null,"barcode":null,"price":24.0,"cost":0.0,"quantity":0.0,)"                   \
    R"("notify_quantity":null,"status":1,"type":1,"created_at":null,"updated_at":null,)"           \
    R"("deleted_at":null,"uuid":null,"store_id":null,"user_id":null,"category_id":null,)"          \
    R"("extract_from_id":null,"items_per_box":null,"category":null,"extract_from":null,)"          \
    R"("sync_type":null})"
// Nests a category with its printer, a plain product as extract_from, a variant and a recipe line,
// so one fixture covers the deepest product tree.
#define PRODUCT                                                                                    \
    R"({"id":9,"name":"Latte","description":"hot","image":"l.png","image_upload":"/tmp/l.png",)"   \
    R"("image_url":"http://x/l.png","barcode":"888","price":2.0,"cost":0.8,"quantity":40.0,)"      \
    R"("notify_quantity":5.0,"status":1,"type":2,"created_at":"2024-05-01",)"                      \
    R"("updated_at":"2024-05-02","deleted_at":null,"uuid":"p-9","store_id":3,"user_id":7,)"        \
    R"("category_id":6,"extract_from_id":1,"items_per_box":24.0,"category":)" CATEGORY             \
    R"(,"extract_from":)" PLAIN_PRODUCT R"(,"sync_type":"create","variants":[)" VARIANT            \
    R"(],"product_ingredients":[)" RECIPE_LINE "]}"
#define ITEM                                                                                       \
    R"({"id":21,"name":"Latte, Large","barcode":"889","price":2.5,"quantity":2.0,)"                \
    R"("new_quantity":2.0,"completed_quantity":1.0,"delivered_quantity":0.0,"total":5.0,)"         \
    R"("product_id":9,"variant_id":11,"uuid":"p-9","note":"less sugar",)"                          \
    R"("printer_address":"10.0.0.2","printer_port":9100,"product":)" PRODUCT                       \
    R"(,"variant":)" VARIANT "}"
// The nested order lists every Order member with null or defaults (show_note_in_receipt false,
// tax_rate 0.0), which is the form Order::toJson gives for those.
#define PAYMENT                                                                                    \
    R"({"id":31,"uuid":"pay-1","amount":5.0,"note":"n","order_id":41,"user_id":7,)"                \
    R"("payment_method_id":4,"payment_method":{"id":4,"title":"ABA"},)"                            \
    R"("created_at":"01/05/2024 10:20:30","updated_at":"","user":)" USER                           \
    R"(,"order":{"subtotal":5.0,"title":null,"discount_type":null,"discount_percentage":null,)"    \
    R"("discount":null,"total":5.0,"received_amount":5.0,"status":"A","customer_id":null,)"        \
    R"("user_id":null,"store_id":null,"table_id":null,"updated_at":null,"created_at":null,)"       \
    R"("id":41,"order_number":null,"waiting_number":null,"uuid":null,"person_count":null,)"        \
    R"("note":null,"show_note_in_receipt":false,"supplier_id":null,"tax_type":null,)"              \
    R"("tax_name":null,"tax_rate":0.0,"tax_amount":0.0,"allow_offline_usage":null}})"
// discount_percentage is an integer while discount and total are reals, so each member's number
// kind must survive.
#define ORDER                                                                                      \
    R"({"subtotal":5.0,"title":"Take away","discount_type":"percentage",)"                         \
    R"("discount_percentage":10,"discount":0.5,"total":4.95,"received_amount":5.0,"status":"A",)"  \
    R"("customer_id":5,"user_id":7,"store_id":3,"table_id":4,"updated_at":"2024-05-01 10:21:00",)" \
    R"("created_at":"2024-05-01 10:20:30","id":41,"order_number":"000041","waiting_number":12,)"   \
    R"("uuid":"o-1","person_count":2,"note":"birthday","show_note_in_receipt":true,)"              \
    R"("customer":)" CUSTOMER R"(,"user":)" USER R"(,"table":)" TABLE R"(,"payments":[)" PAYMENT   \
    R"(],"items":[)" ITEM R"(],"supplier_id":2,"tax_type":"added",)"                               \
    R"("tax_name":"VAT","tax_rate":10.0,"tax_amount":0.45,"allow_offline_usage":true})"
// created_at uses another date form, with milliseconds and a trailing Z, which must also stay
// unchanged.
#define STOCK                                                                                      \
    R"({"id":51,"product_id":9,"variant_id":11,"ingredient_id":null,"operation":"add",)"           \
    R"("quantity":3.0,"cost":1.0,"total_cost":3.0,"note":"delivery",)"                             \
    R"("created_at":"2024-05-01T10:20:30.000Z","product":)" PRODUCT R"(,"variant":)" VARIANT       \
    R"(,"user":)" USER R"(,"supplier":)" SUPPLIER R"(,"ingredient":)" INGREDIENT "}"

const std::vector<Fixture>& fixtures()
{
    // Built once, on the first call, and shared by later calls.
    static const std::vector<Fixture> all = {
        {"StorePermission", via<StorePermission>(),
            R"({"id":1,"name":"view_order","display_name":"View order"})"},
        {"StoreRole", via<StoreRole>(), ROLE},
        {"StoreRolesResponse", via<StoreRolesResponse>(), "{\"data\":[" ROLE "]}"},
        {"User with role", via<User>(), USER},
        {"UsersResponse", via<UsersResponse>(), "{\"data\":[" USER "]," LINKS "," META "}"},
        {"LoginResponse", via<LoginResponse>(), R"({"token":"t-1","data":)" USER "}"},
        {"RegisterResponse", via<RegisterResponse>(), R"({"token":"t-1","user":)" USER "}"},
        {"Currency", via<Currency>(), CURRENCY},
        {"CurrenciesResponse", via<CurrenciesResponse>(), "{\"data\":[" CURRENCY "]}"},
        {"StoreModel", via<StoreModel>(), STORE},
        {"StoresResponse", via<StoresResponse>(),
            R"({"data":[)" STORE R"(],"links":{"first":"1","last":"2","prev":null,"next":"2"},)"
            R"("meta":{"current_page":1,"from":1,"last_page":2,"path":"p",)"
            R"("per_page":15,"to":15,"total":20}})"},
        {"PrinterModel", via<PrinterModel>(), PRINTER},
        {"PaymentMethod", via<PaymentMethod>(), R"({"id":4,"title":"ABA"})"},
        {"OrderItem", via<OrderItem>(), ITEM},
        {"Payment", via<Payment>(), PAYMENT},
        {"Order", via<Order>(), ORDER},
        {"OrdersResponse", via<OrdersResponse>(),
            "{\"data\":[" ORDER "]," LINKS "," META
            R"(,"subtotal":5.0,"discount":0.5,"total":4.95,"received_amount":5.0,)"
            R"("orders_total_all":120.0,"orders_total_unpaid":0.0,"orders_count_all":7})"},
        {"SendTempOrdersResponse", via<SendTempOrdersResponse>(),
            "{\"successes\":[" ORDER "],\"errors\":[]}"},
        {"Customer", via<Customer>(), CUSTOMER},
        {"CustomersResponse", via<CustomersResponse>(),
            "{\"data\":[" CUSTOMER "]," LINKS "," META "," COUNTS "}"},
        {"SendTempCustomersResponse", via<SendTempCustomersResponse>(),
            "{\"successes\":[],\"errors\":[" CUSTOMER "]}"},
        {"TableModel", via<TableModel>(), TABLE},
        {"TablesResponse", via<TablesResponse>(),
            "{\"data\":[" TABLE "]," LINKS "," META "," COUNTS "}"},
        {"ProductIngredient", via<ProductIngredient>(), RECIPE_LINE},
        {"Variant", via<Variant>(), VARIANT},
        {"Product", via<Product>(), PRODUCT},
        {"ProductsResponse", via<ProductsResponse>(),
            "{\"data\":[" PRODUCT "]," LINKS "," META "," COUNTS "}"},
        {"SendTempProductsResponse", via<SendTempProductsResponse>(),
            "{\"successes\":[" PRODUCT "]}"},
        {"Category", via<Category>(), CATEGORY},
        {"CategoriesResponse", via<CategoriesResponse>(), "{\"data\":[" CATEGORY "]}"},
        {"Ingredient", via<Ingredient>(), INGREDIENT},
        {"IngredientsResponse", via<IngredientsResponse>(),
            "{\"data\":[" INGREDIENT "]," LINKS "," META "," COUNTS "}"},
        {"Supplier", via<Supplier>(), SUPPLIER},
        {"Stock", via<Stock>(), STOCK},
        {"StocksResponse", via<StocksResponse>(),
            "{\"data\":[" STOCK "]," LINKS "," META "," COUNTS "}"},
    };
    return all;
}

TEST(RecordRoundTrip, WrittenFormReadsBackUnchanged)
{
    // Both sides go through json::dump, so only member content, order and number kinds are
    // compared, not spacing.
    for (const auto& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const Json original = json::parse(std::string_view(f.text));
        EXPECT_EQ(json::dump(f.roundTrip(original)), json::dump(original));
    }
}

} // namespace

// The records that the local database stores in bulk write their text straight from their
// members: it must be, byte for byte, the text of the value their toJson builds.
namespace {

// The direct text must equal dump of toJson, no member name may be flagged as containing an at
// sign, and unwritableType must match. With the default nullptr, EXPECT_STREQ passes only when
// nothing was unwritable, since it treats two null pointers as equal.
template <class R> void expectWrittenAsBuilt(const R& record, const char* unwritableType = nullptr)
{
    const json::WrittenObject written = json::writtenObject(record);
    EXPECT_EQ(QByteArray::fromStdString(written.text), json::dump(record.toJson()));
    EXPECT_FALSE(written.hasNamesWithAt);
    EXPECT_STREQ(written.unwritableType, unwritableType);
}

// Parses the text and reads it as R, for records built from the macro fixtures.
template <class R> R read(const char* text)
{
    return R::fromJson(json::parse(std::string_view(text)));
}

TEST(RecordWrittenText, IsTheTextOfTheBuiltValue)
{
    expectWrittenAsBuilt(read<Product>(PRODUCT));
    expectWrittenAsBuilt(read<Product>(PLAIN_PRODUCT));
    // A default-constructed record checks the form written when every member keeps its initial
    // value.
    expectWrittenAsBuilt(Product {});
    expectWrittenAsBuilt(read<Variant>(VARIANT));
    expectWrittenAsBuilt(read<ProductIngredient>(RECIPE_LINE));
    expectWrittenAsBuilt(read<Customer>(CUSTOMER));
    expectWrittenAsBuilt(Customer {});

    // Texts that need escaping or are not ASCII, including a lone surrogate.
    for (const QString& text :
        {QStringLiteral("say \"hi\" \\ back"), QStringLiteral("tab\tnew\nline\r\b\f\x01\x1f end"),
            QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1 \u7EFF\u8336 caf\u00E9"),
            QString::fromUtf16(u"emoji \U0001F375 and a lone \xD800 half"), QString(),
            QStringLiteral("/slash/ \x7f del")}) {
        SCOPED_TRACE(text.toStdString());
        // Each text is put at three depths: a top-level member, a member of a list element and a
        // member of a nested record.
        Product product = read<Product>(PRODUCT);
        product.name = text;
        product.variants->front()->name = text;
        product.category->description = text;
        expectWrittenAsBuilt(product);
        Customer customer = read<Customer>(CUSTOMER);
        customer.address = text;
        expectWrittenAsBuilt(customer);
    }

    // Reals keep their shortest form and stay reals; integers at their limits.
    for (const double price : {0.1, 5.0, -0.0, 1e16, 1e300, 5e-324, -2.5e-7, 123456.789}) {
        // Each value is also set as a nested variant's cost. id and storeId sit at qint64's
        // minimum and maximum in the same record.
        SCOPED_TRACE(price);
        Product product = read<Product>(PRODUCT);
        product.price = price;
        product.variants->front()->cost = price;
        product.id = std::numeric_limits<qint64>::min();
        product.storeId = std::numeric_limits<qint64>::max();
        expectWrittenAsBuilt(product);
    }

    // Reals written before are written from a table of their texts: many of them, each twice,
    // the table's slots shared.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1500; ++i) {
            Product product;
            // For i from 0 to 1499, price runs from -100 up to 454.63 in steps of 0.37, cost from
            // 1 down to 1/1500, and quantity is cost negated. The second round writes exactly the
            // same values again.
            product.price = i * 0.37 - 100;
            product.cost = 1.0 / (i + 1);
            product.quantity = -*product.cost;
            expectWrittenAsBuilt(product);
        }
    }

    // Lists that are empty or hold an absent element.
    Product product = read<Product>(PRODUCT);
    // Clearing variants checks an empty list; the null pushed into product_ingredients checks a
    // list element with no record.
    product.variants->clear();
    product.productIngredients->push_back(nullptr);
    expectWrittenAsBuilt(product);
}

// NaN and both infinities, at the top and inside a variant, must each be reported as "non-finite
// number" while the text still matches dump of toJson.
TEST(RecordWrittenText, NamesANumberThatTextCannotHold)
{
    for (const double price : {std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        Product product = read<Product>(PRODUCT);
        product.price = price;
        expectWrittenAsBuilt(product, "non-finite number");
        product = read<Product>(PRODUCT);
        product.variants->front()->price = price;
        expectWrittenAsBuilt(product, "non-finite number");
    }
}

// A page of a download reads its records in place from the parsed answer: each must read as
// from the value built of it, nested records, odd kinds, repeated names and failures included.
template <class R>
std::string readOutcome(const std::function<std::vector<std::shared_ptr<R>>()>& read)
{
    // Each record is written through toJson on a line of its own. A JsonReadError becomes "throws
    // <key>: <what>" text, so both read paths can be compared on failures too, including the key
    // that failed.
    try {
        std::string texts;
        for (const auto& record : read())
            texts += json::dump(record->toJson()).toStdString() + "\n";
        return texts;
    } catch (const json::JsonReadError& e) {
        return "throws " + e.key() + ": " + e.what();
    }
}

// Lists of products whose records share their members, then differ: reordered, repeated,
// dropped, missing, added or null members, and back; and nested lists that do the same. A list's
// records are read by the shape of the one before where they have its members.
std::vector<std::string> withListsOfShapes(std::vector<std::string> elements)
{
    // The first list varies product shapes: values of another kind, a null, reordered, repeated,
    // added and missing members. The second does the same inside nested variants and extract_from.
    // The third ends with a name of the wrong kind after two records of matching shape, so the
    // read must fail there.
    const std::vector<std::string> lists {
        R"({"id":1,"name":"a","price":2.5,"status":1},{"id":2,"name":"b","price":3.5,"status":0},)"
        R"({"id":3,"name":null,"price":"4","status":1},{"id":4,"price":5,"name":"d","status":1},)"
        R"({"id":5,"name":"e","price":6,"status":1,"name":"e2"},)"
        R"({"id":55,"name":"e3","price":6,"status":1,"name":"e4"},)"
        R"({"id":6,"name":"f","price":7,"status":1,"image_upload":"/x"},{"id":7,"name":"g",)"
        R"("price":8},{"id":8,"name":"h","price":9,"status":1,"extra":true},)"
        R"({"id":9,"name":"i","price":1,"status":1},{"id":10,"name":"j","price":1,"status":1})",
        R"({"id":1,"variants":[{"id":1,"name":"s"},{"id":2,"name":"l"}]},{"id":2,"variants":)"
        R"([{"name":"m","id":3},{"id":4,"name":null},{"id":5,"name":"x","id":6}]},)"
        R"({"id":3,"variants":[{"id":7,"name":"s"},{"id":8,"name":"t"}],"extract_from":)"
        R"({"id":1,"variants":[{"id":9,"name":"u"}]}},{"id":4,"variants":[{"id":"10"}]})",
        R"({"id":1,"name":"a"},{"id":2,"name":"b"},{"id":3,"name":5})",
    };
    // The caller's own elements come first, then these shared lists.
    elements.insert(elements.end(), lists.begin(), lists.end());
    // A record of thousands of members, some of its names repeated far apart.
    std::string many = R"({"name":"first","id":1)";
    // Members m0 to m2999 follow name and id, with price placed right after m2000.
    for (int i = 0; i < 3000; ++i) {
        many += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
        if (i == 2000)
            many += R"(,"price":1.25)";
    }
    // name, m7, price and id then repeat at the far end, and two copies of the record form one
    // list.
    many += R"(,"name":"last","m7":"x","price":2.5,"id":2})";
    elements.push_back(many + "," + many);
    return elements;
}

template <class R> void expectReadInPlaceAsBuilt(const std::vector<std::string>& elements)
{
    // Fails the build unless R supports reading in place.
    static_assert(json::ReadsInPlace<R>);
    // Both parse paths drop these names, so upload paths never reach the records.
    constexpr std::string_view dropped[] = {"image_upload", "avatar_upload"};
    for (const std::string& element : elements) {
        SCOPED_TRACE(element);
        // The list is wrapped with a meta member after it, so "data" is not the whole answer.
        const std::string text = R"({"data":[)" + element + R"(],"meta":{"total":1}})";
        const std::string built = readOutcome<R>(
            [&] { return *json::readSharedList<R>(json::parseWithout(text, dropped), "data"); });
        std::optional<json::ListElements> listed;
        // The in-place path collects the data list's elements into listed. The ASSERT ends this
        // element if none were collected.
        json::parseWithoutListed(text, dropped, "data", listed);
        ASSERT_TRUE(listed);
        EXPECT_EQ(readOutcome<R>([&] { return json::readSharedList<R>(*listed); }), built);
        // A record line or a failure text is always expected, so a case cannot pass by both paths
        // giving nothing.
        EXPECT_FALSE(built.empty());
    }
}

TEST(RecordReadInPlace, ReadsAsFromTheBuiltValue)
{
    // Product cases add repeated names, numbers as text, wrong kinds, nested extract_from chains
    // and a list whose second element is the number 2.
    expectReadInPlaceAsBuilt<Product>(withListsOfShapes({
        PRODUCT,
        PLAIN_PRODUCT "," PRODUCT,
        R"({"id":1,"name":"a","name":"b","price":"2.50","price":null,"status":null,"status":"0"})",
        R"({"id":"12","status":"1","type":2.0,"price":"abc","quantity":true,"cost":"1e3",)"
        R"("image":{"url":"x"},"items_per_box":[1],"store_id":18446744073709551615})",
        R"({"variants":[{"id":3,"is_sale":"true","is_purchase":"no","price":"4","qty_conversion":)"
        R"("x"},{"id":4,"id":5}],"extract_from":{"variants":[],"extract_from":{"id":2}}})",
        R"({"variants":[],"product_ingredients":[],"category":{}})",
        R"({"name":5})",
        R"({"variants":{}})",
        R"({"variants":[1]})",
        R"({"variants":[{"id":"3"}]})",
        R"({"category":[]})",
        R"({"extract_from":{"name":1}})",
        R"({"id":1},2)",
        R"({})",
    }));
    // Customer cases include an avatar given as an object and a list element that is null.
    expectReadInPlaceAsBuilt<Customer>({
        CUSTOMER,
        R"({"avatar":{"x":1},"id":"7","avatar_upload":"/x","user":{"id":1,"name":"n"}})",
        R"({"avatar":3})",
        R"({"user":"7"})",
        R"(null)",
    });
    // A variant with is_sale as a number and price as the text "-0".
    expectReadInPlaceAsBuilt<Variant>({VARIANT, R"({"is_sale":1,"price":"-0"})"});
}

// The later pages of a download are stored as texts written from the parsed answer without
// reading their records: each text, and each failure, must be what reading the record from the
// built value and writing it gives.
template <class R>
std::string writtenOutcome(const std::function<std::vector<json::WrittenObject>()>& write)
{
    try {
        std::string texts;
        // Each text is followed by " @" when a name with an at sign was seen, then by the
        // unwritable type if one was found, so both flags are compared as well.
        for (const json::WrittenObject& written : write()) {
            texts += written.text + (written.hasNamesWithAt ? " @" : "")
                + (written.unwritableType ? written.unwritableType : "") + "\n";
        }
        return texts;
    } catch (const json::JsonReadError& e) {
        return "throws " + e.key() + ": " + e.what();
    }
}

// The reference path reads records from the built Json and writes each with writtenObject. The
// other path writes straight from the collected ListElements with writtenList.
template <class R> void expectCopiedAsReadThenWritten(const std::vector<std::string>& elements)
{
    constexpr std::string_view dropped[] = {"image_upload", "avatar_upload"};
    for (const std::string& element : elements) {
        SCOPED_TRACE(element);
        const std::string text = R"({"data":[)" + element + R"(],"meta":{"total":1}})";
        const std::string readThenWritten = writtenOutcome<R>([&] {
            const Json built = json::parseWithout(text, dropped);
            std::vector<json::WrittenObject> texts;
            // A failing record throws here, inside the lambda, so writtenOutcome turns it into the
            // same failure text the other path must give.
            const auto records = json::readSharedList<R>(built, "data");
            for (const auto& record : *records)
                texts.push_back(json::writtenObject(*record));
            return texts;
        });
        std::optional<json::ListElements> listed;
        json::parseWithoutListed(text, dropped, "data", listed);
        ASSERT_TRUE(listed);
        // Texts, flags and failure messages must agree line for line.
        EXPECT_EQ(
            writtenOutcome<R>([&] { return json::writtenList<R>(*listed); }), readThenWritten);
        EXPECT_FALSE(readThenWritten.empty());
    }
}

TEST(RecordCopiedText, IsTheTextOfTheRecordReadThenWritten)
{
    // Many of the product cases repeat those of the in-place test, with extra number, text and
    // nesting cases for the copied path.
    expectCopiedAsReadThenWritten<Product>(withListsOfShapes({
        PRODUCT,
        PLAIN_PRODUCT "," PRODUCT "," VARIANT,
        R"({})",
        // Whole numbers as texts, reals, odd kinds and defaults of absent members.
        R"({"id":"12","status":"1","type":2.0,"price":"2.50","cost":"abc","quantity":true,)"
        R"("notify_quantity":"1e3","items_per_box":[1],"store_id":18446744073709551615,)"
        R"("user_id":" 7","category_id":"+4","extract_from_id":-0.0})",
        R"({"id":null,"status":null,"type":null,"price":null,"cost":-0.0,"quantity":1e300,)"
        R"("notify_quantity":5e-324,"items_per_box":12,"store_id":-9223372036854775808})",
        R"({"id":1.5,"status":"x","type":"","price":"-0","quantity":"1e999"})",
        // Texts to escape, not ASCII, or holding a NUL; a picture as an object.
        R"({"name":"say \"hi\" \\ back \/","description":"tab\tnew\nline\r\b\f\u0001\u001f\u007f",)"
        R"("barcode":"\u0000x","uuid":"\ufeff\u2028","sync_type":"",)"
        R"("image":{"url":"x"},"image_url":"\u1780\u17B6 \u7EFF\u8336 caf\u00e9 \ud83c\udf75"})",
        R"({"name":"ខ្មែរ 绿茶 ☕","image":[]})",
        R"({"name":"\ufeff\ufeffx","description":"a\ufeff","barcode":"\ufeff"})",
        // Repeated and dropped names.
        R"({"id":1,"name":"a","name":"b","price":"2.50","price":null,"image_upload":"/x"})",
        // Nested records and lists.
        R"({"variants":[{"id":3,"is_sale":"true","is_purchase":"no","price":"4","qty_conversion":)"
        R"("x","product_ingredients":[{"id":1,"quantity":"0.5","ingredient":{"id":2,"name":"Milk"},)"
        R"("product":5,"variant":{"id":4}},{"product_id":null}]},{"id":4,"id":5}],)"
        R"("extract_from":{"variants":[],"extract_from":{"id":2,"category":{"id":1}}}})",
        R"({"variants":[],"product_ingredients":[],"category":{},"extract_from":null})",
        R"({"variants":null,"product_ingredients":[{"quantity":null,"product":{"name":"p"}}]})",
        // Members of the wrong type fail the read.
        R"({"name":5})",
        R"({"image":3})",
        R"({"variants":{}})",
        R"({"variants":[1]})",
        R"({"variants":[{"id":"3"}]})",
        R"({"variants":[{"name":true}]})",
        R"({"product_ingredients":[{"id":2.5}]})",
        R"({"category":[]})",
        R"({"category":{"name":1}})",
        R"({"extract_from":{"name":1}})",
        R"({"extract_from":"1"})",
        R"({"id":1},2)",
    }));
    // Customer cases mostly exercise date texts, which the copied path must write as the read path
    // does, whatever their form.
    expectCopiedAsReadThenWritten<Customer>({
        CUSTOMER,
        R"({})",
        // Dates in both of the back end's forms, others kept as they are, and absent ones.
        R"({"created_at":"2024-05-01T10:00:00.000000Z","updated_at":"2024-05-02 11:30:00",)"
        R"("deleted_at":"2024-02-30 10:00:00"})",
        R"({"created_at":"yesterday","updated_at":"","deleted_at":null})",
        R"({"created_at":"2024-05-01T10:00:00+07:00","updated_at":"2024-05-01T10:00:00.5Z"})",
        R"({"created_at":"2024-02-30T10:00:00Z","updated_at":"0999-01-01T00:00:00Z",)"
        R"("deleted_at":"2024-05-01T24:00:00.000000Z"})",
        R"({"created_at":"\ufeff2024-05-01T10:00:00Z","updated_at":"2024-05-01T10:00:00ZZ",)"
        R"("deleted_at":"2024-05-01 10:00:00Z"})",
        R"({"avatar":{"x":1},"id":"7","status":"2","store_id":3.0,"avatar_upload":"/x",)"
        R"("user":{"id":1,"name":"n"},"name":"Dara \"D\" \u17d2"})",
        R"({"user":null,"name":null})",
        // One list, its dates read the quick way, then not (a date of another form), then again.
        R"({"id":1,"created_at":"2024-05-01T10:00:00.000000Z","updated_at":"2024-05-01 10:00:00",)"
        R"("name":"a"},{"id":2,"created_at":"yesterday","updated_at":"2024-05-02T11:00:00Z",)"
        R"("name":"b"},{"id":3,"created_at":"2024-05-03T10:00:00.000000Z","updated_at":)"
        R"("2024-05-03 10:00:00","name":"c"},{"id":4,"created_at":"2024-05-04 10:00:00Z",)"
        R"("updated_at":"","name":"d"})",
        R"({"avatar":3})",
        R"({"created_at":5})",
        R"({"user":"7"})",
        R"(null)",
    });
}

} // namespace
