/*
 * Builds error reports from captured exceptions and posts them as JSON to the configured address.
 * captureException turns the exception into a CrashEvent, passes it through the optional filter,
 * adds release, platform and sample rate, and starts a detached POST. Installed as the
 * detached-task error handler, the client receives otherwise uncaught errors until it is
 * destroyed. The HTTP transport comes from the network module on the first post and is kept for
 * later ones.
 */
#include "platform/crash_report_client.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QSysInfo>

#include "core/async/detach.h"
#include "core/http/api_client.h"
#include "core/http/api_exception.h"
#include "core/http/http_transport.h"
#include "core/modules/network_services.h"

namespace {

// Error texts may quote a request; a bearer token in them never leaves the terminal.
QString scrubSecrets(QString text)
{
    // Keeps "Bearer" and its spacing as group 1 and replaces the token after it, in any letter
    // case: "bearer abc.def" becomes "bearer ***".
    static const QRegularExpression bearer(
        QStringLiteral("(Bearer\\s+)\\S+"), QRegularExpression::CaseInsensitiveOption);
    return text.replace(bearer, QStringLiteral("\\1***"));
}

} // namespace

CrashEvent CrashEvent::fromException(std::exception_ptr error)
{
    CrashEvent event;
    event.timestamp = QDateTime::currentDateTimeUtc();
    event.throwable = error;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        event.exceptionType
            = QStringLiteral("ApiException.") + ApiException::kindName(failure.kind());
        event.message = failure.message();
        // A status of 0 is left out, so http_status goes out as null.
        if (failure.response() && failure.response()->statusCode != 0)
            event.httpStatus = failure.response()->statusCode;
    } catch (const std::exception& failure) {
        event.exceptionType = QStringLiteral("std::exception");
        event.message = QString::fromUtf8(failure.what());
    } catch (...) {
        event.exceptionType = QStringLiteral("unknown");
    }
    // Done after every branch, so messages from each exception kind lose their tokens; an unknown
    // exception keeps an empty message.
    event.message = scrubSecrets(event.message);
    return event;
}

Json CrashEvent::toJson() const
{
    Json json;
    json["level"] = level.toStdString();
    json["timestamp"] = timestamp.toString(Qt::ISODateWithMs).toStdString();
    json["exception"] = {{"type", exceptionType.toStdString()}, {"value", message.toStdString()}};
    json["http_status"] = httpStatus ? Json(*httpStatus) : Json();
    return json;
}

CrashReportClient::CrashReportClient(CrashReportOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{ }

CrashReportClient::~CrashReportClient()
{
    // Clears the handler so detached tasks stop reaching this client once it is gone.
    setDetachedErrorHandler({});
}

void CrashReportClient::installAsUnhandledErrorHandler()
{
    QPointer self(this);
    setDetachedErrorHandler([self](std::exception_ptr error) {
        if (self)
            self->captureException(error);
    });
}

void CrashReportClient::captureException(std::exception_ptr error)
{
    if (!isEnabled())
        return;
    std::optional<CrashEvent> event = CrashEvent::fromException(error);
    if (m_options.beforeSend)
        event = m_options.beforeSend(std::move(*event));
    if (event)
        send(*event);
}

void CrashReportClient::send(const CrashEvent& event)
{
    Json report = event.toJson();
    report["release"] = m_options.release.toStdString();
    report["platform"] = QSysInfo::prettyProductName().toStdString();
    report["traces_sample_rate"] = m_options.tracesSampleRate;

    // The POST is not awaited; reportSent follows when it ends, delivered or not, as long as the
    // client lives.
    detach(post(QByteArray::fromStdString(report.dump())));
}

QCoro::Task<void> CrashReportClient::post(QByteArray report)
{
    HttpTransport* transport = networkPart(
        m_transport, [](NetworkServices& services) { return services.httpTransport(); });
    // Without a transport the report is dropped, yet reportSent still fires, so anyone waiting for
    // it is not left hanging.
    if (!transport) {
        qWarning().noquote()
            << "error report not delivered: the network module could not be loaded";
        emit reportSent();
        co_return;
    }
    // The time-outs of the back end's requests.
    const ApiClientConfig limits;
    HttpExchange request;
    request.method = "POST";
    request.url = m_options.address;
    request.contentType = "application/json";
    request.body = std::move(report);
    request.connectTimeout = limits.connectTimeout;
    request.receiveTimeout = limits.receiveTimeout;
    QPointer self(this);
    QCoro::Task<HttpOutcome> posting = transport->exchange(request);
    const HttpOutcome outcome = co_await std::move(posting);
    // The client may have been destroyed during the await; nothing of it is touched then, and no
    // reportSent is emitted.
    if (!self)
        co_return;
    if (outcome.failure)
        qWarning().noquote() << "error report not delivered:" << outcome.errorText;
    emit reportSent();
}
