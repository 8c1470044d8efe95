// Feeds arbitrary bodies to the readers the API classes use on the back end's answers, decoded
// exactly as the client decodes a JSON answer. A reader may refuse a body with JsonReadError;
// anything else is a finding.

#include <cstdint>
#include <string_view>

#include "core/http/api_response.h"
#include "data/network/api_answer.h"
#include "domain/entities/category.h"
#include "domain/entities/currency.h"
#include "domain/entities/customer.h"
#include "domain/entities/order.h"
#include "domain/entities/printer_model.h"
#include "domain/entities/product.h"
#include "domain/entities/stock.h"
#include "domain/entities/store.h"
#include "domain/entities/store_role.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ApiResponse response;
    response.statusCode = 200;
    response.body
        = ApiResponse::decodeBody(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
            QByteArrayLiteral("application/json; charset=utf-8"));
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
