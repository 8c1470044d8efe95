#include <gtest/gtest.h>

#include <functional>

#include "domain/entities/printer_model.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"

// Every record read from its full written form and written again gives the same text: no
// field is lost, members keep their order and numbers keep their kind (2.0 stays a real).

namespace {

using RoundTrip = std::function<Json(const Json&)>;

template <class R> RoundTrip via()
{
    return [](const Json& j) { return R::fromJson(j).toJson(); };
}

struct Fixture {
    const char* name;
    RoundTrip roundTrip;
    const char* text;
};

#define ROLE                                                                                       \
    R"({"id":2,"name":"manager","display_name":"Manager","permissions":[)"                         \
    R"({"id":1,"name":"view_order","display_name":"View order"}]})"
#define CURRENCY                                                                                   \
    R"({"id":1,"name":"Dollar","code":"USD","symbol":"$","rate":1.0,"position":"before",)"         \
    R"("created_at":"2024-01-01"})"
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
#define PRINTER                                                                                    \
    R"({"id":1,"device_name":"TM","address":"10.0.0.2","port":"9100","vendor_id":"1208",)"         \
    R"("product_id":"514","is_ble":false,"state":null,"type_printer":"network","name":"Bar",)"     \
    R"("auto_print_receipt":true,"uuid":"p-1","paper_size":"58mm"})"

const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> all = {
        {"StorePermission", via<StorePermission>(),
            R"({"id":1,"name":"view_order","display_name":"View order"})"},
        {"StoreRole", via<StoreRole>(), ROLE},
        {"StoreRolesResponse", via<StoreRolesResponse>(), "{\"data\":[" ROLE "]}"},
        {"User with role", via<User>(), USER},
        {"StoreModel", via<StoreModel>(), STORE},
        {"StoresResponse", via<StoresResponse>(),
            R"({"data":[)" STORE R"(],"links":{"first":"1","last":"2","prev":null,"next":"2"},)"
            R"("meta":{"current_page":1,"from":1,"last_page":2,"path":"p",)"
            R"("per_page":15,"to":15,"total":20}})"},
        {"PrinterModel", via<PrinterModel>(), PRINTER},
    };
    return all;
}

TEST(RecordRoundTrip, WrittenFormReadsBackUnchanged)
{
    for (const auto& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const Json original = json::parse(std::string_view(f.text));
        EXPECT_EQ(json::dump(f.roundTrip(original)), json::dump(original));
    }
}

} // namespace
