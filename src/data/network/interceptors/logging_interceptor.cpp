#include "data/network/interceptors/logging_interceptor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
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
// of a catalogue download prints to hundreds of kilobytes, of which only the start is logged.
// Lengths are in UTF-16 units, as QString counts: every character but those beyond the basic
// plane takes one. The serializer writes valid UTF-8 only. Once a character starts past the
// limit the text is known to be cut, and writing stops (by throwing `Enough` out of the
// serializer); the length of the rest is then counted by prettyUnits without writing it.
class CutPrettyText final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    struct Enough { };

    void write_character(char c) override { take(&c, 1); }
    void write_characters(const char* s, std::size_t length) override { take(s, length); }

    bool stopped() const { return m_stopped; }
    qsizetype units() const { return m_units; }

    // The start of the text; with `total` units in all, cut as cut() would cut it.
    QString text(qsizetype total) const
    {
        const qsizetype limit = LoggingInterceptor::maxLoggedBodyChars;
        const QString start = QString::fromUtf8(m_kept.data(), qsizetype(m_kept.size()));
        if (total <= limit)
            return start;
        return start.left(limit) + QStringLiteral("\n... (%1 more characters)").arg(total - limit);
    }

private:
    void take(const char* s, std::size_t length)
    {
        const qsizetype limit = LoggingInterceptor::maxLoggedBodyChars;
        for (std::size_t at = 0; at < length; ++at) {
            const auto byte = static_cast<unsigned char>(s[at]);
            if ((byte & 0xC0) == 0x80) {
                m_kept.push_back(s[at]);
                continue;
            }
            // The character that starts at the limit is the first one left out.
            if (m_units >= limit) {
                m_stopped = true;
                throw Enough {};
            }
            m_kept.push_back(s[at]);
            m_units += byte >= 0xF0 ? 2 : 1;
        }
    }

    std::string m_kept;
    qsizetype m_units = 0;
    bool m_stopped = false;
};

// UTF-16 units of a text as the serializer writes it between its quotes: the two-character
// escapes, control characters as "\u00XX", everything else as it is.
qsizetype escapedUnits(const std::string& text)
{
    qsizetype units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            if ((byte & 0xC0) != 0x80)
                units += byte >= 0xF0 ? 2 : 1;
        } else if (byte == '"' || byte == '\\' || byte == '\b' || byte == '\t' || byte == '\n'
            || byte == '\f' || byte == '\r') {
            units += 2;
        } else {
            units += byte < 0x20 ? 6 : 1;
        }
    }
    return units;
}

// UTF-16 units of value's JSON text with two-space indentation, starting at `indent`: the
// length of what dump(2) writes, without writing it.
qsizetype prettyUnits(const Json& value, qsizetype indent)
{
    switch (value.type()) {
    case Json::value_t::object: {
        const auto& members = value.get_ref<const Json::object_t&>();
        if (members.empty())
            return 2;
        const qsizetype inner = indent + 2;
        // "{\n", the members with ",\n" between them, "\n", the indent and "}".
        qsizetype units = 2 + 2 * qsizetype(members.size() - 1) + 1 + indent + 1;
        for (const auto& [key, member] : members)
            units += inner + 2 + escapedUnits(key) + 2 + prettyUnits(member, inner);
        return units;
    }
    case Json::value_t::array: {
        const auto& items = value.get_ref<const Json::array_t&>();
        if (items.empty())
            return 2;
        const qsizetype inner = indent + 2;
        qsizetype units = 2 + 2 * qsizetype(items.size() - 1) + 1 + indent + 1;
        for (const Json& item : items)
            units += inner + prettyUnits(item, inner);
        return units;
    }
    case Json::value_t::string:
        return 2 + escapedUnits(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? 4 : 5;
    case Json::value_t::number_integer: {
        const std::int64_t number = value.get<std::int64_t>();
        char digits[24];
        return qsizetype(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    }
    case Json::value_t::number_unsigned: {
        const std::uint64_t number = value.get<std::uint64_t>();
        char digits[24];
        return qsizetype(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    }
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return 4;
        std::array<char, 64> text {};
        return qsizetype(nlohmann::detail::to_chars(text.data(), text.data() + text.size(), number)
            - text.data());
    }
    default:
        // null; the program's bodies hold no binary values.
        return 4;
    }
}

// The map's JSON text with two-space indentation, cut as cut() would cut it.
QString prettyAndCut(const Json& map)
{
    auto out = std::make_shared<CutPrettyText>();
    nlohmann::detail::serializer<Json> writer(out, ' ');
    try {
        writer.dump(map, true, false, 2);
    } catch (const CutPrettyText::Enough&) { }
    return out->text(out->stopped() ? prettyUnits(map, 0) : out->units());
}

} // namespace

LoggingInterceptor::LoggingInterceptor(Print print) : m_print(std::move(print))
{ }

bool LoggingInterceptor::tracing() const
{
    return m_print || lcHttp().isInfoEnabled();
}

void LoggingInterceptor::print(const QStringList& lines) const
{
    if (m_print) {
        for (const QString& line : lines)
            m_print(line);
        return;
    }
    // One message per stage: the logger writes (and flushes) once, not once per line.
    qCInfo(lcHttp).noquote() << lines.join(u'\n');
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

void LoggingInterceptor::printPayload(QStringList& lines, const Json& map)
{
    lines << QStringLiteral("<-- Response payload");
    // Masking copies the whole answer; most answers hold no secret to mask.
    Json masked;
    const Json* shown = &map;
    if (holdsSecret(map)) {
        masked = maskSecrets(map);
        shown = &masked;
    }
    lines << prettyAndCut(*shown).split(u'\n');
}

void LoggingInterceptor::printText(QStringList& lines, const QString& body)
{
    lines << cut(maskSecretsInText(body));
}

QCoro::Task<void> LoggingInterceptor::onRequest(ApiRequest& request)
{
    if (!tracing())
        co_return;
    QStringList lines;
    const QString method = text(request.method);
    lines << QStringLiteral("--> ") + method + u' ' + request.url.toString(QUrl::FullyEncoded);
    lines << tag + QStringLiteral("[HEADERS]");
    for (const auto& [name, value] : request.headers.entries()) {
        const bool secret = name.compare("Authorization", Qt::CaseInsensitive) == 0;
        lines << text(name) + u':' + (secret ? QString::fromLatin1(mask) : text(value));
    }
    if (const auto* body = std::get_if<Json>(&request.body)) {
        if (body->is_object())
            printPayload(lines, *body);
        else if (!body->is_null())
            printText(lines, QString::fromStdString(maskSecrets(*body).dump()));
    }
    lines << tag + QStringLiteral("--> END ") + method;
    print(lines);
    co_return;
}

void LoggingInterceptor::onResponse(const ApiRequest& request, const ApiResponse& response)
{
    if (!tracing())
        return;
    QStringList lines;
    const QString status = response.statusMessage.isEmpty()
        ? request.url.toString(QUrl::FullyEncoded)
        : response.statusMessage;
    lines << QStringLiteral("<-- %1 ").arg(response.statusCode) + status;
    lines << tag + QStringLiteral("[HEADER]");
    for (const auto& [name, value] : response.headers)
        lines << text(name) + QStringLiteral(":[") + text(value) + u']';
    lines << tag + QStringLiteral("[HEADERS]<-- END ") + text(request.method);
    if (response.body.is_object())
        printPayload(lines, response.body);
    else if (response.body.is_string())
        printText(lines, response.bodyText());
    else if (!response.body.is_null() && !response.body.is_array())
        printText(lines, response.bodyText());
    lines << tag + QStringLiteral("<-- END HTTP");
    print(lines);
}

void LoggingInterceptor::onError(const ApiRequest&, const ApiException& failure)
{
    if (!tracing())
        return;
    print({tag + QStringLiteral("<-- HTTP FAILED: ") + QString::fromStdString(failure.what())});
}
