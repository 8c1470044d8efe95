#include "data/network/interceptors/logging_interceptor.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(lcHttp, "pos.http")

namespace {

const QString tag = QStringLiteral("[http] ");

bool isSecretMember(std::string_view key)
{
    static constexpr std::array<std::string_view, 6> secrets = {
        "password",
        "confirm_password",
        "current_password",
        "new_password",
        "confirm_new_password",
        "token",
    };
    for (std::string_view secret : secrets) {
        if (key == secret)
            return true;
    }
    return false;
}

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// A body that is not JSON (an answer cut short, a form-encoded text) still hides its secrets:
// the value after every secret name, quoted or bare, up to the end of the text if unclosed.
QString maskSecretsInText(QString body)
{
    static const QRegularExpression quoted(QStringLiteral(
        R"re(("(?:password|confirm_password|current_password|new_password|)re"
        R"re(confirm_new_password|token)"\s*:\s*)(?:"(?:[^"\\]|\\.)*"?|[^,}\]\s]+))re"));
    static const QRegularExpression bare(QStringLiteral(
        R"re(((?:^|[?&\s])(?:password|confirm_password|current_password|new_password|)re"
        R"re(confirm_new_password|token)=)[^&\s]*)re"));
    const QString masked = QString::fromLatin1(LoggingInterceptor::mask);
    body.replace(quoted, QStringLiteral("\\1\"") + masked + u'"');
    body.replace(bare, QStringLiteral("\\1") + masked);
    return body;
}

// Very large bodies are cut: the log is for reading the exchange, not for keeping the data.
QString cut(const QString& body)
{
    if (body.size() <= LoggingInterceptor::maxLoggedBodyChars)
        return body;
    return body.left(LoggingInterceptor::maxLoggedBodyChars)
        + QStringLiteral("\n... (%1 more characters)")
              .arg(body.size() - LoggingInterceptor::maxLoggedBodyChars);
}

// Whether masking would change anything: a secret member that holds a value, at any depth.
bool holdsSecret(const Json& value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if ((isSecretMember(it.key()) && !it.value().is_null()) || holdsSecret(it.value()))
                return true;
        }
        return false;
    }
    if (value.is_array())
        return std::any_of(value.begin(), value.end(), holdsSecret);
    return false;
}

// Receives the pretty-printed text of an answer and keeps as much of it as cut() shows: a page
// of a catalogue download prints to hundreds of kilobytes, of which only the start is logged,
// so the rest is only counted (in UTF-16 units, as QString counts: every character but those
// beyond the basic plane takes one). The serializer writes valid UTF-8 only.
class CutPrettyText final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    void write_character(char c) override { take(&c, 1); }
    void write_characters(const char* s, std::size_t length) override { take(s, length); }

    QString text() const
    {
        const qsizetype limit = LoggingInterceptor::maxLoggedBodyChars;
        const QString start = QString::fromUtf8(m_kept.data(), qsizetype(m_kept.size()));
        if (m_units <= limit)
            return start;
        return start.left(limit)
            + QStringLiteral("\n... (%1 more characters)").arg(m_units - limit);
    }

private:
    void take(const char* s, std::size_t length)
    {
        const qsizetype limit = LoggingInterceptor::maxLoggedBodyChars;
        for (std::size_t at = 0; at < length; ++at) {
            const auto byte = static_cast<unsigned char>(s[at]);
            if ((byte & 0xC0) == 0x80) {
                if (m_keeping)
                    m_kept.push_back(s[at]);
                continue;
            }
            // The character that starts at the limit is the first one left out.
            if (m_units >= limit)
                m_keeping = false;
            if (m_keeping)
                m_kept.push_back(s[at]);
            m_units += byte >= 0xF0 ? 2 : 1;
        }
    }

    std::string m_kept;
    qsizetype m_units = 0;
    bool m_keeping = true;
};

// The map's JSON text with two-space indentation, cut as cut() would cut it.
QString prettyAndCut(const Json& map)
{
    auto out = std::make_shared<CutPrettyText>();
    nlohmann::detail::serializer<Json> writer(out, ' ');
    writer.dump(map, true, false, 2);
    return out->text();
}

} // namespace

LoggingInterceptor::LoggingInterceptor(Print print) : m_print(std::move(print))
{
    if (!m_print)
        m_print = [](const QString& line) { qCInfo(lcHttp).noquote() << line; };
}

Json LoggingInterceptor::maskSecrets(const Json& value)
{
    if (value.is_object()) {
        Json masked = Json::object();
        for (const auto& [key, member] : value.items())
            masked[key]
                = isSecretMember(key) && !member.is_null() ? Json(mask) : maskSecrets(member);
        return masked;
    }
    if (value.is_array()) {
        Json masked = Json::array();
        for (const Json& element : value)
            masked.push_back(maskSecrets(element));
        return masked;
    }
    return value;
}

void LoggingInterceptor::printPayload(const Json& map) const
{
    m_print(QStringLiteral("<-- Response payload"));
    // Masking copies the whole answer; most answers hold no secret to mask.
    const QString pretty = prettyAndCut(holdsSecret(map) ? maskSecrets(map) : map);
    for (const QString& line : pretty.split(u'\n'))
        m_print(line);
}

void LoggingInterceptor::printText(const QString& body) const
{
    m_print(cut(maskSecretsInText(body)));
}

QCoro::Task<void> LoggingInterceptor::onRequest(ApiRequest& request)
{
    const QString method = text(request.method);
    m_print(QStringLiteral("--> ") + method + u' ' + request.url.toString(QUrl::FullyEncoded));
    m_print(tag + QStringLiteral("[HEADERS]"));
    for (const auto& [name, value] : request.headers.entries()) {
        const bool secret = name.compare("Authorization", Qt::CaseInsensitive) == 0;
        m_print(text(name) + u':' + (secret ? QString::fromLatin1(mask) : text(value)));
    }
    if (const auto* body = std::get_if<Json>(&request.body)) {
        if (body->is_object())
            printPayload(*body);
        else if (!body->is_null())
            printText(QString::fromStdString(maskSecrets(*body).dump()));
    }
    m_print(tag + QStringLiteral("--> END ") + method);
    co_return;
}

void LoggingInterceptor::onResponse(const ApiRequest& request, const ApiResponse& response)
{
    const QString status = response.statusMessage.isEmpty()
        ? request.url.toString(QUrl::FullyEncoded)
        : response.statusMessage;
    m_print(QStringLiteral("<-- %1 ").arg(response.statusCode) + status);
    m_print(tag + QStringLiteral("[HEADER]"));
    for (const auto& [name, value] : response.headers)
        m_print(text(name) + QStringLiteral(":[") + text(value) + u']');
    m_print(tag + QStringLiteral("[HEADERS]<-- END ") + text(request.method));
    if (response.body.is_object())
        printPayload(response.body);
    else if (response.body.is_string())
        printText(response.bodyText());
    else if (!response.body.is_null() && !response.body.is_array())
        printText(response.bodyText());
    m_print(tag + QStringLiteral("<-- END HTTP"));
}

void LoggingInterceptor::onError(const ApiRequest&, const ApiException& failure)
{
    m_print(tag + QStringLiteral("<-- HTTP FAILED: ") + QString::fromStdString(failure.what()));
}
