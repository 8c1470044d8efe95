#include "utils/api_error_util.h"

#include <QDebug>

#include "core/http/api_exception.h"
#include "core/local_db/local_database_error.h"

namespace {

QString badResponseText(const ApiException& e)
{
    const Json body = e.response() ? e.response()->body : Json();
    if (body.is_object()) {
        const auto message = body.find("message");
        if (message != body.end()) {
            if (message->is_string())
                return json::toQString(message->get<std::string>());
            return QString::fromUtf8(json::dump(*message));
        }
        return QStringLiteral("Received invalid status code: %1").arg(e.statusCode());
    }
    // Any other body (an HTML error page, a proxy's text) is not for a banner: the status's
    // own text stands in for it.
    const QString reason = e.response() ? e.response()->statusMessage.trimmed() : QString();
    if (!reason.isEmpty())
        return reason;
    return QStringLiteral("Received invalid status code: %1").arg(e.statusCode());
}

QString textOf(const ApiException& e)
{
    switch (e.kind()) {
    case ApiException::Kind::SendTimeout:
        return QStringLiteral("send_timeout");
    case ApiException::Kind::ReceiveTimeout:
        return QStringLiteral("receive_timeout");
    case ApiException::Kind::BadCertificate:
        return QStringLiteral("Incorrect certificate");
    case ApiException::Kind::BadResponse:
        return badResponseText(e);
    case ApiException::Kind::Cancelled:
        return QStringLiteral("Request to API server was cancelled");
    case ApiException::Kind::OutcomeUnknown:
        return QStringLiteral("request_outcome_unknown");
    case ApiException::Kind::ConnectionTimeout:
    case ApiException::Kind::ConnectionError:
    case ApiException::Kind::Unknown:
        break;
    }
    return QStringLiteral("connection_timeout");
}

} // namespace

QString ApiErrorUtil::handleError(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("Unexpected error occurred");
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return textOf(e);
    } catch (const LocalDatabaseError& e) {
        // The cashier learns that the terminal's own disk is full, in their language.
        if (e.kind() == LocalDatabaseError::Kind::DiskFull)
            return QStringLiteral("local_storage_full");
        // The English detail names the file and its folder: it is for the log, not the banner.
        qWarning().noquote() << "local database:" << QString::fromUtf8(e.what());
        return QStringLiteral("Unexpected error occurred");
    } catch (const MissingRecordIdError&) {
        return QStringLiteral("missing_record_id");
    } catch (const UserMessageError& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected error occurred");
    }
}

bool ApiErrorUtil::isConnectionError(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.kind() == ApiException::Kind::ConnectionError
            || e.kind() == ApiException::Kind::ConnectionTimeout
            || e.kind() == ApiException::Kind::Unknown;
    } catch (...) {
        return false;
    }
}

bool ApiErrorUtil::isOutcomeUnknown(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.kind() == ApiException::Kind::OutcomeUnknown
            || e.kind() == ApiException::Kind::ReceiveTimeout;
    } catch (...) {
        return false;
    }
}
