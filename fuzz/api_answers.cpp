// Feeds arbitrary bodies to the readers the API classes use on the back end's answers, decoded
// exactly as the client decodes a JSON answer. A reader may refuse a body with JsonReadError;
// anything else is a finding, and so is a page whose records read in place (as a download reads
// them) differ from the same records read from the body built whole.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/http/api_response.h"
#include "data/network/api_answer.h"
#include "domain/entities/category.h"
#include "domain/entities/currency.h"
#include "domain/entities/customer.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/order.h"
#include "domain/entities/printer_model.h"
#include "domain/entities/product.h"
#include "domain/entities/stock.h"
#include "domain/entities/store.h"
#include "domain/entities/store_role.h"
#include "domain/entities/supplier.h"
#include "domain/entities/table_model.h"
#include "domain/entities/user.h"

namespace {

template <class Read> void attempt(Read read)
{
    try {
        read();
    } catch (const json::JsonReadError&) { }
}

template <class... Records> void readAs(const ApiResponse& r)
{
    (attempt([&] { apiAnswer::whole<Records>(r); }), ...);
    (attempt([&] { apiAnswer::data<Records>(r); }), ...);
    (attempt([&] { apiAnswer::dataOrEmpty<Records>(r); }), ...);
    (attempt([&] { apiAnswer::dataList<Records>(r); }), ...);
}

// The records' written texts, or the failure, as one text.
template <class R, class Read> std::string outcome(Read read)
{
    try {
        std::string texts;
        for (const auto& record : read())
            texts += json::dump(record->toJson()).toStdString() + "\n";
        return texts;
    } catch (const json::JsonReadError& e) {
        return std::string("throws ") + e.what();
    }
}

template <class R> void readInPlaceAsBuilt(const QByteArray& bytes, const QByteArray& type)
{
    std::optional<json::ListElements> listed;
    ApiResponse::decodeBody(bytes, type, "data", listed);
    if (!listed)
        return;
    const Json whole = ApiResponse::decodeBody(bytes, type);
    if (outcome<R>([&] { return json::readSharedList<R>(*listed); })
        != outcome<R>([&] { return *json::readSharedList<R>(whole, "data"); }))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray type("application/json; charset=utf-8");
    ApiResponse response;
    response.statusCode = 200;
    response.body = ApiResponse::decodeBody(bytes, type);
    readInPlaceAsBuilt<Product>(bytes, type);
    readInPlaceAsBuilt<Customer>(bytes, type);
    attempt([&] { apiAnswer::success(response); });
    attempt([&] { apiAnswer::withServerCount(ApiResponse(response)); });
    (void)response.bodyText();
    readAs<User, UsersResponse, LoginResponse, RegisterResponse, StoreModel, StoresResponse,
        StoreRolesResponse, Product, ProductsResponse, SendTempProductsResponse, Customer,
        CustomersResponse, SendTempCustomersResponse, Order, OrdersResponse, SendTempOrdersResponse,
        Payment, TableModel, TablesResponse, Category, CategoriesResponse, Ingredient,
        IngredientsResponse, Supplier, StocksResponse, Currency, CurrenciesResponse, PrinterModel>(
        response);
    return 0;
}
