#include "core/http/api_client.h"
#include "build_settings.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QRandomGenerator>

#include <QCoro/QCoroFuture>

#include "core/http/http_transport.h"
#include "core/http/query_string.h"
#include "core/modules/network_services.h"

namespace {

using Kind = ApiException::Kind;

// The multipart/form-data encoding of `form` and the content type that names its boundary.
std::pair<QByteArray, QByteArray> encodeMultipart(const MultipartForm& form)
{
    const QByteArray boundary = "boundary_.oOo._"
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    QByteArray bytes;
    for (const MultipartForm::Field& field : form.fields()) {
        bytes += "--" + boundary + "\r\nContent-Disposition: form-data; name=\""
            + field.name.toUtf8() + '"';
        if (field.isFile)
            bytes += "; filename=\"" + QByteArray(MultipartForm::fileName)
                + "\"\r\nContent-Type: application/octet-stream";
        bytes += "\r\n\r\n" + field.value + "\r\n";
    }
    bytes += "--" + boundary + "--\r\n";
    return {bytes, "multipart/form-data; boundary=\"" + boundary + '"'};
}

// Requests that only read may be sent again; every other one goes out at most once.
bool changesData(const QByteArray& method)
{
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

ApiResponse readResponse(HttpAnswer& answer, const ApiRequest& request)
{
    ApiResponse response;
    response.statusCode = answer.statusCode;
    response.statusMessage = std::move(answer.reason);
    response.headers = std::move(answer.headers);
    // A failed answer is kept whole for whoever reports it.
    const bool succeeded = response.statusCode >= 200 && response.statusCode <= 299;
    if (succeeded && !request.listedMember.empty())
        response.body = ApiResponse::decodeBody(
            answer.body, answer.contentType, request.listedMember, response.listed);
    else
        response.body = ApiResponse::decodeBody(answer.body, answer.contentType);
    response.method = request.method;
    response.url = request.url;
    return response;
}

QUrl urlWithQuery(const QString& address, const QByteArray& query)
{
    QUrl url(address);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

bool isRedirect(int status)
{
    return status >= 300 && status <= 399;
}

// Where the redirect pointed, its query masked as in the log.
QString redirectText(const ApiResponse& response)
{
    QString target;
    for (const auto& [name, value] : response.headers) {
        if (name.compare("Location", Qt::CaseInsensitive) == 0)
            target = addressWithMaskedQuery(response.url.resolved(QUrl::fromEncoded(value)));
    }
    return QStringLiteral("redirected to %1, not followed")
        .arg(target.isEmpty() ? QStringLiteral("no address") : target);
}

// What is known of an answer whose body was dropped: that it came, and its status.
ApiResponse arrived(const HttpOutcome& outcome, const ApiRequest& request)
{
    ApiResponse response;
    response.statusCode = outcome.statusCode;
    response.method = request.method;
    response.url = request.url;
    return response;
}

bool isJsonContentType(const QByteArray& contentType)
{
    const qsizetype end = contentType.indexOf(';');
    const QByteArrayView mime
        = QByteArrayView(contentType).first(end < 0 ? contentType.size() : end).trimmed();
    return mime.compare("application/json", Qt::CaseInsensitive) == 0
        || (mime.size() >= 5 && mime.last(5).compare("+json", Qt::CaseInsensitive) == 0);
}

} // namespace

namespace {

// "image_upload" and "avatar_upload" name picture files on this terminal; only the program
// itself writes them. A back-end answer carrying them (at any depth) would point the program at
// files it never chose, so they are left out as the answer is read, before any record is.
constexpr std::string_view localOnlyMembers[] = {"image_upload", "avatar_upload"};

} // namespace

Json ApiResponse::decodeBody(const QByteArray& bytes, const QByteArray& contentType)
{
    std::optional<json::ListElements> listed;
    return decodeBody(bytes, contentType, {}, listed);
}

Json ApiResponse::decodeBody(const QByteArray& bytes, const QByteArray& contentType,
    std::string_view listedMember, std::optional<json::ListElements>& listed)
{
    listed.reset();
    if (bytes.isEmpty())
        return Json();
    if (isJsonContentType(contentType)) {
        const std::string_view text(bytes.constData(), size_t(bytes.size()));
        // An answer the transport read with room after it is parsed where it lies.
        const bool padded = json::isPadded(text, bytes);
        try {
            if (listedMember.empty())
                return json::parseWithout(text, localOnlyMembers, padded);
            return json::parseWithoutListed(text, localOnlyMembers, listedMember, listed, padded);
        } catch (const json::JsonParseError&) {
            // Kept as text: the reader that expects an object reports the shape, and a failed
            // status still shows what the server said.
        }
    }
    return Json(bytes.toStdString());
}

ApiClient::ApiClient(ApiClientConfig config) : m_config(std::move(config))
{ }

ApiClient::~ApiClient() = default;

void ApiClient::addInterceptors(std::vector<std::shared_ptr<Interceptor>> interceptors)
{
    for (auto& interceptor : interceptors)
        m_interceptors.push_back(std::move(interceptor));
}

QCoro::Task<ApiResponse> ApiClient::get(const QString& address, const QByteArray& query)
{
    return send({"GET", urlWithQuery(address, query), {}, std::monostate {}});
}

QCoro::Task<ApiResponse> ApiClient::get(const QString& address, const QList<QueryItem>& query)
{
    return get(address, encodeQuery(query));
}

QCoro::Task<ApiResponse> ApiClient::getPage(const QString& address, const QList<QueryItem>& query)
{
    ApiRequest request {"GET", urlWithQuery(address, encodeQuery(query)), {}, std::monostate {}};
    request.listedMember = "data";
    return send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::post(const QString& address, ApiBody body)
{
    return send({"POST", QUrl(address), {}, std::move(body)});
}

QCoro::Task<ApiResponse> ApiClient::put(const QString& address, ApiBody body)
{
    return send({"PUT", QUrl(address), {}, std::move(body)});
}

QCoro::Task<ApiResponse> ApiClient::deleteRequest(const QString& address, ApiBody body)
{
    return send({"DELETE", QUrl(address), {}, std::move(body)});
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request)
{
    if (std::holds_alternative<Json>(request.body))
        request.headers.putIfAbsent("Content-Type", "application/json");
    const auto interceptors = m_interceptors;
    try {
        for (const auto& interceptor : interceptors)
            co_await interceptor->onRequest(request);
    } catch (const std::exception& e) {
        // A request that could not even be prepared still ends for every interceptor (the
        // loading overlay it showed must go); the caller gets the original error.
        const ApiException ended(ApiException::Kind::Unknown, QString::fromUtf8(e.what()));
        for (const auto& interceptor : interceptors)
            interceptor->onError(request, ended);
        throw;
    }

    std::optional<ApiResponse> response;
    std::optional<ApiException> failure;
    std::exception_ptr unreadable;
    try {
        response = co_await transfer(request);
    } catch (const ApiException& e) {
        failure = e;
    } catch (const std::exception& e) {
        // An answer dropped as malformed (past the size limit, not readable) ends the request
        // too: the loading overlay it showed goes with it.
        failure = ApiException(ApiException::Kind::BadResponse, QString::fromUtf8(e.what()));
        unreadable = std::current_exception();
    }
    if (failure) {
        for (const auto& interceptor : interceptors)
            interceptor->onError(request, *failure);
        if (unreadable)
            std::rethrow_exception(unreadable);
        throw *failure;
    }
    for (const auto& interceptor : interceptors)
        interceptor->onResponse(request, *response);
    co_return std::move(*response);
}

QCoro::Task<ApiResponse> ApiClient::transfer(const ApiRequest& request)
{
    if (QFuture<void> allowed = networkModuleAllowed(); !allowed.isFinished())
        co_await qCoro(allowed).waitForFinished();
    HttpTransport* transport = networkPart(
        m_transport, [](NetworkServices& services) { return services.httpTransport(); });
    if (!transport)
        throw ApiException(Kind::ConnectionError,
            QStringLiteral("The network module could not be loaded; nothing was sent"));

    HttpExchange exchange;
    exchange.method = request.method;
    exchange.url = request.url;
    exchange.headers = request.headers.entries();
    exchange.connectTimeout = m_config.connectTimeout;
    exchange.receiveTimeout = m_config.receiveTimeout;
    exchange.maxAnswerBytes = m_config.maxAnswerBytes;
    if (changesData(request.method)) {
        QByteArray bytes;
        if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
            auto [encoded, contentType] = encodeMultipart(*form);
            bytes = std::move(encoded);
            exchange.contentType = std::move(contentType);
        } else if (const auto* body = std::get_if<Json>(&request.body)) {
            bytes = json::dump(*body);
        }
        exchange.body = std::move(bytes);
    }
    QCoro::Task<HttpOutcome> exchanging = transport->exchange(exchange);
    HttpOutcome outcome = co_await std::move(exchanging);
    // The network's text of a failure repeats the address with its query (a search's text).
    outcome.errorText = withMaskedAddresses(outcome.errorText, request.url);
    // An answer that came and cannot be read says nothing of what a change did: the back end
    // may have applied it (never "not connected", which would have it sent again). To a read it
    // is a malformed answer.
    const bool changing = exchange.body.has_value();
    if (outcome.tooLarge || outcome.undecodable) {
        if (changing)
            throw ApiException(Kind::OutcomeUnknown, outcome.errorText, arrived(outcome, request));
        const std::string what = outcome.tooLarge
            ? " is larger than " + std::to_string(m_config.maxAnswerBytes) + " bytes"
            : " cannot be decoded (" + outcome.errorText.toStdString() + ')';
        throw MalformedAnswerError("The answer to " + request.method.toStdString() + ' '
            + request.url.toString(QUrl::RemoveQuery).toStdString() + what);
    }

    if (outcome.answer) {
        const bool claimsJson = isJsonContentType(outcome.answer->contentType);
        ApiResponse response = readResponse(*outcome.answer, request);
        // A redirect is not followed (it would carry the token elsewhere). To a change it is
        // no refusal: a back end may redirect after storing what it was sent.
        if (isRedirect(response.statusCode)) {
            // Said before the answer moves into the failure: the order in which the arguments
            // of one call are made is not fixed.
            const QString where = redirectText(response);
            throw ApiException(
                changing ? Kind::OutcomeUnknown : Kind::BadResponse, where, std::move(response));
        }
        if (response.statusCode < 200 || response.statusCode > 299)
            throw ApiException(Kind::BadResponse, outcome.errorText, std::move(response));
        // Success said of a change in a body that is not the JSON it claims to be (cut short,
        // garbled on the way): the change may well be stored, so it must not look failed.
        // The body is kept as text exactly when it does not parse.
        if (changing && claimsJson && response.body.is_string())
            throw ApiException(Kind::OutcomeUnknown,
                QStringLiteral("The answer to a change is not readable JSON"), std::move(response));
        if (!outcome.failure)
            co_return response;
    }
    throw ApiException(outcome.failure.value_or(Kind::Unknown), outcome.errorText);
}

QString builtInApiBaseUrl()
{
    return QStringLiteral(POS_API_BASE_URL);
}
