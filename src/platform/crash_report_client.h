#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "core/json/json.h"

class HttpTransport;

// One unhandled error on its way to the error-report service.
struct CrashEvent {
    QString level = QStringLiteral("error");
    QString exceptionType;
    QString message;
    std::optional<int> httpStatus;
    QDateTime timestamp;
    // The error itself, for the event filter; never sent.
    std::exception_ptr throwable;

    static CrashEvent fromException(std::exception_ptr error);
    // The report as sent: no header, token or body of any request is ever part of it.
    Json toJson() const;
};

// Returns the event to send it, or nothing to drop it.
using CrashEventFilter = std::function<std::optional<CrashEvent>(CrashEvent)>;

struct CrashReportOptions {
    // The service's address; an empty address turns reporting off.
    QUrl address;
    double tracesSampleRate = 1.0;
    QString release;
    CrashEventFilter beforeSend;
};

// A small client of the error-report service: every captured error becomes a JSON report
// POSTed to the configured address, unless the filter drops it. The network module is loaded
// with the first report, not before.
class CrashReportClient : public QObject {
    Q_OBJECT
public:
    explicit CrashReportClient(CrashReportOptions options, QObject* parent = nullptr);
    ~CrashReportClient() override;

    bool isEnabled() const { return !m_options.address.isEmpty(); }
    const CrashReportOptions& options() const { return m_options; }

    void captureException(std::exception_ptr error);

    // Makes this client receive the errors of detached tasks, which nothing else catches.
    void installAsUnhandledErrorHandler();

signals:
    // A report left for the service (for logs and tests).
    void reportSent();

private:
    void send(const CrashEvent& event);
    QCoro::Task<void> post(QByteArray report);

    CrashReportOptions m_options;
    std::unique_ptr<HttpTransport> m_transport;
};
