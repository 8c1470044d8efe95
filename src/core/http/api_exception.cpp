/*
 * Builds the readable texts of a failed or finished call: the body of an answer as text, and the
 * kind name, answer status and message of an ApiException joined into its what() text.
 */
#include "core/http/api_exception.h"

#include <utility>

QString ApiResponse::bodyText() const
{
    if (body.is_null())
        return {};
    // A body kept as text, such as a non-JSON answer, comes back as itself rather than as a quoted
    // JSON string.
    if (body.is_string())
        return json::toQString(body.get<std::string>());
    return QString::fromUtf8(json::dump(body));
}

ApiException::ApiException(Kind kind, QString message, std::optional<ApiResponse> response)
    : m_kind(kind), m_message(std::move(message)), m_response(std::move(response))
{
    // Made once here so what() can hand out a pointer that lives as long as the exception:
    // BadResponse with status 404 and message "Not Found" gives "bad response [404]: Not Found".
    QString text = kindName(kind);
    if (m_response)
        text += QStringLiteral(" [%1]").arg(m_response->statusCode);
    if (!m_message.isEmpty())
        text += QStringLiteral(": ") + m_message;
    m_what = text.toStdString();
}

QString ApiException::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout:
        return QStringLiteral("connection time-out");
    case Kind::SendTimeout:
        return QStringLiteral("send time-out");
    case Kind::ReceiveTimeout:
        return QStringLiteral("receive time-out");
    case Kind::BadCertificate:
        return QStringLiteral("bad certificate");
    case Kind::BadResponse:
        return QStringLiteral("bad response");
    case Kind::Cancelled:
        return QStringLiteral("cancelled");
    case Kind::ConnectionError:
        return QStringLiteral("connection error");
    case Kind::OutcomeUnknown:
        return QStringLiteral("outcome unknown");
    case Kind::Unknown:
        // Unknown shares the closing "unknown" text with any value outside the enumeration.
        break;
    }
    return QStringLiteral("unknown");
}
