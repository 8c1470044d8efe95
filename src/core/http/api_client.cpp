#include "core/http/api_client.h"
#include "build_settings.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

namespace {

using Kind = ApiException::Kind;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        reply->disconnect();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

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

// A request body that can be read only once. Qt's HTTP stack sends a request again on its own
// when the connection closes before the answer arrives (a reset keep-alive connection); for a
// request that changes data that would apply it twice. A body Qt cannot rewind makes it give
// up with ContentReSendError instead.
class OneShotBody final : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_position + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - m_position);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

// Requests that only read may be sent again; every other one goes out at most once.
bool changesData(const QByteArray& method)
{
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

ApiResponse readResponse(QNetworkReply& reply, const ApiRequest& request)
{
    ApiResponse response;
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusMessage = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        response.headers.emplace_back(name, value);
    const QByteArray bytes = reply.readAll();
    const QByteArray contentType = reply.rawHeader("Content-Type");
    // A failed answer is kept whole for whoever reports it.
    const bool succeeded = response.statusCode >= 200 && response.statusCode <= 299;
    if (succeeded && !request.listedMember.empty())
        response.body
            = ApiResponse::decodeBody(bytes, contentType, request.listedMember, response.listed);
    else
        response.body = ApiResponse::decodeBody(bytes, contentType);
    response.method = request.method;
    response.url = request.url;
    return response;
}

Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        return Kind::ConnectionError;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::ConnectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return Kind::Cancelled;
    default:
        return Kind::Unknown;
    }
}

QUrl urlWithQuery(const QString& address, const QByteArray& query)
{
    QUrl url(address);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

bool isJsonContentType(const QByteArray& contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json");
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
        try {
            if (listedMember.empty())
                return json::parseWithout(text, localOnlyMembers);
            return json::parseWithoutListed(text, localOnlyMembers, listedMember, listed);
        } catch (const json::JsonParseError&) {
            // Kept as text: the reader that expects an object reports the shape, and a failed
            // status still shows what the server said.
        }
    }
    return Json(bytes.toStdString());
}

ApiClient::ApiClient(ApiClientConfig config)
    : m_config(std::move(config)), m_manager(std::make_unique<QNetworkAccessManager>())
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
    try {
        response = co_await transfer(request);
    } catch (const ApiException& e) {
        failure = e;
    }
    if (failure) {
        for (const auto& interceptor : interceptors)
            interceptor->onError(request, *failure);
        throw *failure;
    }
    for (const auto& interceptor : interceptors)
        interceptor->onResponse(request, *response);
    co_return std::move(*response);
}

QCoro::Task<ApiResponse> ApiClient::transfer(const ApiRequest& request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers.entries())
        networkRequest.setRawHeader(name, value);

    ReplyPtr reply;
    const bool sentOnce = changesData(request.method);
    bool emptyBody = false;
    if (sentOnce) {
        QByteArray bytes;
        if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
            auto [encoded, contentType] = encodeMultipart(*form);
            bytes = std::move(encoded);
            networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        } else if (const auto* body = std::get_if<Json>(&request.body)) {
            bytes = json::dump(*body);
        }
        emptyBody = bytes.isEmpty();
        // Streamed, not copied into a buffer Qt could replay; the length must be known then.
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* device = new OneShotBody(std::move(bytes), nullptr);
        reply.reset(m_manager->sendCustomRequest(networkRequest, request.method, device));
        device->setParent(reply.get());
    } else {
        reply.reset(m_manager->sendCustomRequest(networkRequest, request.method));
    }

    // Connecting ends when the request has gone out or anything comes back; from then on
    // the receive time-out runs afresh after every sign of life from the server.
    std::optional<Kind> timedOut;
    bool certificateRefused = false;
    QTimer connectTimer;
    QTimer receiveTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    QNetworkReply* raw = reply.get();
    const auto expire = [raw, &timedOut](Kind kind) {
        timedOut = kind;
        raw->abort();
    };
    QObject::connect(
        &connectTimer, &QTimer::timeout, raw, [&expire] { expire(Kind::ConnectionTimeout); });
    QObject::connect(
        &receiveTimer, &QTimer::timeout, raw, [&expire] { expire(Kind::ReceiveTimeout); });
    bool requestSent = false;
    const auto receiving = [this, &connectTimer, &receiveTimer] {
        connectTimer.stop();
        receiveTimer.start(m_config.receiveTimeout);
    };
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [&requestSent, &receiving] {
        requestSent = true;
        receiving();
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, receiving);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, receiving);
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw,
        [&connectTimer, &requestSent](qint64 sent, qint64) {
            if (sent > 0) {
                requestSent = true;
                connectTimer.stop();
            }
        });
    QObject::connect(
        raw, &QNetworkReply::sslErrors, raw, [&certificateRefused] { certificateRefused = true; });
    connectTimer.start(m_config.connectTimeout);
    // Qt never reports an empty one-shot body as sent: the answer is awaited from the start,
    // and a connection that breaks may have carried the request.
    if (sentOnce && emptyBody) {
        requestSent = true;
        receiving();
    }

    if (!raw->isFinished())
        co_await raw;
    connectTimer.stop();
    receiveTimer.stop();

    if (timedOut)
        throw ApiException(*timedOut, raw->errorString());
    if (certificateRefused)
        throw ApiException(Kind::BadCertificate, raw->errorString());
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        ApiResponse response = readResponse(*raw, request);
        if (response.statusCode < 200 || response.statusCode > 299)
            throw ApiException(Kind::BadResponse, raw->errorString(), std::move(response));
        if (raw->error() == QNetworkReply::NoError)
            co_return response;
    }
    // A request that changes data and broke off after it (or part of it) went out may have
    // been applied: reported as such, never as "not connected", which would have it replayed.
    const bool brokeAfterSending = raw->error() == QNetworkReply::ContentReSendError
        || (requestSent && raw->error() == QNetworkReply::RemoteHostClosedError);
    if (sentOnce && brokeAfterSending)
        throw ApiException(Kind::OutcomeUnknown, raw->errorString());
    throw ApiException(kindOf(raw->error()), raw->errorString());
}

QString builtInApiBaseUrl()
{
    return QStringLiteral(POS_API_BASE_URL);
}
