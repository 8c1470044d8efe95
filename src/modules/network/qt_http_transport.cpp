#include "core/http/http_transport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include "modules/network/buffered_direct_proxies.h"
#include "modules/network/network_parts.h"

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

HttpAnswer readAnswer(QNetworkReply& reply)
{
    HttpAnswer answer;
    answer.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        answer.headers.emplace_back(name, value);
    answer.contentType = reply.rawHeader("Content-Type");
    // Read with room after it for the parser to read past the end, so that the answer is
    // parsed where it lies instead of being copied first.
    QByteArray& body = answer.body;
    for (qint64 available; (available = reply.bytesAvailable()) > 0;) {
        const qsizetype at = body.size();
        body.reserve(at + qsizetype(available) + qsizetype(json::parsePadding));
        body.resize(at + qsizetype(available));
        const qint64 read = reply.read(body.data() + at, available);
        body.resize(at + qsizetype(std::max<qint64>(read, 0)));
        if (read <= 0)
            break;
    }
    return answer;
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

class QtHttpTransport final : public HttpTransport {
public:
    QtHttpTransport() { m_manager.setProxyFactory(new BufferedDirectProxies); }

    QCoro::Task<HttpOutcome> exchange(const HttpExchange& request) override;

private:
    QNetworkAccessManager m_manager;
};

QCoro::Task<HttpOutcome> QtHttpTransport::exchange(const HttpExchange& request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);

    ReplyPtr reply;
    const bool sentOnce = request.body.has_value();
    const bool emptyBody = sentOnce && request.body->isEmpty();
    if (sentOnce) {
        // Streamed, not copied into a buffer Qt could replay; the length must be known then.
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body->size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* device = new OneShotBody(*request.body, nullptr);
        reply.reset(m_manager.sendCustomRequest(networkRequest, request.method, device));
        device->setParent(reply.get());
    } else {
        reply.reset(m_manager.sendCustomRequest(networkRequest, request.method));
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
    const auto receiving = [&request, &connectTimer, &receiveTimer] {
        connectTimer.stop();
        receiveTimer.start(request.receiveTimeout);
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
    connectTimer.start(request.connectTimeout);
    // Qt never reports an empty one-shot body as sent: the answer is awaited from the start,
    // and a connection that breaks may have carried the request.
    if (emptyBody) {
        requestSent = true;
        receiving();
    }

    if (!raw->isFinished())
        co_await raw;
    connectTimer.stop();
    receiveTimer.stop();

    HttpOutcome outcome;
    outcome.errorText = raw->errorString();
    if (timedOut) {
        outcome.failure = *timedOut;
        co_return outcome;
    }
    if (certificateRefused) {
        outcome.failure = Kind::BadCertificate;
        co_return outcome;
    }
    if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        outcome.answer = readAnswer(*raw);
        if (raw->error() == QNetworkReply::NoError)
            co_return outcome;
    }
    // A request that changes data and broke off after it (or part of it) went out may have
    // been applied: reported as such, never as "not connected", which would have it replayed.
    const bool brokeAfterSending = raw->error() == QNetworkReply::ContentReSendError
        || (requestSent && raw->error() == QNetworkReply::RemoteHostClosedError);
    outcome.failure = sentOnce && brokeAfterSending ? Kind::OutcomeUnknown : kindOf(raw->error());
    co_return outcome;
}

} // namespace

std::unique_ptr<HttpTransport> makeQtHttpTransport()
{
    return std::make_unique<QtHttpTransport>();
}
