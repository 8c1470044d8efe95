#include "core/store/failure.h"

#include <QDebug>
#include <QStringList>

#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/json/json.h"
#include "core/local_db/local_database_error.h"

namespace {

const QString invalidStatus = QStringLiteral("Received invalid status code: ");
// The server failed with a status of 500 or more: the status, and after a line feed the back
// end's own message when it sent one.
const QString serverFailed = QStringLiteral("Server failed with status code: ");

bool isRedirect(int status)
{
    return status >= 300 && status <= 399;
}

QString badResponseText(const ApiException& e)
{
    const int status = e.statusCode();
    // Never followed: whatever the body says, the request went no further.
    if (isRedirect(status))
        return QStringLiteral("server_redirected");
    const bool failed = status >= 500;
    const Json body = e.response() ? e.response()->body : Json();
    if (body.is_object()) {
        const auto message = body.find("message");
        if (message != body.end()) {
            const QString text = message->is_string() ? json::toQString(message->get<std::string>())
                                                      : QString::fromUtf8(json::dump(*message));
            if (failed && !text.trimmed().isEmpty())
                return serverFailed + QString::number(status) + u'\n' + text;
            if (!failed)
                return text;
        }
    }
    // The status's own phrase ("Service Unavailable") is no message of the back end's: a failed
    // server is said so in the cashier's language, with its status.
    if (failed)
        return serverFailed + QString::number(status);
    if (body.is_object())
        return invalidStatus + QString::number(status);
    // Any other body (an HTML error page, a proxy's text) is not for a banner: the status's
    // own text stands in for it.
    const QString reason = e.response() ? e.response()->statusMessage.trimmed() : QString();
    if (!reason.isEmpty())
        return reason;
    return invalidStatus + QString::number(status);
}

// A change that went out and whose outcome is not known: the text says why.
QString outcomeUnknownKey(const ApiException& e)
{
    // No answer came: the connection broke once the request had gone out.
    if (!e.response())
        return QStringLiteral("request_outcome_unknown");
    if (isRedirect(e.statusCode()))
        return QStringLiteral("server_redirected_change");
    return QStringLiteral("answer_unreadable_outcome_unknown");
}

QString keyOf(const ApiException& e)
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
        return outcomeUnknownKey(e);
    case ApiException::Kind::ConnectionTimeout:
    case ApiException::Kind::ConnectionError:
    case ApiException::Kind::Unknown:
        break;
    }
    return QStringLiteral("connection_timeout");
}

// An answer of the back end that this terminal cannot read or believe: the detail is for the
// log, the banner says what happened.
QString unreadableAnswer(const std::exception& e)
{
    qWarning().noquote() << "unreadable answer:" << QString::fromUtf8(e.what());
    return QStringLiteral("server_data_unreadable");
}

// The back end's answer to a call whose sign-in it no longer accepts.
bool isUnauthenticated(const QString& message)
{
    return message.toLower() == QLatin1String("unauthenticated.");
}

} // namespace

QString failureKey(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("Unexpected error occurred");
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return keyOf(e);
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
    } catch (const json::JsonReadError& e) {
        return unreadableAnswer(e);
    } catch (const json::JsonParseError& e) {
        return unreadableAnswer(e);
    } catch (const MalformedAnswerError& e) {
        return unreadableAnswer(e);
    } catch (...) {
        return QStringLiteral("Unexpected error occurred");
    }
}

QString saleOutcomeUnknownKey(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException& e) {
        if (e.kind() == ApiException::Kind::OutcomeUnknown)
            return e.response() ? QStringLiteral("order_answer_unreadable")
                                : QStringLiteral("order_connection_broke");
    } catch (...) { }
    return QStringLiteral("order_outcome_unknown");
}

QString paymentOutcomeUnknownKey(std::exception_ptr error)
{
    const QString sale = saleOutcomeUnknownKey(std::move(error));
    if (sale == QLatin1String("order_answer_unreadable"))
        return QStringLiteral("payment_answer_unreadable");
    if (sale == QLatin1String("order_connection_broke"))
        return QStringLiteral("payment_connection_broke");
    return QStringLiteral("payment_outcome_unknown");
}

bool leavesWriteInDoubt(Failure::Kind kind)
{
    return kind == Failure::Kind::outcomeUnknown || kind == Failure::Kind::noAnswer;
}

QString readyText(const QString& key)
{
    // The failure texts made on this terminal: keys, and the fixed English fallbacks (their own
    // keys in the tables). A back end's own message is shown as it came.
    static const QStringList keys {QStringLiteral("send_timeout"),
        QStringLiteral("receive_timeout"), QStringLiteral("connection_timeout"),
        QStringLiteral("request_outcome_unknown"), QStringLiteral("order_outcome_unknown"),
        QStringLiteral("local_storage_full"), QStringLiteral("missing_record_id"),
        QStringLiteral("server_data_unreadable"), QStringLiteral("Unexpected error occurred"),
        QStringLiteral("Incorrect certificate"),
        QStringLiteral("Request to API server was cancelled"),
        QStringLiteral("sale_kept_session_ended"), QStringLiteral("sale_in_cart_session_ended"),
        QStringLiteral("payment_not_recorded_session_ended"), QStringLiteral("set_aside_failed"),
        QStringLiteral("server_redirected"), QStringLiteral("server_redirected_change"),
        QStringLiteral("answer_unreadable_outcome_unknown"),
        QStringLiteral("order_connection_broke"), QStringLiteral("order_answer_unreadable"),
        QStringLiteral("payment_outcome_unknown"), QStringLiteral("payment_connection_broke"),
        QStringLiteral("payment_answer_unreadable")};
    if (keys.contains(key))
        return translate(key);
    if (key.startsWith(serverFailed)) {
        const qsizetype end = key.indexOf(u'\n');
        bool isNumber = false;
        const int code
            = key.sliced(serverFailed.size(), (end < 0 ? key.size() : end) - serverFailed.size())
                  .toInt(&isNumber);
        if (isNumber) {
            const QString text = translate("server_failed", {{QStringLiteral("code"), code}});
            return end < 0 ? text : text + u'\n' + key.sliced(end + 1);
        }
    }
    if (key.startsWith(invalidStatus)) {
        bool isNumber = false;
        const int code = key.mid(invalidStatus.size()).toInt(&isNumber);
        if (isNumber)
            return translate("invalid_status_code", {{QStringLiteral("code"), code}});
    }
    return key;
}

Failure::Kind Failure::kindOf(std::exception_ptr error)
{
    if (!error)
        return Kind::local;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        switch (e.kind()) {
        case ApiException::Kind::ConnectionError:
        case ApiException::Kind::ConnectionTimeout:
        case ApiException::Kind::Unknown:
            return Kind::connection;
        case ApiException::Kind::OutcomeUnknown:
        case ApiException::Kind::ReceiveTimeout:
            return Kind::outcomeUnknown;
        case ApiException::Kind::SendTimeout:
        case ApiException::Kind::BadCertificate:
        case ApiException::Kind::Cancelled:
            return Kind::noAnswer;
        case ApiException::Kind::BadResponse:
            break;
        }
        return isUnauthenticated(keyOf(e)) ? Kind::unauthenticated : Kind::serverMessage;
    } catch (const OutcomeUnknownError&) {
        return Kind::outcomeUnknown;
    } catch (const SessionEndedError&) {
        return Kind::unauthenticated;
    } catch (...) {
        return Kind::local;
    }
}

Failure Failure::of(std::exception_ptr error)
{
    return {kindOf(error), readyText(failureKey(error))};
}

SessionExpiry& SessionExpiry::instance()
{
    static SessionExpiry expiry;
    return expiry;
}

void SessionExpiry::tell(const Failure& failure)
{
    if (failure.kind == Failure::Kind::unauthenticated)
        emit instance().expired();
}
