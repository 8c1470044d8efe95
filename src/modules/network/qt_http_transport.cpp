#include "core/http/http_transport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include "core/http/http_headers.h"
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
// request that changes data that would apply it twice. Qt asks the body to rewind first, and
// the body refuses: Qt gives up with ContentReSendError instead. The body is not sequential, so
// the refusal is its own answer: Qt's answer for a sequential device is a warning in the log
// ("Cannot call seek on a sequential device") at every such request.
class OneShotBody final : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool seek(qint64) override { return false; }
    bool reset() override { return false; }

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
    // Taken as Qt holds it: an answer that arrived whole is Qt's own buffer, handed over
    // without a copy. The parser reads it where it lies when that buffer has room after it, and
    // copies it into memory of its own, which every answer reuses, when not.
    answer.body = reply.readAll();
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

// A successful status whose body Qt could not decode: a compressed body that does not
// decompress, or one past Qt's own decompression limits. Other statuses map to content errors
// of their own and are answers to read.
bool isUndecodable(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return false;
    switch (reply.error()) {
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}

// The time-outs of one exchange. Connecting (until the request has gone out or the server is
// heard from) may take the connect time-out; from then on the server may stay silent for the
// receive time-out at most. Signs of life come for every chunk of an answer: each only notes the
// time, and the one timer, when it fires, waits out what is left of the silence allowed.
class SilenceWatch {
public:
    SilenceWatch(QNetworkReply& reply, const HttpExchange& request, std::optional<Kind>& timedOut)
        : m_reply(reply), m_receiveTimeout(request.receiveTimeout), m_timedOut(timedOut)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &reply, [this] { expired(); });
        m_timer.start(request.connectTimeout);
    }

    // The server was heard from, or the request has gone out.
    void heard()
    {
        m_lastHeard.start();
        if (m_phase != Phase::receiving) {
            m_phase = Phase::receiving;
            m_timer.start(m_receiveTimeout);
        }
    }

    // Part of the request's body has gone out: connecting is over, and the receive time-out
    // starts once the whole request has.
    void uploading()
    {
        requestSent = true;
        if (m_phase == Phase::connecting) {
            m_phase = Phase::uploading;
            m_timer.stop();
        }
    }

    void stop() { m_timer.stop(); }

    bool requestSent = false;

private:
    enum class Phase { connecting, uploading, receiving };

    void expired()
    {
        if (m_phase == Phase::receiving) {
            const auto silent = std::chrono::milliseconds(m_lastHeard.elapsed());
            if (silent < m_receiveTimeout) {
                m_timer.start(m_receiveTimeout - silent);
                return;
            }
        }
        m_timedOut = m_phase == Phase::connecting ? Kind::ConnectionTimeout : Kind::ReceiveTimeout;
        m_reply.abort();
    }

    QNetworkReply& m_reply;
    const std::chrono::milliseconds m_receiveTimeout;
    std::optional<Kind>& m_timedOut;
    QTimer m_timer;
    QElapsedTimer m_lastHeard;
    Phase m_phase = Phase::connecting;
};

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
    // Qt follows redirects on its own, with every header of the request: the token and the
    // store would go to whatever address the answer names. The redirect is the answer.
    networkRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt writes a header's value as it is given: a line break in it would add headers of its
    // own. The headers are checked where they are made; a value that still cannot be carried
    // stops the request here, before anything is sent.
    for (const auto& [name, value] : request.headers) {
        if (!HttpHeaders::carriable(value))
            throw std::invalid_argument(
                "The request header " + name.toStdString() + " holds a value it cannot carry");
        networkRequest.setRawHeader(name, value);
    }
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
    // the receive time-out runs afresh after every sign of life from the server. One timer
    // serves both: a sign of life only notes the time, and a receive time-out that finds the
    // server heard from since waits out the rest of the silence allowed.
    std::optional<Kind> timedOut;
    bool certificateRefused = false;
    SilenceWatch watch(*reply, request, timedOut);
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [&watch] {
        watch.requestSent = true;
        watch.heard();
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&watch] { watch.heard(); });
    // An answer past the limit is dropped as soon as it shows, before it is held whole.
    bool tooLarge = false;
    const qint64 maxBytes = request.maxAnswerBytes;
    const auto dropWhenTooLarge = [raw, maxBytes, &tooLarge] {
        const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!tooLarge && (raw->bytesAvailable() > maxBytes || announced > maxBytes)) {
            tooLarge = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, dropWhenTooLarge);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&watch, dropWhenTooLarge] {
        watch.heard();
        dropWhenTooLarge();
    });
    if (sentOnce) {
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [&watch](qint64 sent, qint64) {
            if (sent > 0)
                watch.uploading();
        });
    }
    QObject::connect(
        raw, &QNetworkReply::sslErrors, raw, [&certificateRefused] { certificateRefused = true; });
    // Qt never reports an empty one-shot body as sent: the answer is awaited from the start,
    // and a connection that breaks may have carried the request.
    if (emptyBody) {
        watch.requestSent = true;
        watch.heard();
    }

    if (!raw->isFinished())
        co_await raw;
    watch.stop();
    const bool requestSent = watch.requestSent;

    HttpOutcome outcome;
    outcome.errorText = raw->errorString();
    outcome.statusCode = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        outcome.tooLarge = true;
        co_return outcome;
    }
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
        const bool redirect = outcome.statusCode >= 300 && outcome.statusCode <= 399;
        if (raw->error() == QNetworkReply::NoError || redirect)
            co_return outcome;
        if (isUndecodable(*raw)) {
            outcome.answer.reset();
            outcome.undecodable = true;
            co_return outcome;
        }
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
