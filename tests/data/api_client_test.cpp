#include <functional>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <variant>

#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QRegularExpression>

#include <QSignalSpy>

#include <httplib.h>

#include "core/http/api_client.h"
#include "core/http/event_bus.h"
#include "core/http/query_string.h"
#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "data/network/interceptors/auth_interceptor.h"
#include "data/network/interceptors/error_interceptor.h"
#include "data/network/interceptors/logging_interceptor.h"
#include "data/network/interceptors/request_interceptor.h"
#include "modules/network/buffered_direct_proxies.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"
#include "support/fake_backend/self_signed_server.h"
#include "support/http_detail.h"
#include "support/resetting_proxy.h"

namespace {

using namespace std::chrono_literals;
using Kind = ApiException::Kind;

// Counts what the interceptors ask of the overlay.
class RecordingLoading final : public LoadingIndicator {
public:
    void show() override
    {
        ++shows;
        shown = true;
    }
    void hide() override
    {
        ++hides;
        shown = false;
    }
    int shows = 0;
    int hides = 0;
    bool shown = false;
};

// A client wired like the program's, with values the test can change between requests.
struct Wiring {
    std::optional<QString> token;
    std::optional<qint64> storeId;
    std::optional<QString> language;
    RecordingLoading loading;
    EventBus eventBus;
    QStringList log;
    std::unique_ptr<ApiClient> client;

    explicit Wiring(const QString& baseUrl, ApiClientConfig config = {})
    {
        config.baseUrl = baseUrl;
        client = std::make_unique<ApiClient>(config);
        AuthInterceptor::Providers providers {
            // Copies: QCoro 0.8 moves from an lvalue handed to co_return.
            [this]() -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(token);
            },
            [this]() -> QCoro::Task<std::optional<qint64>> {
                co_return std::optional<qint64>(storeId);
            },
            [this]() -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(language);
            },
        };
        client->addInterceptors({
            std::make_shared<RequestInterceptor>(loading),
            std::make_shared<ResponseInterceptor>(loading),
            std::make_shared<AuthInterceptor>(std::move(providers)),
            std::make_shared<ErrorInterceptor>(loading, eventBus),
            std::make_shared<LoggingInterceptor>([this](const QString& line) { log << line; }),
        });
    }
};

class ApiClientTest : public ::testing::Test {
protected:
    // Declared first so that it stops after the client (and its connections) are gone.
    test::FakeBackend backend;
    Wiring wiring {backend.baseUrl()};
    ApiClient& client = *wiring.client;

    std::exception_ptr failureOf(QCoro::Task<ApiResponse> task)
    {
        try {
            test::await(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        ADD_FAILURE() << "the call succeeded";
        return nullptr;
    }

    static std::string failureText(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) { }
        return {};
    }

    Kind kindOf(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const ApiException& e) {
            return e.kind();
        } catch (...) {
            ADD_FAILURE() << "not an ApiException";
        }
        return Kind::Unknown;
    }
};

TEST_F(ApiClientTest, HeadersAppearExactlyWhenTheirValuesExist)
{
    backend.setRequireAuth(false);
    test::await(client.get(client.url(QStringLiteral("/categories"))));
    auto request = *backend.lastRequest();
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_FALSE(request.header("Authorization"));
    EXPECT_FALSE(request.header("X-Localization"));
    EXPECT_FALSE(request.header("X-Store-ID"));

    wiring.token = QStringLiteral("");
    wiring.language = QStringLiteral("");
    test::await(client.get(client.url(QStringLiteral("/categories"))));
    request = *backend.lastRequest();
    EXPECT_FALSE(request.header("Authorization")) << "an empty token sends nothing";
    EXPECT_FALSE(request.header("X-Localization")) << "an empty language sends nothing";

    wiring.token = QStringLiteral("tok-1");
    wiring.language = QStringLiteral("km");
    wiring.storeId = 7;
    test::await(client.get(client.url(QStringLiteral("/categories"))));
    request = *backend.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(request.header("X-Localization"), "km");
    EXPECT_EQ(request.header("X-Store-ID"), "7");

    // A store or language switch shows on the very next request.
    wiring.storeId = 8;
    wiring.language = QStringLiteral("zh");
    test::await(client.post(client.url(QStringLiteral("/categories")), Json::object()));
    request = *backend.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(request.header("X-Store-ID"), "8");
    EXPECT_EQ(request.header("X-Localization"), "zh");
}

TEST_F(ApiClientTest, HeadersTheRequestBringsAreKept)
{
    backend.setRequireAuth(false);
    wiring.token = QStringLiteral("from-preferences");
    ApiRequest request {"GET", QUrl(client.url(QStringLiteral("/categories"))), {}, {}};
    request.headers.set("authorization", "Bearer own");
    request.headers.set("Accept", "text/plain");
    test::await(client.send(std::move(request)));
    const auto received = *backend.lastRequest();
    EXPECT_EQ(received.header("Authorization"), "Bearer own");
    EXPECT_EQ(received.header("Accept"), "text/plain");
}

TEST_F(ApiClientTest, LoadingOverlayShowsOnlyForRequestsThatWarrantIt)
{
    backend.setRequireAuth(false);
    struct Case {
        const char* method;
        const char* path;
        bool shows;
    };
    const Case cases[] = {
        {"GET", "/products", true},
        {"GET", "/user", false},
        {"GET", "/users", false},
        {"GET", "/users/store-users", false},
        {"POST", "/orders/send-temp", false},
        {"POST", "/customers/send-temp", false},
        {"DELETE", "/users/remove-from-store", true},
        {"POST", "/orders", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        wiring.loading.shows = 0;
        wiring.loading.hides = 0;
        ApiRequest request {c.method, QUrl(client.url(QString::fromUtf8(c.path))), {}, {}};
        if (std::string_view(c.method) != "GET")
            request.body = Json::object();
        try {
            test::await(client.send(std::move(request)));
        } catch (const ApiException&) {
            // Some of these need data the test did not seed; the overlay rule is the point.
        }
        EXPECT_EQ(wiring.loading.shows, c.shows ? 1 : 0);
        // Hides match shows: the overlay counts requests.
        EXPECT_EQ(wiring.loading.hides, wiring.loading.shows);
    }
}

TEST_F(ApiClientTest, FailedCallsHideTheOverlayAndPublishAnErrorEvent)
{
    QSignalSpy events(&wiring.eventBus, &EventBus::errorEvent);
    const auto error = failureOf(client.get(client.url(QStringLiteral("/products"))));
    EXPECT_EQ(failureKey(error), QStringLiteral("Unauthenticated."));
    EXPECT_FALSE(wiring.loading.shown);
    ASSERT_EQ(events.count(), 1);
    const auto event = events.first().first().value<ErrorEvent>();
    ASSERT_TRUE(event.response);
    EXPECT_EQ(event.response->statusCode, 401);
}

TEST(ApiClientPreparation, ARequestThatCannotBePreparedStillHidesTheOverlay)
{
    // The store id provider fails (a damaged stored store) after the overlay was shown.
    class FailingInterceptor final : public Interceptor {
    public:
        QCoro::Task<void> onRequest(ApiRequest&) override
        {
            throw std::runtime_error("stored store is damaged");
            co_return;
        }
    };
    Wiring wiring(QStringLiteral("http://127.0.0.1:9/api"));
    wiring.client->addInterceptors({std::make_shared<FailingInterceptor>()});
    const QString orders = wiring.client->url(QStringLiteral("/orders"));
    try {
        test::await(wiring.client->post(orders, Json::object()));
        ADD_FAILURE() << "the request was sent";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "stored store is damaged");
    }
    EXPECT_EQ(wiring.loading.shows, 1);
    EXPECT_EQ(wiring.loading.hides, 1);
    EXPECT_FALSE(wiring.loading.shown);
}

TEST_F(ApiClientTest, BackEndFailuresBecomeTheirTexts)
{
    wiring.token = QString::fromStdString(backend.issueToken(backend.addUser({}, "x")));
    struct Case {
        test::Failure::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {test::Failure::Kind::Validation, "The name field is required."},
        {test::Failure::Kind::Unauthenticated, "Unauthenticated."},
    };
    for (const Case& c : cases) {
        test::Failure failure;
        failure.kind = c.kind;
        failure.message = "The name field is required.";
        backend.setFailure(failure);
        const auto error = failureOf(
            client.post(client.url(QStringLiteral("/categories")), Json {{"name", ""}}));
        EXPECT_EQ(kindOf(error), Kind::BadResponse);
        EXPECT_EQ(failureKey(error), QString::fromUtf8(c.text));
        EXPECT_NE(Failure::kindOf(error), Failure::Kind::connection);
    }
}

// A failed server is said so in the cashier's language with its status, never by the status's
// English phrase ("Service Unavailable") that came with its HTML page.
TEST_F(ApiClientTest, AFailedServerIsToldWithItsStatus)
{
    // In English, so that each status shows in the text.
    struct English {
        English()
        {
            auto table = std::make_shared<AppLocalizations>(QLocale(QLocale::English));
            table->load();
            AppLocalizations::install(std::move(table));
        }
        ~English() { AppLocalizations::install(nullptr); }
    } english;
    wiring.token = QString::fromStdString(backend.issueToken(backend.addUser({}, "x")));
    for (const int status : {500, 502, 503}) {
        SCOPED_TRACE(status);
        test::Failure failure;
        failure.kind = test::Failure::Kind::ServerError;
        failure.status = status;
        backend.setFailure(failure);
        const auto error = failureOf(client.get(client.url(QStringLiteral("/categories"))));
        EXPECT_EQ(kindOf(error), Kind::BadResponse);
        const Failure shown = Failure::of(error);
        EXPECT_EQ(shown.kind, Failure::Kind::serverMessage);
        EXPECT_EQ(shown.text, translate("server_failed", {{QStringLiteral("code"), status}}));
    }
}

// A redirect to another address is never followed: the token and the store go nowhere else.
// To a read it is a refusal that says so; to a change an unknown outcome, as the back end may
// have stored it before redirecting.
TEST_F(ApiClientTest, ARedirectIsNotFollowedAndCarriesNoTokenElsewhere)
{
    test::FakeBackend elsewhere;
    elsewhere.setRequireAuth(false);
    wiring.token = QString::fromStdString(backend.issueToken(backend.addUser({}, "x")));
    wiring.storeId = 3;
    const struct {
        const char* name;
        std::string location;
    } targets[] = {
        {"another host and port", elsewhere.baseUrl().toStdString() + "/products?page=1"},
        {"the same origin", backend.baseUrl().toStdString() + "/products?page=2"},
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        test::Failure failure;
        failure.kind = test::Failure::Kind::Redirect;
        failure.location = target.location;
        backend.setFailure(failure);
        backend.clearRequests();
        const QString products = client.url(QStringLiteral("/products"));
        const auto read = failureOf(client.get(products));
        const auto write = failureOf(client.post(products, Json {{"name", "Tea"}}));
        for (const test::RecordedRequest& followed : elsewhere.requests())
            ADD_FAILURE() << followed.method << " followed to " << followed.path << " with "
                          << followed.header("Authorization").value_or("no token");
        EXPECT_EQ(backend.requests().size(), 2u) << "each request went out once, not again";

        ASSERT_TRUE(read && write);
        EXPECT_EQ(kindOf(read), Kind::BadResponse);
        EXPECT_EQ(Failure::of(read).text, translate("server_redirected"));
        EXPECT_EQ(Failure::kindOf(read), Failure::Kind::serverMessage);
        EXPECT_EQ(Failure::kindOf(write), Failure::Kind::outcomeUnknown);
        EXPECT_EQ(Failure::of(write).text, translate("server_redirected_change"));
        // The default log names where the answer pointed, its query masked.
        const QString named = QString::fromStdString(target.location).section(u'?', 0, 0);
        EXPECT_EQ(wiring.log.filter(QStringLiteral("redirected to ") + named).size(), 2)
            << wiring.log.join(u'\n').toStdString();
        EXPECT_TRUE(wiring.log.filter(QStringLiteral("no address")).isEmpty());
        wiring.log.clear();
    }
    backend.clearFailure();
}

// A header value that a header cannot carry as it is never goes out: a token with a line break
// (which would write a header of its own choosing) ends the sign-in before anything is sent; a
// language code past any header's length is left out.
TEST_F(ApiClientTest, AHeaderValueThatAHeaderCannotCarryIsNeverWritten)
{
    backend.setRequireAuth(false);
    const QString stores = client.url(QStringLiteral("/stores"));
    for (const QString& token : {QStringLiteral("T-owner\r\nX-Injected: from-login-answer"),
             QStringLiteral("T-owner\nX-Injected: x"), QString(9000, u'T')}) {
        SCOPED_TRACE(token.left(20).toStdString());
        wiring.token = token;
        backend.clearRequests();
        const auto refused = failureOf(client.get(stores));
        EXPECT_EQ(Failure::kindOf(refused), Failure::Kind::unauthenticated);
        EXPECT_EQ(Failure::of(refused).text, translate("sign_in_token_unusable"));
        EXPECT_TRUE(backend.requests().empty());
    }

    wiring.token = QStringLiteral("1|good-token");
    wiring.language = QString(200'003, u'k');
    backend.clearRequests();
    test::await(client.get(stores));
    ASSERT_TRUE(backend.lastRequest());
    EXPECT_EQ(backend.lastRequest()->header("Authorization"), "Bearer 1|good-token");
    EXPECT_FALSE(backend.lastRequest()->header("X-Localization"));
    EXPECT_FALSE(backend.lastRequest()->header("X-Injected"));
}

// The network's text of a failure repeats the address with its search text: it is masked
// there too, in the log and in what the failure carries.
TEST_F(ApiClientTest, AFailedRequestsTextHoldsNoSearchText)
{
    wiring.token = QString::fromStdString(backend.issueToken(backend.addUser({}, "x")));
    test::Failure failure;
    failure.kind = test::Failure::Kind::ServerError;
    backend.setFailure(failure);
    const QString orders = client.url(QStringLiteral("/orders"));
    const auto error = failureOf(client.get(orders,
        QList<QueryItem> {{QStringLiteral("search"), QStringLiteral("000006 Sok Dara")},
            {QStringLiteral("page"), QStringLiteral("1")}}));
    const QString log = wiring.log.join(u'\n');
    for (const QString& text : {log, QString::fromUtf8(std::string(failureText(error)))}) {
        EXPECT_TRUE(text.contains(QStringLiteral("search=******&page=******")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("000006"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Dara"))) << text.toStdString();
    }
}

TEST_F(ApiClientTest, MalformedJsonArrivesAsTextForTheReaderToRefuse)
{
    backend.setRequireAuth(false);
    test::Failure failure;
    failure.kind = test::Failure::Kind::MalformedJson;
    backend.setFailure(failure);
    const ApiResponse response = test::await(client.get(client.url(QStringLiteral("/products"))));
    EXPECT_TRUE(response.body.is_string());
    EXPECT_EQ(response.bodyText(), QStringLiteral("{\"data\": ["));
}

// An answer whose body cannot be decoded (a corrupt compressed body, a wrong Content-Encoding)
// did arrive: to a read it is malformed, to a change an unknown outcome (the back end applied
// it), never a connection failure that would have the change sent again.
TEST_F(ApiClientTest, AnAnswerThatCannotBeDecodedIsMalformedOrOfUnknownOutcome)
{
    backend.setRequireAuth(false);
    wiring.storeId = 3;
    for (const auto kind :
        {test::Failure::Kind::CorruptGzip, test::Failure::Kind::MislabelledEncoding}) {
        SCOPED_TRACE(int(kind));
        test::Failure failure;
        failure.kind = kind;
        failure.times = 1;
        backend.setFailure(failure);
        const auto read = failureOf(client.get(client.url(QStringLiteral("/products"))));
        EXPECT_EQ(Failure::kindOf(read), Failure::Kind::local);
        EXPECT_EQ(failureKey(read), QStringLiteral("server_data_unreadable"));

        backend.setFailure(failure);
        const std::size_t before = backend.records(3, "categories").size();
        const auto write = failureOf(
            client.post(client.url(QStringLiteral("/categories")), Json {{"name", "Tea"}}));
        EXPECT_EQ(kindOf(write), Kind::OutcomeUnknown);
        EXPECT_EQ(Failure::kindOf(write), Failure::Kind::outcomeUnknown);
        EXPECT_EQ(backend.records(3, "categories").size(), before + 1) << "it was applied";
    }
}

// A change answered with success in JSON cut short was applied all the same: its outcome is
// unknown. A read keeps such a body as text for its reader to refuse.
TEST_F(ApiClientTest, AChangeAnsweredInBrokenJsonIsOfUnknownOutcome)
{
    backend.setRequireAuth(false);
    wiring.storeId = 3;
    test::Failure failure;
    failure.kind = test::Failure::Kind::TruncatedJson;
    failure.times = 1;
    backend.setFailure(failure);
    const std::size_t before = backend.records(3, "categories").size();
    const auto write
        = failureOf(client.post(client.url(QStringLiteral("/categories")), Json {{"name", "Tea"}}));
    EXPECT_EQ(Failure::kindOf(write), Failure::Kind::outcomeUnknown);
    EXPECT_EQ(backend.records(3, "categories").size(), before + 1) << "it was applied";

    backend.setFailure(failure);
    const ApiResponse read = test::await(client.get(client.url(QStringLiteral("/categories"))));
    EXPECT_TRUE(read.body.is_string());
}

// The back end compresses its JSON as web servers do: the client asks for brotli and reads the
// page it carries.
TEST_F(ApiClientTest, CompressedAnswersAreReadAsTheJsonTheyCarry)
{
    backend.setRequireAuth(false);
    wiring.storeId = 3;
    for (int i = 1; i <= 100; ++i)
        backend.add(3, "customers", Json {{"name", "Customer " + std::to_string(i)}});
    const ApiResponse response
        = test::await(client.get(client.url(QStringLiteral("/customers?per_page=100"))));
    EXPECT_NE(backend.lastRequest()->header("Accept-Encoding").value_or("").find("br"),
        std::string::npos);
    ASSERT_EQ(response.body["data"].size(), 100u);
    EXPECT_EQ(response.body["data"][99]["name"], "Customer 100");

    httplib::Client raw("127.0.0.1", backend.port());
    raw.set_decompress(false);
    const std::vector<std::pair<std::string, std::string>> cases
        = {{"gzip, deflate, br", "br"}, {"gzip, deflate", "gzip"}, {"", ""}};
    for (const auto& [accepted, encoding] : cases) {
        const auto answer = raw.Get(
            "/api/customers?per_page=100", {{"Accept-Encoding", accepted}, {"X-Store-ID", "3"}});
        ASSERT_TRUE(answer) << accepted;
        EXPECT_EQ(answer->get_header_value("Content-Encoding"), encoding) << accepted;
        if (encoding.empty())
            EXPECT_EQ(Json::parse(answer->body)["data"].size(), 100u);
        else
            EXPECT_LT(answer->body.size(), 2000u) << accepted;
    }
}

// An answer larger than the client takes is malformed: dropped as it arrives, never held whole.
// The limit counts the answer as it reads, not as it travelled compressed.
TEST_F(ApiClientTest, AnAnswerPastTheSizeLimitIsMalformed)
{
    backend.setRequireAuth(false);
    backend.add(3, "products", Json {{"name", "Tea"}, {"description", std::string(300'000, 'd')}});
    ApiClientConfig config;
    config.maxAnswerBytes = 100'000;
    Wiring limited(backend.baseUrl(), config);
    limited.storeId = 3;
    const QString products = limited.client->url(QStringLiteral("/products"));
    EXPECT_THROW(test::await(limited.client->get(products)), MalformedAnswerError);
    EXPECT_EQ(limited.loading.shows, 1);
    EXPECT_EQ(limited.loading.hides, 1) << "the overlay ends with the dropped answer";

    wiring.storeId = 3;
    const ApiResponse whole = test::await(client.get(products));
    EXPECT_EQ(whole.body["data"][0]["description"].get<std::string>().size(), 300'000u);
}

TEST(ApiClientFailures, ClosedPortIsAConnectionError)
{
    Wiring wiring(test::FakeBackend::closedBaseUrl());
    std::exception_ptr error;
    try {
        test::await(wiring.client->get(wiring.client->url(QStringLiteral("/products"))));
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(Failure::kindOf(error), Failure::Kind::connection);
    EXPECT_EQ(failureKey(error), QStringLiteral("connection_timeout"));
    EXPECT_FALSE(wiring.loading.shown);
}

TEST(ProxyLookUp, ADirectConnectionIsNamedAsTheApplicationsProxyAndASetProxyIsKept)
{
    // The transport's managers look their proxies up here: "the application's proxy" in place
    // of "none" has Qt read answers through a buffered socket that still connects straight to
    // the server; a proxy the application sets must still be the one used. (Qt sends requests
    // to loopback straight whatever the proxy, so this is shown on the look-up itself.)
    BufferedDirectProxies lookUp;
    const QNetworkProxyQuery query(QUrl(QStringLiteral("https://pos.example.test/api/products")));
    const QList<QNetworkProxy> direct = lookUp.queryProxy(query);
    ASSERT_FALSE(direct.isEmpty());
    for (const QNetworkProxy& proxy : direct) {
        EXPECT_EQ(proxy.type(), QNetworkProxy::DefaultProxy);
        EXPECT_TRUE(proxy.hostName().isEmpty());
    }

    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.shop.test"), 3128));
    const QList<QNetworkProxy> set = lookUp.queryProxy(query);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    ASSERT_EQ(set.size(), 1);
    EXPECT_EQ(set.front().type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(set.front().hostName(), QStringLiteral("proxy.shop.test"));
    EXPECT_EQ(set.front().port(), 3128);
}

TEST(ApiClientFailures, SilenceAfterTheRequestIsAReceiveTimeout)
{
    test::FakeBackend backend;
    backend.setRequireAuth(false);
    test::Failure failure;
    failure.kind = test::Failure::Kind::Delay;
    failure.delay = 3s;
    backend.setFailure(failure);
    {
        ApiClientConfig config;
        config.receiveTimeout = 200ms;
        Wiring wiring(backend.baseUrl(), config);
        ApiClient& client = *wiring.client;
        const QString products = client.url(QStringLiteral("/products"));
        // Requests without a body (check-in, deletes) must time out like the others.
        const std::vector<std::pair<const char*, std::function<QCoro::Task<ApiResponse>()>>> cases
            = {
                {"GET", [&] { return client.get(products); }},
                {"POST with body", [&] { return client.post(products, Json::object()); }},
                {"POST without body", [&] { return client.post(products); }},
                {"DELETE", [&] { return client.deleteRequest(products + QStringLiteral("/1")); }},
            };
        for (const auto& [name, request] : cases) {
            SCOPED_TRACE(name);
            std::exception_ptr error;
            try {
                test::await(request(), 2s);
            } catch (...) {
                error = std::current_exception();
            }
            ASSERT_TRUE(error);
            EXPECT_EQ(failureKey(error), QStringLiteral("receive_timeout"));
            EXPECT_NE(Failure::kindOf(error), Failure::Kind::connection);
        }
    }
    backend.clearFailure();
}

// The receive time-out is the longest silence, not the longest answer: an answer that keeps
// coming in small parts, each sooner than the time-out, arrives whole however long it takes in
// all, and one that stops halfway ends as a receive time-out once the silence has lasted.
TEST(ApiClientFailures, AnAnswerThatKeepsComingIsReadWholeAndOneThatStopsTimesOut)
{
    // Each pause is far below the time-out, so a slow machine (a sanitizer build under load)
    // still delivers every part in time; the parts together outlast it.
    constexpr int parts = 25;
    constexpr auto pause = 60ms;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    httplib::Server server;
    server.Get("/api/slow", [&](const httplib::Request& request, httplib::Response& response) {
        const bool stalls = request.has_param("stall");
        // A type that is JSON but that the server does not compress, so each part goes out
        // as it is written.
        response.set_chunked_content_provider(
            "application/vnd.pos-test+json", [&, stalls](size_t, httplib::DataSink& sink) {
                sink.write("[0", 2);
                for (int part = 1; part < parts; ++part) {
                    if (stalls && part == parts / 2) {
                        std::unique_lock lock(mutex);
                        released.wait(lock, [&] { return release; });
                        return false;
                    }
                    std::this_thread::sleep_for(pause);
                    const std::string text = "," + std::to_string(part);
                    sink.write(text.data(), text.size());
                }
                sink.write("]", 1);
                sink.done();
                return true;
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    {
        ApiClientConfig config;
        config.receiveTimeout = 1000ms;
        ASSERT_GT(pause * parts, config.receiveTimeout) << "the whole answer outlasts the time-out";
        Wiring wiring(QStringLiteral("http://127.0.0.1:%1/api").arg(port), config);
        ApiClient& client = *wiring.client;

        const auto fetch = [&](const QByteArray& query) -> std::variant<Json, QString> {
            try {
                return test::await(client.get(client.url(QStringLiteral("/slow")), query), 5s).body;
            } catch (...) {
                return failureKey(std::current_exception());
            }
        };
        Json whole = Json::array();
        for (int part = 0; part < parts; ++part)
            whole.push_back(part);
        EXPECT_EQ(fetch({}), (std::variant<Json, QString>(whole)));
        EXPECT_EQ(fetch("stall"), (std::variant<Json, QString>(QStringLiteral("receive_timeout"))));
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    server.stop();
    serving.join();
}

// What Qt itself warned of while a test ran.
QStringList& qtWarnings()
{
    static QStringList warnings;
    return warnings;
}

void noteQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        qtWarnings() << message;
}

// Also: Qt asks the body to rewind before it would send the request again, and is refused
// without a warning of its own (it used to log "Cannot call seek on a sequential device" for
// every such request).
TEST(ApiClientFailures, ARequestThatChangesDataIsSentAtMostOnce)
{
    test::FakeBackend backend;
    backend.setRequireAuth(false);
    qtWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(noteQtWarning);
    {
        test::ResettingProxy proxy(backend.port());
        Wiring wiring(proxy.baseUrl());
        ApiClient& client = *wiring.client;
        const QString orders = client.url(QStringLiteral("/orders"));
        // A kept-alive connection first, as at a till that has been selling for a while.
        test::await(client.get(orders));
        ASSERT_EQ(proxy.forwarded(), 1);

        MultipartForm form;
        form.addText(QStringLiteral("name"), QByteArrayLiteral("Tea"));
        const std::vector<std::pair<const char*, std::function<QCoro::Task<ApiResponse>()>>> cases
            = {
                {"POST with body",
                    [&] {
                        return client.post(orders, Json {{"total", 5}});
                    }},
                {"POST without body", [&] { return client.post(orders); }},
                {"PUT multipart", [&] { return client.put(orders, form); }},
                {"DELETE", [&] { return client.deleteRequest(orders + QStringLiteral("/1")); }},
            };
        for (const auto& [name, request] : cases) {
            SCOPED_TRACE(name);
            const int before = proxy.forwarded();
            // The back end applies the request; its answer is lost on the way back.
            proxy.loseAnswers(1);
            std::exception_ptr error;
            try {
                test::await(request(), 5s);
            } catch (...) {
                error = std::current_exception();
            }
            EXPECT_EQ(proxy.forwarded() - before, 1) << "the request reached the back end once";
            ASSERT_TRUE(error) << "a lost answer is no success";
            EXPECT_EQ(failureKey(error), QStringLiteral("request_outcome_unknown"));
            EXPECT_NE(Failure::kindOf(error), Failure::Kind::connection)
                << "not taken for an unreachable back end, which would keep it for a replay";
        }
    }
    qInstallMessageHandler(previous);
    for (const QString& warning : qtWarnings())
        EXPECT_FALSE(warning.contains(QStringLiteral("seek"))) << warning.toStdString();
}

TEST(ApiClientFailures, SelfSignedCertificateIsRefused)
{
    test::SelfSignedServer server;
    Wiring wiring(server.baseUrl());
    std::exception_ptr error;
    try {
        test::await(wiring.client->get(wiring.client->url(QStringLiteral("/stores"))));
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(failureKey(error), QStringLiteral("Incorrect certificate"));
    EXPECT_NE(Failure::kindOf(error), Failure::Kind::connection);
}

TEST_F(ApiClientTest, BodiesTravelAsJsonOrMultipart)
{
    backend.setRequireAuth(false);
    test::await(client.post(
        client.url(QStringLiteral("/categories")), Json {{"name", "Drinks"}, {"price", 5.0}}));
    auto request = *backend.lastRequest();
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"name":"Drinks","price":5.0})");

    const Json map = {{"name", "Ann"}, {"avatar", nullptr}, {"tags", Json::array({"a", "b"})},
        {"data", Json::array({Json {{"name", "Bo"}, {"image", nullptr}}})},
        {"category", Json {{"id", 3}}}, {"active", true}};
    const auto form = MultipartForm::fromMap(map, {{QStringLiteral("data[0][image]"), "PNG"}});
    test::await(client.post(client.url(QStringLiteral("/customers")), form));
    request = *backend.lastRequest();
    EXPECT_EQ(request.header("Content-Type")->rfind("multipart/form-data; boundary=", 0), 0u);
    ASSERT_TRUE(request.part("avatar"));
    EXPECT_EQ(request.part("avatar")->content, "");
    EXPECT_EQ(request.part("avatar")->fileName, "") << "an absent file is an empty text field";
    ASSERT_TRUE(request.part("data[0][image]"));
    EXPECT_EQ(request.part("data[0][image]")->fileName, "upload.png");
    EXPECT_EQ(request.part("data[0][image]")->contentType, "application/octet-stream");
    EXPECT_EQ(request.part("data[0][image]")->content, "PNG");
    EXPECT_EQ(request.part("data[0][name]")->content, "Bo");
    EXPECT_EQ(request.part("category[id]")->content, "3");
    EXPECT_EQ(request.part("active")->content, "true");
    int tags = 0;
    for (const auto& part : request.parts)
        tags += part.name == "tags" ? 1 : 0;
    EXPECT_EQ(tags, 2) << "plain list elements travel under the bare name";
}

TEST_F(ApiClientTest, LogShowsTheExchangeWithoutCredentials)
{
    const test::HttpDetail detail;
    const qint64 id = backend.addUser(Json {{"email", "a@b.c"}}, "s3cret-pass");
    wiring.token = QStringLiteral("old-token-value");
    test::await(client.post(client.url(QStringLiteral("/login")),
        Json {{"email", "a@b.c"}, {"password", "s3cret-pass"},
            {"nested", Json {{"confirm_password", "s3cret-pass"}}}}));
    const QString log = wiring.log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("--> POST ") + client.url(QStringLiteral("/login"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Authorization:******")));
    EXPECT_TRUE(log.contains(QStringLiteral("<-- 200 OK")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"email\": \"a@b.c\"")));
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret-pass")));
    EXPECT_FALSE(log.contains(QStringLiteral("old-token-value")));
    const std::string issued = std::to_string(id) + "|fake-token-";
    EXPECT_FALSE(log.contains(QString::fromStdString(issued))) << "the answer's token is masked";
}

TEST(LoggingInterceptor, BodiesOfAnyShapeAreMaskedAndCut)
{
    const test::HttpDetail detail;
    QStringList lines;
    LoggingInterceptor logging([&](const QString& line) { lines << line; });
    ApiRequest request {"POST", QUrl(QStringLiteral("http://h/api/login")), {}, {}};
    ApiResponse response;
    response.statusCode = 200;
    // A login answer cut short: not JSON, so it arrives as text.
    response.body = Json(R"({"data":{"name":"Dara"},"token": "tok-secret-1", "password":"pw-sec)");
    logging.onResponse(request, response);
    response.body = Json("token=tok-secret-2&user=5");
    logging.onResponse(request, response);
    const QString log = lines.join(u'\n');
    EXPECT_FALSE(log.contains(QStringLiteral("tok-secret"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("pw-sec")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"name\":\"Dara\"")));

    lines.clear();
    const std::string big(200000, 'x');
    response.body = Json(big);
    logging.onResponse(request, response);
    response.body = Json {{"data", big}};
    logging.onResponse(request, response);
    request.body = Json::array({big});
    test::await(logging.onRequest(request));
    qsizetype logged = 0;
    for (const QString& line : lines)
        logged += line.size();
    EXPECT_LT(logged, 3 * (LoggingInterceptor::maxLoggedBodyChars + 1000))
        << "each of the three bodies is cut to a few kilobytes";
}

// A large answer is cut without being turned into text whole: the logged start and the count of
// characters left out are those of the whole pretty-printed answer, counted in UTF-16 as Qt
// counts, also when a character beyond the basic plane straddles the cut or a secret is masked.
TEST(LoggingInterceptor, ALargeAnswerIsCutAsTheWholeTextWouldBe)
{
    const test::HttpDetail detail;
    const auto logged = [](const Json& body) {
        QStringList lines;
        LoggingInterceptor logging([&](const QString& line) { lines << line; });
        ApiRequest request {"GET", QUrl(QStringLiteral("http://h/api/products")), {}, {}};
        ApiResponse response;
        response.statusCode = 200;
        response.body = body;
        logging.onResponse(request, response);
        const qsizetype from = lines.indexOf(QStringLiteral("<-- Response payload")) + 1;
        return lines.mid(from, lines.size() - from - 1).join(u'\n');
    };
    const auto expected = [](const Json& shown) {
        const QString whole = QString::fromStdString(shown.dump(2));
        const qsizetype limit = LoggingInterceptor::maxLoggedBodyChars;
        if (whole.size() <= limit)
            return whole;
        return whole.left(limit)
            + QStringLiteral("\n... (%1 more characters)").arg(whole.size() - limit);
    };
    const std::string khmer = "\xe1\x9e\x80"; // one unit in UTF-16, three bytes in UTF-8
    const std::string emoji = "\xf0\x9f\x98\x80"; // two units, four bytes
    for (int shift = 0; shift < 3; ++shift) {
        std::string name(size_t(shift), 'a');
        for (int i = 0; i < 2000; ++i)
            name += khmer;
        for (int i = 0; i < 3000; ++i)
            name += emoji;
        const Json page = {{"data", Json::array({{{"name", name}, {"id", 1}}})}};
        EXPECT_EQ(logged(page), expected(page)) << "shift " << shift;
        Json withSecret = page;
        withSecret["data"][0]["token"] = "tok-secret";
        Json masked = withSecret;
        masked["data"][0]["token"] = LoggingInterceptor::mask;
        EXPECT_EQ(logged(withSecret), expected(masked));
    }
    const Json small = {{"data", "short"}, {"token", nullptr}};
    EXPECT_EQ(logged(small), expected(small));

    // The part past the cut is counted, not written: every kind of value must count as the
    // serializer writes it. Each body is padded so that the odd values lie past the cut.
    const std::string pad(LoggingInterceptor::maxLoggedBodyChars, 'p');
    const std::vector<Json> tails = {
        Json::object(),
        Json::array(),
        Json {{"empty", Json::object()}, {"none", Json::array()}, {"null", nullptr}},
        Json {{"t", true}, {"f", false}, {"neg", -1234567}, {"min", INT64_MIN}},
        Json {{"big", UINT64_MAX}, {"zero", 0}, {"u", 7u}},
        Json {{"reals", {0.0, -0.0, 1.5, 5.0, 1e300, 1e-7, 123456789.125, -2.5e-300}}},
        Json {{"odd", std::numeric_limits<double>::infinity()},
            {"nan", std::numeric_limits<double>::quiet_NaN()}},
        Json {{"escapes", "quote \" back \\ nl \n tab \t cr \r bs \b ff \f"}},
        Json {{"controls", std::string("\x01\x1f\x7f end", 7)}},
        Json {{"k\"ey\n\xe1\x9e\x80", "\xf0\x9f\x98\x80\xe1\x9e\x80/"}},
        Json {{"deep", {{"a", {{"b", Json::array({Json::array({1, 2}), Json::object(), "x"})}}}}}},
        Json::array({nullptr, Json::array({Json::array()}), {{"password", "pw"}}}),
    };
    for (const Json& tail : tails) {
        const Json page = {{"pad", pad}, {"tail", tail}};
        Json shown = page;
        if (tail.is_array() && tail.size() == 3)
            shown["tail"][2]["password"] = LoggingInterceptor::mask;
        EXPECT_EQ(logged(page), expected(shown)) << tail.dump();
    }

    // Texts are counted a word of eight bytes at a time: an odd character at every place of
    // texts of every length up to past two words.
    Json texts = Json::array();
    for (const char* odd :
        {"", "\"", "\\", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xe1\x9e\x80", "\xf0\x9f\x98\x80"}) {
        for (size_t size = 0; size <= 17; ++size) {
            for (size_t at = 0; at <= size; ++at)
                texts.push_back(std::string(at, 'a') + odd + std::string(size - at, 'b'));
        }
    }
    const Json page = {{"pad", pad}, {"tail", texts}};
    EXPECT_EQ(logged(page), expected(page));
}

// An answer whose list came element by element (ApiResponse::listed) is logged as the whole
// body is: the same start, the same masking. The elements past the cut are neither built nor
// counted, so where the list was cut the note names the list's length in place of the number of
// characters left out.
TEST(LoggingInterceptor, AListReadElementByElementIsLoggedAsTheWholeBody)
{
    const test::HttpDetail detail;
    const auto logged = [](const std::string& text, bool byElement) {
        QStringList lines;
        LoggingInterceptor logging([&](const QString& line) { lines << line; });
        ApiRequest request {"GET", QUrl(QStringLiteral("http://h/api/products")), {}, {}};
        ApiResponse response;
        response.statusCode = 200;
        const QByteArray bytes = QByteArray::fromStdString(text);
        const QByteArray type("application/json");
        if (byElement)
            response.body = ApiResponse::decodeBody(bytes, type, "data", response.listed);
        else
            response.body = ApiResponse::decodeBody(bytes, type);
        EXPECT_EQ(response.listed.has_value(), byElement);
        logging.onResponse(request, response);
        return lines;
    };
    const auto page = [](int count, int secretAt, const std::string& name) {
        Json data = Json::array();
        for (int i = 0; i < count; ++i) {
            Json product = {{"id", i}, {"name", name + std::to_string(i)}, {"price", 1.25 * i},
                {"variants", Json::array({{{"id", i}, {"is_sale", true}}})}};
            if (i == secretAt)
                product["token"] = "tok-secret";
            data.push_back(std::move(product));
        }
        return Json {
            {"links", {{"next", nullptr}}}, {"data", std::move(data)}, {"meta", {{"total", count}}}}
            .dump();
    };
    const std::string emoji = "\xf0\x9f\x98\x80";
    std::string khmer;
    for (int i = 0; i < 300; ++i)
        khmer += "\xe1\x9e\x80"; // three bytes, one unit: the cut lies past the first bytes tried
    const std::string longName(LoggingInterceptor::maxLoggedBodyChars + 10, 'n');
    const std::string bodies[] = {
        R"({"data":[{"id":1,"name":"Tea"}],"meta":{"total":1}})",
        R"({"links":{},"data":[],"meta":{}})",
        R"({"data":[1,"two",null,[3]],"password":"pw"})",
        page(100, -1, "Product " + emoji),
        page(100, 60, "Product "),
        page(100, 0, "Product "),
        page(2, -1, longName),
        page(100, 2, khmer),
    };
    // `elements`: the list's length where the list is cut, 0 where the whole body is shown.
    const auto expectLoggedAsWhole = [&](const std::string& body, int elements) {
        QStringList byElement = logged(body, true);
        QStringList whole = logged(body, false);
        const QString note = QStringLiteral("... (cut; \"data\" holds %1 elements)").arg(elements);
        const qsizetype at = byElement.indexOf(note);
        EXPECT_EQ(at >= 0, elements > 0) << byElement.join(u'\n').toStdString();
        if (at >= 0) {
            EXPECT_TRUE(whole.value(at).startsWith(QStringLiteral("... (")));
            EXPECT_TRUE(whole.value(at).endsWith(QStringLiteral(" more characters)")));
            byElement.removeAt(at);
            whole.removeAt(at);
        }
        EXPECT_EQ(byElement, whole);
        EXPECT_FALSE(byElement.join(u'\n').contains(QStringLiteral("tok-")));
    };
    for (const auto& [body, elements] : std::vector<std::pair<std::string, int>> {{bodies[0], 0},
             {bodies[1], 0}, {bodies[2], 0}, {bodies[3], 100}, {bodies[4], 100}, {bodies[5], 100},
             {bodies[6], 2}, {bodies[7], 100}}) {
        SCOPED_TRACE(body.substr(0, 80));
        expectLoggedAsWhole(body, elements);
    }

    // Each odd element prints as its built value, alone and after a long first element that
    // leaves it past the cut.
    const std::string odd[] = {
        R"({"s":"quote \" back \\ nl \n tab \t bs \b ff \f cr \r \u0001 \u001f \u007f /"})",
        "{\"k\xe1\x9e\x80y\":\"\xf0\x9f\x98\x80\xe1\x9e\x80\",\"\":\"\"}",
        R"({"pair":"\ud83d\ude00"})",
        R"({"a":{"b":[[1,2],{},[],null,"x",true,false]},"e":{},"l":[]})",
        R"({"r":[0.0,-0.0,1.5,5.0,1e300,1e-7,123456789.125,-2.5e-300,1.7976931348623157e308,)"
        R"(5e-324,-0]})",
        R"({"i":[-9223372036854775808,9223372036854775807,0,-1],"u":18446744073709551615})",
        R"({"id":1,"name":"a","id":"a longer value than the first"})",
        R"({"token":"tok-x","token":null,"n":1})",
        R"({"token":null,"token":"tok-y"})",
        R"({"a":{"x":1,"y":2,"x":[1,2,3]}})",
        R"({"list":[{"p":1,"p":{"q":"long"}}]})",
        R"({"":1,"":"two"})",
        R"({"password":null,"token":"tok-z","new_password":{"deep":1},"ok":"x"})",
        R"({"image_upload":"a.png","n":{"avatar_upload":null,"image_upload":1,"k":2}})",
        R"({"image_upload":1,"image_upload":2})",
        R"({"image_upload":1,"name":"n","image_upload":2,"name":"m"})",
        R"({"image_upload":1})",
        R"({"n":{"image_upload":1},"l":[{"image_upload":2},{"image_upload":3,"k":"v"}]})",
        R"({"token":{"a":1,"a":2},"image_upload":1,"password":[{"x":1}]})",
        R"({"deep":{"inner":{"a":1,"b":2,"a":3}},"token":"tok-w"})",
        R"({})",
        R"([])",
        R"([{}])",
        R"("")",
        R"(12)",
        R"(null)",
        R"(true)",
    };
    const std::string first = R"({"name":")" + longName + R"("})";
    for (const std::string& element : odd) {
        for (const std::string& body : {R"({"data":[)" + element + "]}",
                 R"({"data":[)" + first + "," + element + "," + element + R"(],"meta":{}})"}) {
            SCOPED_TRACE(body.substr(body.size() > 200 ? body.size() - 200 : 0));
            expectLoggedAsWhole(body, body.size() > first.size() ? 3 : 0);
        }
    }
}

// While it lives, the messages of the "pos.http" category go to `messages` instead of the
// console; the handler before it comes back however the test ends.
struct HttpMessages {
    static inline QStringList messages;
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QByteArray(context.category) == "pos.http")
                messages << message;
        });
    HttpMessages() { messages.clear(); }
    ~HttpMessages() { qInstallMessageHandler(previous); }
    HttpMessages(const HttpMessages&) = delete;
    HttpMessages& operator=(const HttpMessages&) = delete;
};

// Without a print function each stage of an exchange is one message of the "pos.http"
// category, its lines joined: what was asked and answered, and how long it took; headers and
// bodies only with the category's debug messages on. With its info messages off, nothing is
// written.
TEST(LoggingInterceptor, EachStageIsOneMessageAndNoneWhileSwitchedOff)
{
    HttpMessages captured;
    QStringList& messages = HttpMessages::messages;
    LoggingInterceptor logging;
    ApiRequest request {"GET", QUrl(QStringLiteral("http://h/api/products")), {}, {}};
    request.headers.set("Accept", "application/json");
    ApiResponse response;
    response.statusCode = 200;
    response.statusMessage = QStringLiteral("OK");
    response.headers.emplace_back("Vary", "Accept, Origin");
    response.body = Json {{"data", Json::array({{{"id", 1}}})}};
    const auto exchange = [&] {
        test::await(logging.onRequest(request));
        logging.onResponse(request, response);
        logging.onError(
            request, ApiException(ApiException::Kind::ReceiveTimeout, QStringLiteral("late")));
    };
    const QRegularExpression answered(
        QStringLiteral(R"(^<-- 200 OK GET http://h/api/products \(\d+ ms\))"));

    exchange();
    ASSERT_EQ(messages.size(), 3) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("--> GET http://h/api/products"));
    EXPECT_TRUE(answered.match(messages[1]).hasMatch()) << messages[1].toStdString();
    EXPECT_FALSE(messages[1].contains(u'\n')) << "no headers, no body";
    EXPECT_TRUE(messages[2].startsWith(
        QStringLiteral("[http] <-- HTTP FAILED: GET http://h/api/products: ")));

    messages.clear();
    {
        const test::HttpDetail detail;
        exchange();
    }
    ASSERT_EQ(messages.size(), 3) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[0],
        QStringLiteral("--> GET http://h/api/products\n[http] [HEADERS]\nAccept:application/json\n"
                       "[http] --> END GET"));
    EXPECT_TRUE(answered.match(messages[1]).hasMatch()) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].endsWith(
        QStringLiteral(" ms)\n[http] [HEADER]\nVary:[Accept, Origin]\n"
                       "[http] [HEADERS]<-- END GET\n<-- Response payload\n{\n  \"data\": [\n"
                       "    {\n      \"id\": 1\n    }\n  ]\n}\n[http] <-- END HTTP")))
        << messages[1].toStdString();

    messages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("pos.http.info=false"));
    exchange();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A search's text is customer data (a name, a phone number): the default log shows the names of
// an address's query and masks their values, in every stage; the debug level shows them whole.
TEST(LoggingInterceptor, TheDefaultLogMasksTheValuesOfAQuery)
{
    HttpMessages captured;
    QStringList& messages = HttpMessages::messages;
    LoggingInterceptor logging;
    ApiRequest request {"GET",
        QUrl(QStringLiteral("http://h/api/orders?search=Sok%20Dara%20012345678&page=2&empty=")), {},
        {}};
    ApiResponse response;
    response.statusCode = 200;
    const auto exchange = [&] {
        test::await(logging.onRequest(request));
        logging.onResponse(request, response);
        logging.onError(
            request, ApiException(ApiException::Kind::ReceiveTimeout, QStringLiteral("late")));
    };

    exchange();
    ASSERT_EQ(messages.size(), 3);
    const QString masked
        = QStringLiteral("GET http://h/api/orders?search=******&page=******&empty=");
    for (const QString& message : messages) {
        EXPECT_TRUE(message.contains(masked)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Dara"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("012345678"))) << message.toStdString();
    }

    messages.clear();
    {
        const test::HttpDetail detail;
        exchange();
    }
    ASSERT_EQ(messages.size(), 3);
    for (const QString& message : messages)
        EXPECT_TRUE(message.contains(QStringLiteral("search=Sok%20Dara%20012345678&page=2")))
            << message.toStdString();
}

// The console's message of a stage is the lines a print function gets, joined: a payload's
// lines one by one, while a header Qt joined with a line feed (repeated cookies) or a body that
// is not JSON stays one line of its own.
TEST(LoggingInterceptor, TheConsoleMessageIsThePrintedLinesJoined)
{
    const test::HttpDetail detail;
    HttpMessages captured;
    QStringList& messages = HttpMessages::messages;
    QStringList printed;
    LoggingInterceptor console;
    LoggingInterceptor lines([&](const QString& line) { printed << line; });
    ApiRequest request {"GET", QUrl(QStringLiteral("http://h/api/products?page=2")), {}, {}};
    ApiResponse response;
    response.statusCode = 200;
    response.headers = {{"Set-Cookie", "a=1\nb=2"}, {"Vary", "Accept"}};
    Json data = Json::array();
    for (int i = 0; i < 200; ++i)
        data.push_back({{"id", i}, {"name", "Caf\xc3\xa9 " + std::to_string(i)}});
    const QByteArray page = QByteArray::fromStdString(Json {{"data", data}}.dump());
    response.body = ApiResponse::decodeBody(page, "application/json", "data", response.listed);
    const auto both = [&](const auto& stage) {
        messages.clear();
        printed.clear();
        stage(console);
        stage(lines);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], printed.join(u'\n'));
    };
    both([&](LoggingInterceptor& logging) { logging.onResponse(request, response); });
    EXPECT_TRUE(printed.contains(QStringLiteral("Set-Cookie:[a=1\nb=2]")));
    EXPECT_TRUE(printed.contains(QStringLiteral("      \"name\": \"Caf\u00e9 3\"")));
    EXPECT_EQ(printed.value(printed.size() - 2),
        QStringLiteral("... (cut; \"data\" holds 200 elements)"));

    response.listed.reset();
    response.body = Json("line one\nline two");
    both([&](LoggingInterceptor& logging) { logging.onResponse(request, response); });
    EXPECT_TRUE(printed.contains(QStringLiteral("line one\nline two")));
    request.body = Json {{"password", "pw-1"}, {"name", "n"}};
    both([&](LoggingInterceptor& logging) { test::await(logging.onRequest(request)); });
    EXPECT_FALSE(printed.join(u'\n').contains(QStringLiteral("pw-1")));
}

TEST_F(ApiClientTest, LocalOnlyMembersNeverLeaveTheTerminal)
{
    backend.setRequireAuth(false);
    Json order = {{"uuid", "u-1"},
        {"customer", {{"name", "Vanna"}, {"avatar_upload", "/home/pos/Documents/1.png"}}},
        {"items", Json::array({{{"product", {{"name", "Latte"}, {"image_upload", "2.png"}}}}})}};
    // Whatever the back end makes of these bodies, what arrived is what counts.
    const auto send = [&](const char* path, ApiBody body) {
        try {
            test::await(client.post(client.url(QString::fromLatin1(path)), std::move(body)));
        } catch (...) { }
    };
    send("/orders/send-temp", Json {{"data", Json::array({order})}});
    const std::string sent = backend.lastRequest()->body;
    EXPECT_EQ(sent.find("_upload"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Latte"), std::string::npos);

    Json product = {{"name", "Tea"}, {"image_upload", "/tmp/elsewhere.png"}, {"image", nullptr}};
    MultipartForm form
        = MultipartForm::fromMap(Json {{"data", Json::array({product})}, {"image_upload", "3.png"}},
            {{QStringLiteral("data[0][image]"), QByteArray("PNG")}});
    send("/products/send-temp", form);
    const auto upload = backend.lastRequest();
    ASSERT_TRUE(upload);
    std::vector<std::string> names;
    for (const auto& part : upload->parts)
        names.push_back(part.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"data[0][image]", "data[0][name]"}))
        << "the picture still goes as the file";
}

TEST(LoggingInterceptor, ResponseHeadersListTheirValues)
{
    const test::HttpDetail detail;
    QStringList lines;
    LoggingInterceptor logging([&](const QString& line) { lines << line; });
    ApiRequest request {"GET", QUrl(QStringLiteral("http://h/api/x")), {}, {}};
    ApiResponse response;
    response.statusCode = 204;
    response.headers = {{"Vary", "Accept, Origin"}};
    response.body = Json::array({1});
    logging.onResponse(request, response);
    EXPECT_EQ(lines.value(0), QStringLiteral("<-- 204 GET http://h/api/x"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Vary:[Accept, Origin]")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("[1]"))) << "lists are not printed";
}

} // namespace
