/*
 * Checks the REST API wrappers end to end: each operation sends the method, path, query and body
 * the server expects, answers are read by their shape, and refused, failed or doubtful calls raise
 * the expected errors. The fixture seeds a FakeBackend with a demo account and points an ApiClient
 * at it. An AuthInterceptor supplies the fixture's token, and one Apis bundle wraps every API
 * class on that client. Most tests run an operation through test::await, then inspect the request
 * the backend recorded or the value and exception that came back. Other tests build ApiResponse
 * bodies by hand to compare the two ways a page is read, serve bare answers from an httplib
 * server, or capture Qt log output through a global message handler to check what the
 * LoggingInterceptor writes.
 */
#include <gtest/gtest.h>

#include <functional>

#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>

#include "core/files/local_pictures.h"
#include "core/http/api_exception.h"
#include "data/network/api/category_api.h"
#include "data/network/api/currency_api.h"
#include "data/network/api/customer_api.h"
#include "data/network/api/ingredient_api.h"
#include "data/network/api/order_api.h"
#include "data/network/api/printer_api.h"
#include "data/network/api/product_api.h"
#include "data/network/api/report_api.h"
#include "data/network/api/store_api.h"
#include "data/network/api/supplier_api.h"
#include "data/network/api/table_api.h"
#include "data/network/api/user_api.h"
#include "data/network/api_answer.h"
#include "data/network/interceptors/auth_interceptor.h"
#include "data/network/interceptors/logging_interceptor.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/supplier.h"
#include "domain/entities/table_model.h"
#include "support/await.h"
#include "support/fake_backend/demo_seed.h"
#include "support/fake_backend/fake_backend.h"
#include "support/http_detail.h"

namespace {

// One instance of each API class, all built on the same client passed in by reference, so a test
// reaches any endpoint through one object.
struct Apis {
    explicit Apis(ApiClient& c)
        : user(c), store(c), product(c), customer(c), order(c), category(c), currency(c), table(c),
          ingredient(c), supplier(c), printer(c), report(c)
    { }
    UserApi user;
    StoreApi store;
    ProductApi product;
    CustomerApi customer;
    OrderApi order;
    CategoryApi category;
    CurrencyApi currency;
    TableApi table;
    IngredientApi ingredient;
    SupplierApi supplier;
    PrinterApi printer;
    ReportApi report;
};

// Members are built in declaration order and destroyed in reverse. So apis is destroyed before
// client, and client before backend.
class ApiOperationsTest : public ::testing::Test {
protected:
    ApiOperationsTest()
    {
        // Seeding fills the backend's collections and returns the credentials that the login tests
        // send back.
        account = test::seedDemo(backend);
        ApiClientConfig config;
        config.baseUrl = backend.baseUrl();
        client = std::make_unique<ApiClient>(config);
        // The token lives in a member that the provider lambda reads through this, so each request
        // carries the token's current value.
        token = QString::fromStdString(backend.issueToken(100));
        // Three providers are given: the first yields the fixture's token, the second always
        // yields 1, and the third always yields nothing.
        client->addInterceptors({std::make_shared<AuthInterceptor>(AuthInterceptor::Providers {
            [this]() -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(token);
            },
            []() -> QCoro::Task<std::optional<qint64>> { co_return std::optional<qint64>(1); },
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        })});
        // Built last because every API object needs the client that was created just above.
        apis = std::make_unique<Apis>(*client);
    }

    // Returns the id of the first record the backend lists for a collection, or -1 when that
    // collection is empty. Tests against an empty collection then send a path ending in -1 instead
    // of failing here.
    qint64 firstId(const char* collection)
    {
        const auto records = backend.records(1, collection);
        return records.empty() ? -1 : records.front()["id"].get<qint64>();
    }

    test::FakeBackend backend;
    test::DemoAccount account;
    QString token;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<Apis> apis;
};

// Turns a task of any result type into a Task<void> that awaits it and drops the result. This lets
// cases with different return types share one std::function type.
template <class T> QCoro::Task<void> run(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Runs every operation once and compares the recorded request with the expected method, path, raw
// query and JSON body.
TEST_F(ApiOperationsTest, EveryOperationSendsItsMethodPathQueryAndBody)
{
    const qint64 productId = firstId("products");
    const qint64 categoryId = firstId("categories");
    const qint64 currencyId = firstId("currencies");
    // A fresh table is added rather than looked up, so its id is known to exist for the update
    // case.
    const qint64 tableId = backend.add(1, "tables", Json {{"name", "Counter"}, {"status", true}});
    const qint64 ingredientId = firstId("ingredients");
    const qint64 supplierId = firstId("suppliers");

    User staff;
    staff.id = 101;
    staff.name = QStringLiteral("Sokha");
    Category category;
    category.id = categoryId;
    category.name = QStringLiteral("Drinks & more");
    Currency currency;
    currency.id = currencyId;
    currency.code = QStringLiteral("USD");
    TableModel table;
    table.id = tableId;
    table.name = QStringLiteral("T1");
    Ingredient ingredient;
    ingredient.id = ingredientId;
    ingredient.name = QStringLiteral("Milk");
    Supplier supplier;
    supplier.id = supplierId;
    supplier.name = QStringLiteral("Acme");
    Order order;
    order.uuid = QStringLiteral("u-1");
    order.total = 5.0;
    Payment payment;
    payment.amount = 2.5;
    LoginParams login {
        QString::fromStdString(account.email), QString::fromStdString(account.password)};
    ChangePasswordFormData password {QString::fromStdString(account.password),
        QStringLiteral("n3w-pass"), QStringLiteral("n3w-pass")};
    GetProductsParams products;
    // The search text holds reserved characters to check query encoding. The expected query shows
    // the space becoming "+", and "&", "=", "+" and "#" becoming %26, %3D, %2B and %23.
    products.search = QStringLiteral("a b&c=d+e#f");
    products.page = 2;
    products.categoryId = categoryId;
    GetOrdersParams orders;
    // The status letter for a completed order is expected in the query as status=A.
    orders.status = orderStatusLetter(OrderStatus::completed);
    // The expected start_date carries only the day, so the time part of this value is dropped when
    // it is sent.
    orders.startDate = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    CookingUpdateFormData cooking;
    cooking.status = OrderStatus::cooking;
    ReportQuery byCustomers;
    byCustomers.unpaid = true;
    GetTablesParams tables;
    tables.forSale = true;

    // One operation with what its request must look like. The expected query is compared as raw
    // text, so parameter order matters.
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>()> call;
        const char* method;
        std::string path;
        std::string query;
        Json body; // null: no JSON body expected
    };
    // Text form of the product id, reused in the product paths below.
    const std::string id = std::to_string(productId);
    // The expected queries show that unset parameters still go out as bare keys with no "=", in a
    // fixed order. Some endpoints also fill defaults when given empty params, for example page=1
    // and items_per_page=20 for orders and ignore_store_users=true for users.
    const std::vector<Case> cases = {
        {"login", [&] { return run(apis->user.login(login)); }, "POST", "/api/login", "",
            login.toJson()},
        {"getAuthUser", [&] { return run(apis->user.getAuthUser()); }, "GET", "/api/user", "",
            Json()},
        {"updateProfile", [&] { return run(apis->user.updateProfile(staff)); }, "PUT",
            "/api/update-profile", "", staff.toJson()},
        {"changePassword", [&] { return run(apis->user.changePassword(password)); }, "POST",
            "/api/change-password", "", password.toJson()},
        {"checkIn", [&] { return run(apis->user.checkIn()); }, "POST", "/api/check-in", "", Json()},
        {"checkOut", [&] { return run(apis->user.checkOut()); }, "POST", "/api/check-out", "",
            Json()},
        {"getUsers", [&] { return run(apis->user.getUsers({})); }, "GET", "/api/users",
            "search&ignore_store_users=true", Json()},
        {"getStoreUsers", [&] { return run(apis->user.getStoreUsers()); }, "GET",
            "/api/users/store-users", "", Json()},
        {"updateUser", [&] { return run(apis->user.update(staff)); }, "PUT", "/api/users/101", "",
            staff.toJson()},
        {"removeUser", [&] { return run(apis->user.remove(staff)); }, "DELETE",
            "/api/users/remove-from-store", "", Json {{"user_id", 101}}},
        {"getStores", [&] { return run(apis->store.getStores()); }, "GET", "/api/stores", "",
            Json()},
        {"getStore", [&] { return run(apis->store.getStore(1)); }, "GET", "/api/stores/1", "",
            Json()},
        {"getStoreRoles", [&] { return run(apis->store.getStoreRoles()); }, "GET",
            "/api/store-roles", "", Json()},
        {"getProducts", [&] { return run(apis->product.getProducts(products)); }, "GET",
            "/api/products",
            "search=a+b%26c%3Dd%2Be%23f&page=2&per_page&low_quantity&category_id="
                + std::to_string(categoryId) + "&product_type&status",
            Json()},
        {"getProduct", [&] { return run(apis->product.getProduct(productId)); }, "GET",
            "/api/products/" + id, "", Json()},
        {"globalBarcode",
            [&] {
                // The barcode travels as a query parameter, not in the path.
                return run(
                    apis->product.getGlobalProductByBarcode(QStringLiteral("4000000000017")));
            },
            "GET", "/api/products/get-global-by-barcode", "barcode=4000000000017", Json()},
        {"removeProduct",
            [&] {
                // Only the id is set; the delete is expected to carry no body.
                Product p;
                p.id = productId;
                return run(apis->product.remove(p));
            },
            "DELETE", "/api/products/" + id, "", Json()},
        {"getStocks", [&] { return run(apis->product.getStocks({})); }, "GET", "/api/stocks",
            "search&page&per_page&product_id&product_type", Json()},
        {"getCustomers", [&] { return run(apis->customer.getCustomers({})); }, "GET",
            "/api/customers", "search&page&per_page", Json()},
        {"getOrders", [&] { return run(apis->order.getOrders(orders)); }, "GET", "/api/orders",
            "search&customer_id&user_id&page=1&start_date=2024-03-01&end_date&unpaid&status=A"
            "&order_by&order_dir&items_per_page=20&screen",
            Json()},
        {"insertOrder", [&] { return run(apis->order.insert(order)); }, "POST", "/api/orders", "",
            order.toJson()},
        {"sendTempOrdersEmpty", [&] { return run(apis->order.sendTempOrders({})); }, "POST",
            "/api/orders/send-temp", "", Json {{"data", Json::array()}}},
        {"getCategories", [&] { return run(apis->category.getCategories()); }, "GET",
            "/api/categories", "", Json()},
        {"updateCategory", [&] { return run(apis->category.update(category)); }, "PUT",
            "/api/categories/" + std::to_string(categoryId), "", category.toJson()},
        {"getCurrencies", [&] { return run(apis->currency.getCurrencies()); }, "GET",
            "/api/currencies", "", Json()},
        {"updateCurrency", [&] { return run(apis->currency.update(currency)); }, "PUT",
            "/api/currencies/" + std::to_string(currencyId), "", currency.toJson()},
        {"getTables", [&] { return run(apis->table.getTables(tables)); }, "GET", "/api/tables",
            "save&for_sale=true", Json()},
        {"updateTable", [&] { return run(apis->table.update(table)); }, "PUT",
            "/api/tables/" + std::to_string(tableId), "", table.toJson()},
        {"getIngredients", [&] { return run(apis->ingredient.getIngredients({})); }, "GET",
            "/api/ingredients", "search&page&per_page", Json()},
        {"updateIngredient", [&] { return run(apis->ingredient.update(ingredient)); }, "POST",
            "/api/ingredients/" + std::to_string(ingredientId), "",
            [&] {
                // The ingredient update is expected as a POST whose JSON body adds "_method":
                // "PUT" next to the record's own fields.
                Json j = ingredient.toJson();
                j["_method"] = "PUT";
                return j;
            }()},
        {"getSuppliers", [&] { return run(apis->supplier.getSuppliers({})); }, "GET",
            "/api/suppliers", "search&page&per_page", Json()},
        {"updateSupplier", [&] { return run(apis->supplier.update(supplier)); }, "PUT",
            "/api/suppliers/" + std::to_string(supplierId), "", supplier.toJson()},
        {"removeSupplier", [&] { return run(apis->supplier.remove(supplier)); }, "DELETE",
            "/api/suppliers/" + std::to_string(supplierId), "", Json()},
        {"getPrinters", [&] { return run(apis->printer.getPrinters()); }, "GET", "/api/printers",
            "", Json()},
        {"reportSale", [&] { return run(apis->report.getReportSale({})); }, "GET",
            "/api/report/sale", "search&start_date&end_date&customer_id&user_id", Json()},
        {"reportByCustomers", [&] { return run(apis->report.getReportByCustomers(byCustomers)); },
            "GET", "/api/report/by-customers",
            "search&start_date&end_date&page&per_page&unpaid=true", Json()},
        {"reportByDates", [&] { return run(apis->report.getReportByDates({})); }, "GET",
            "/api/report/by-dates", "search&start_date&end_date&page&per_page", Json()},
        {"reportStockProducts", [&] { return run(apis->report.getReportStockProducts({})); }, "GET",
            "/api/report/stock-products", "search&start_date&end_date&page&per_page", Json()},
    };
    // Each case clears the recorded requests first, so lastRequest can only be the one this call
    // sent. SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // EXPECT_NO_THROW lets a failed call still have its request checked. If no request was
        // recorded at all, the ASSERT below ends the whole test, not just this case.
        EXPECT_NO_THROW(test::await(c.call()));
        const auto request = backend.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->path, c.path);
        EXPECT_EQ(request->rawQuery, c.query);
        // A JSON body is compared as parsed JSON, so key order and spacing do not matter. A case
        // expecting no JSON requires an empty body.
        if (!c.body.is_null())
            EXPECT_EQ(request->json, c.body);
        else
            EXPECT_EQ(request->body, "");
    }
}

// Checks that answers are read according to their shape: a login with token and user, a counted
// list page, a success flag and an error.
TEST_F(ApiOperationsTest, AnswersAreReadByTheirShape)
{
    const auto login = test::await(apis->user.login(
        {QString::fromStdString(account.email), QString::fromStdString(account.password)}));
    // The login answer must carry a non-empty token and a user whose password field is absent.
    EXPECT_TRUE(login.token && !login.token->isEmpty());
    ASSERT_TRUE(login.data);
    EXPECT_FALSE(login.data->password);

    const auto products = test::await(apis->product.getProducts({}));
    ASSERT_TRUE(products.meta);
    // serverCount is expected to equal meta.total and to be above zero for the seeded products.
    EXPECT_EQ(products.serverCount, products.meta->total);
    EXPECT_GT(*products.serverCount, 0);

    Category category;
    category.id = firstId("categories");
    // The first delete succeeds. The second hits a category that is already gone and is expected
    // to read as false rather than throw.
    EXPECT_TRUE(test::await(apis->category.remove(category)));
    EXPECT_FALSE(test::await(apis->category.remove(category))) << "{\"success\": false}";

    Product missing;
    missing.id = 999999;
    // A lookup of that id is expected to raise ApiException.
    EXPECT_THROW(test::await(apis->product.getProduct(999999)), ApiException);
}

TEST_F(ApiOperationsTest, ARecordWithoutIdIsRefusedBeforeSending)
{
    // The number of recorded requests is taken first, so the check at the end covers every call
    // below.
    const size_t before = backend.requests().size();
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"currency update", [&] { test::await(apis->currency.update(Currency {})); }},
        {"product update", [&] { test::await(apis->product.update(Product {})); }},
        {"product delete", [&] { test::await(apis->product.remove(Product {})); }},
        {"customer delete", [&] { test::await(apis->customer.remove(Customer {})); }},
        {"order delete", [&] { test::await(apis->order.remove(Order {})); }},
        {"store update", [&] { test::await(apis->store.update(StoreModel {})); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Each update or delete of a default-constructed record, which has no id, must throw
        // MissingRecordIdError.
        EXPECT_THROW(call(), MissingRecordIdError);
    }
    EXPECT_EQ(backend.requests().size(), before) << "no request to a path like \"products/null\"";
}

// Every create answered with an empty object: none of them may hand back an empty record.
TEST(ApiCreate, AnAnswerWithoutTheRecordsIdIsAFailedCreate)
{
    // Every POST to any path is answered with an empty JSON object, whatever was sent.
    httplib::Server server;
    server.Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    // Binding to any free port and listening on a separate thread lets the synchronous await below
    // talk to the server without a fixed port.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    {
        // The client lives in an inner block, so it is gone before the server is stopped and the
        // thread joined.
        ApiClientConfig config;
        config.baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
        ApiClient client(config);
        Apis apis(client);
        const std::vector<std::pair<const char*, std::function<void()>>> creates = {
            {"product", [&] { test::await(apis.product.insert(Product {})); }},
            {"customer", [&] { test::await(apis.customer.insert(Customer {})); }},
            {"category", [&] { test::await(apis.category.insert(Category {})); }},
            {"table", [&] { test::await(apis.table.insert(TableModel {})); }},
            {"supplier", [&] { test::await(apis.supplier.insert(Supplier {})); }},
            {"ingredient", [&] { test::await(apis.ingredient.insert(Ingredient {})); }},
            {"store", [&] { test::await(apis.store.insert(StoreModel {})); }},
            {"currency", [&] { test::await(apis.currency.insert(Currency {})); }},
            {"user", [&] { test::await(apis.user.insert(User {})); }},
        };
        for (const auto& [name, create] : creates) {
            SCOPED_TRACE(name);
            // For each entity, an answer with no record is expected to fail reading with
            // JsonReadError.
            EXPECT_THROW(create(), json::JsonReadError);
        }
        // A sale is kept in doubt on this terminal: an answer that does not name it says
        // nothing of whether it was stored.
        try {
            test::await(apis.order.insert(Order {}));
            // Only ApiException is caught here. Any other exception type escapes the catch and
            // fails the test through gtest.
            ADD_FAILURE() << "an order answered without its id was taken as stored";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.kind(), ApiException::Kind::OutcomeUnknown);
        }
    }
    // stop makes listen_after_bind return, so the join that follows can finish.
    server.stop();
    thread.join();
}

// A list page gains "server_count" from "meta"."total" as its last member, or in place when the
// answer already has one; every other member stays where it was.
TEST(ApiAnswer, ServerCountComesFromTheTotal)
{
    // Wraps a bare body in an ApiResponse and returns what withServerCount makes of it.
    const auto counted = [](Json body) {
        ApiResponse response;
        response.body = std::move(body);
        return apiAnswer::withServerCount(std::move(response));
    };
    const Json data = Json::array({{{"id", 1}, {"name", "Tea"}}});
    EXPECT_EQ(counted({{"data", data}, {"meta", {{"total", 12}}}}).dump(),
        Json({{"data", data}, {"meta", {{"total", 12}}}, {"server_count", 12}}).dump());
    EXPECT_EQ(counted({{"server_count", 1}, {"data", data}, {"meta", {{"total", 3}}}}).dump(),
        Json({{"server_count", 3}, {"data", data}, {"meta", {{"total", 3}}}}).dump());
    // A meta without total still gains server_count, as null.
    EXPECT_EQ(counted({{"meta", Json::object()}}).dump(),
        Json({{"meta", Json::object()}, {"server_count", nullptr}}).dump());
    // With no meta at all, or with a body that is not an object, reading fails with JsonReadError.
    EXPECT_THROW(counted({{"data", data}}), json::JsonReadError);
    EXPECT_THROW(counted(Json("text")), json::JsonReadError);
}

// A page whose "data" is read element by element (ApiClient::getPage) reads as the whole body
// does: the same records, or the same error, for bodies of every odd shape; read as the texts
// its records are stored as, it gives their texts.
TEST(ApiAnswer, APageReadElementByElementReadsAsTheWholeBody)
{
    // Turns a read into text: the dumped JSON on success, or "error: " plus the message. Success
    // and failure then compare as plain strings.
    const auto outcome = [](auto read) -> std::string {
        try {
            return read().toJson().dump();
        } catch (const json::JsonReadError& e) {
            return std::string("error: ") + e.what();
        }
    };
    // Reads the same bytes twice: once whole, through withServerCount and Page::fromJson, and once
    // with "data" decoded element by element, through countedPage. The two outcomes must match.
    // Returns whether the element-by-element decoding reported a list.
    const auto compare = [&](auto page, const char* text) {
        using Page = decltype(page);
        SCOPED_TRACE(text);
        const QByteArray bytes(text);
        const QByteArray type("application/json");
        const std::string whole = outcome([&] {
            ApiResponse response;
            response.body = ApiResponse::decodeBody(bytes, type);
            return Page::fromJson(apiAnswer::withServerCount(std::move(response)));
        });
        bool listed = false;
        const std::string byElement = outcome([&] {
            ApiResponse response;
            // This overload decodes the "data" member separately and fills response.listed. listed
            // records only whether that optional got a value.
            response.body = ApiResponse::decodeBody(bytes, type, "data", response.listed);
            listed = response.listed.has_value();
            return apiAnswer::countedPage<Page>(std::move(response));
        });
        EXPECT_EQ(byElement, whole);
        // As the texts a download stores (the later pages of a full sync): the texts of those
        // records, written again the same way, beside the same page without them.
        const auto storedOutcome = [](auto read) -> std::string {
            try {
                return read();
            } catch (const json::JsonReadError& e) {
                return std::string("error: ") + e.what();
            }
        };
        const auto textsOf = [](const auto& texts) {
            std::string all;
            for (const json::WrittenObject& written : texts)
                all += written.text + "\n";
            return all;
        };
        // For both decodings, the texts of the read records plus the page dumped without its data
        // must equal what countedWrittenPage gives.
        for (const bool byElements : {false, true}) {
            SCOPED_TRACE(byElements ? "element by element" : "whole body");
            const auto answer = [&] {
                ApiResponse response;
                response.body = byElements
                    ? ApiResponse::decodeBody(bytes, type, "data", response.listed)
                    : ApiResponse::decodeBody(bytes, type);
                return response;
            };
            const std::string records = storedOutcome([&] {
                Page page = apiAnswer::countedPage<Page>(answer());
                // "no data" marks an absent data member, so it is not mistaken for an empty list,
                // which yields no lines.
                std::string texts = "no data\n";
                if (page.data) {
                    texts.clear();
                    for (const auto& record : *page.data)
                        texts += json::writtenObject(*record).text + "\n";
                }
                // data is cleared so the dump that follows shows only the page's other members.
                page.data.reset();
                return texts + page.toJson().dump();
            });
            const std::string written = storedOutcome([&] {
                apiAnswer::WrittenPage<Page> page = apiAnswer::countedWrittenPage<Page>(answer());
                if (!page.texts)
                    return "no data\n" + page.page.toJson().dump();
                // Writing the stored records again must reproduce the texts exactly.
                EXPECT_EQ(textsOf(page.writeAgain()), textsOf(*page.texts));
                return textsOf(*page.texts) + page.page.toJson().dump();
            });
            EXPECT_EQ(written, records);
        }
        return listed;
    };
    // The first body mixes numbers sent as strings, nulls, nested objects, empty records and a
    // fractional id. The rest cover duplicate "data" keys, non-object elements, data as an object
    // or null, a missing meta, a top-level array, truncated text and an empty body.
    const char* const products[] = {
        R"({"data":[{"id":"12","name":"Caf\u00e9 \"Noir\"\n","price":"2.50","cost":null,)"
        R"("quantity":"abc","status":"1","type":null,"image":{"url":"x"},)"
        R"("image_upload":"/etc/passwd","category":{"id":2,"name":"Tea"},)"
        R"("variants":[{"id":1,"price":"1.5","is_sale":"true","image_upload":"x"},{}]},)"
        R"({"id":13,"name":null,"variants":[]},{},{"id":14.5,"extract_from":{"id":"9"}}],)"
        R"("links":{"next":null},"meta":{"current_page":1,"last_page":2,"total":"3"}})",
        R"({"meta":{"total":0},"data":[],"server_count":5})",
        R"({"data":[{"id":1}],"data":[{"id":2},{"id":3}],"meta":{"total":2}})",
        R"({"data":[{"id":1},5],"meta":{"total":2}})",
        R"({"data":[{"id":1},[]],"links":5,"meta":{"total":2}})",
        R"({"data":[{"name":7}],"meta":{"total":1}})",
        R"({"data":[{"id":1}],"meta":{"last_page":"2","total":1}})",
        R"({"data":{"id":1},"meta":{"total":1}})",
        R"({"data":null,"meta":{"total":1}})",
        R"({"data":[{"id":1}]})",
        R"([{"id":1}])",
        R"({"data":[)",
        "",
    };
    // The well-formed first body is also expected to be read element by element; the other bodies
    // are only checked for agreement.
    EXPECT_TRUE(compare(ProductsResponse {}, products[0]));
    for (const char* text : products)
        compare(ProductsResponse {}, text);
    const char* const customers[] = {
        R"({"data":[{"id":"7","avatar_upload":"/etc/shadow","avatar":{"x":1},"status":"1",)"
        R"("user":{"id":3,"name":"A"}},{"id":8,"user":null}],"meta":{"total":"2"}})",
        R"({"data":[{"id":7,"user":5}],"meta":{"total":1}})",
    };
    for (const char* text : customers)
        compare(CustomersResponse {}, text);
}

// A MalformedJson failure stays set on the backend, so both list calls below get the broken
// answer.
TEST_F(ApiOperationsTest, AnswerOfTheWrongShapeIsATypeError)
{
    test::Failure failure;
    failure.kind = test::Failure::Kind::MalformedJson;
    backend.setFailure(failure);
    EXPECT_THROW(test::await(apis->order.getOrders({})), json::JsonReadError);
    EXPECT_THROW(test::await(apis->supplier.getSuppliers({})), json::JsonReadError);
}

TEST_F(ApiOperationsTest, UploadsCarryOnlyTheProgramsOwnPictures)
{
    // The picture folder may not exist yet in a test run; mkpath creates it and succeeds if it is
    // already there.
    ASSERT_TRUE(QDir().mkpath(localPictures::folder()));
    const QString own = localPictures::folder() + QStringLiteral("/1700000000001.png");
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
    }
    // A second picture is written outside the program's folder. The customer update below must not
    // read its content.
    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath(QStringLiteral("1700000000002.png"));
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SECRET");
    }

    Product product;
    product.name = QStringLiteral("Tea");
    product.imageUpload = own;
    // Creating with a picture in the program's folder is expected to send a multipart part named
    // image, called upload.png, holding the file's bytes. A create adds no _method part.
    test::await(apis->product.insert(product));
    auto request = *backend.lastRequest();
    EXPECT_EQ(request.path, "/api/products");
    ASSERT_TRUE(request.part("image"));
    EXPECT_EQ(request.part("image")->fileName, "upload.png");
    EXPECT_EQ(request.part("image")->content, "PNGDATA");
    EXPECT_EQ(request.part("name")->content, "Tea");
    EXPECT_FALSE(request.part("_method"));

    Customer customer;
    customer.id = firstId("customers");
    customer.name = QStringLiteral("Ann");
    customer.avatarUpload = foreign;
    // The update is expected to come back with the sent name, go out as a POST carrying a _method
    // part of PUT, and send an empty avatar part for the outside path.
    const Customer updated = test::await(apis->customer.update(customer));
    EXPECT_EQ(updated.name, QStringLiteral("Ann"));
    request = *backend.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/customers/" + std::to_string(*customer.id));
    ASSERT_TRUE(request.part("avatar"));
    EXPECT_EQ(request.part("avatar")->fileName, "") << "a foreign path is never read";
    EXPECT_EQ(request.part("avatar")->content, "");
    EXPECT_EQ(request.part("_method")->content, "PUT");

    Customer second;
    second.name = QStringLiteral("Bo");
    second.uuid = QStringLiteral("c-2");
    second.syncType = QStringLiteral("create");
    second.avatarUpload = own;
    // A batch send numbers its multipart fields as data[i][field], one index per customer in list
    // order.
    const auto sent = test::await(apis->customer.sendTempCustomers({customer, second}));
    request = *backend.lastRequest();
    EXPECT_EQ(request.path, "/api/customers/send-temp");
    EXPECT_EQ(request.part("data[0][name]")->content, "Ann");
    EXPECT_EQ(request.part("data[1][name]")->content, "Bo");
    EXPECT_EQ(request.part("data[0][avatar]")->fileName, "");
    EXPECT_EQ(request.part("data[1][avatar]")->content, "PNGDATA");
    // Two successes are expected. The second, created here, comes back with an id and without its
    // syncType.
    ASSERT_TRUE(sent.successes);
    ASSERT_EQ(sent.successes->size(), 2u);
    EXPECT_TRUE((*sent.successes)[1]->id);
    EXPECT_FALSE((*sent.successes)[1]->syncType);
}

// A Qt message handler is a plain function pointer and cannot capture state, so captured lines go
// to this global. Each test clears it before use.
QStringList capturedLog;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLog << message;
}

TEST_F(ApiOperationsTest, SignInLogHoldsNeitherPasswordNorToken)
{
    // The HttpDetail is kept for the whole test. Even at the level where the last test shows
    // customer fields reaching the log, the password and tokens must stay out.
    const test::HttpDetail detail;
    client->addInterceptors({std::make_shared<LoggingInterceptor>()});
    capturedLog.clear();
    // The previous handler is restored before rethrowing, so a failed sign-in does not leave later
    // output flowing into capturedLog.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    LoginResponse answer;
    try {
        answer = test::await(apis->user.login(
            {QString::fromStdString(account.email), QString::fromStdString(account.password)}));
    } catch (...) {
        qInstallMessageHandler(previous);
        throw;
    }
    // This call sends the bearer header with the fixture's token, which the log must show masked.
    test::await(apis->user.getAuthUser());
    qInstallMessageHandler(previous);

    const QString log = capturedLog.join(u'\n');
    ASSERT_TRUE(answer.token);
    EXPECT_TRUE(log.contains(QStringLiteral("--> POST"))) << "the exchange is logged";
    EXPECT_TRUE(log.contains(QString::fromStdString(account.email)));
    EXPECT_FALSE(log.contains(QString::fromStdString(account.password)));
    EXPECT_FALSE(log.contains(*answer.token));
    EXPECT_FALSE(log.contains(token)) << "the bearer header is masked";
}

// At the default level the log of a download says what was asked and answered, and holds
// nothing of the customers it brought; their details are logged only when asked for.
TEST_F(ApiOperationsTest, TheDefaultLogOfADownloadHoldsNoCustomersData)
{
    // The collection is emptied and one customer with distinctive fields is added. Any of those
    // texts then appearing in the log can only come from this download.
    backend.clear(1, "customers");
    backend.add(1, "customers",
        Json {{"name", "Sokunthea Chan"}, {"phone", "+855 12 777 4321"},
            {"email", "sokunthea@example.com"}, {"address", "St. 271, Phnom Penh"}});
    client->addInterceptors({std::make_shared<LoggingInterceptor>()});
    // Captures the log of one customer download, restoring the previous handler on both success
    // and failure.
    const auto download = [&] {
        capturedLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        try {
            test::await(apis->customer.getCustomers({}));
        } catch (...) {
            qInstallMessageHandler(previous);
            throw;
        }
        qInstallMessageHandler(previous);
        return capturedLog.join(u'\n');
    };

    // No HttpDetail exists yet, so this download is logged at the default level.
    const QString log = download();
    EXPECT_TRUE(log.contains(QStringLiteral("--> GET "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("<-- 200 "))) << log.toStdString();
    for (const char* shown :
        {"+855 12 777 4321", "Sokunthea", "sokunthea@example.com", "Phnom Penh"})
        EXPECT_FALSE(log.contains(QString::fromUtf8(shown))) << shown;

    // Created only after the first download, so only the second download is logged with its
    // customers' details.
    const test::HttpDetail detail;
    EXPECT_TRUE(download().contains(QStringLiteral("+855 12 777 4321")));
}

} // namespace
