#include "data/network/interceptors/logging_interceptor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include <simdjson.h>

Q_LOGGING_CATEGORY(lcHttp, "pos.http")

namespace {

const QString tag = QStringLiteral("[http] ");

constexpr std::array<std::string_view, 6> secrets = {
    "password",
    "confirm_password",
    "current_password",
    "new_password",
    "confirm_new_password",
    "token",
};

// The lengths and first letters of the secret names: most member names are told apart by these
// alone, without comparing them with each name.
constexpr auto secretLengths = std::minmax_element(secrets.begin(), secrets.end(),
    [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
constexpr size_t shortestSecret = secretLengths.first->size();
constexpr size_t longestSecret = secretLengths.second->size();
constexpr std::array<bool, 256> secretFirstLetter = [] {
    std::array<bool, 256> first {};
    for (std::string_view secret : secrets)
        first[static_cast<unsigned char>(secret.front())] = true;
    return first;
}();

bool isSecretMember(std::string_view key)
{
    if (key.size() < shortestSecret || key.size() > longestSecret
        || !secretFirstLetter[static_cast<unsigned char>(key.front())])
        return false;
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

// UTF-16 units that each byte of a text adds as the serializer writes it between its quotes:
// the two-character escapes, control characters as "\u00XX", UTF-8 continuation bytes
// nothing, a four-byte sequence's first byte two (a surrogate pair), every other byte one.
constexpr std::array<unsigned char, 256> escapedUnitsOfByte = [] {
    std::array<unsigned char, 256> units {};
    for (int byte = 0; byte < 256; ++byte) {
        if (byte < 0x20)
            units[byte] = 6;
        else if (byte < 0x80 || (byte >= 0xC0 && byte < 0xF0))
            units[byte] = 1;
        else if (byte >= 0xF0)
            units[byte] = 2;
    }
    for (const int escaped : {'"', '\\', '\b', '\t', '\n', '\f', '\r'})
        units[escaped] = 2;
    return units;
}();

qsizetype escapedUnits(std::string_view text)
{
    // Most names and texts are plain ASCII, one unit a byte.
    if (json::isPlainText(text))
        return qsizetype(text.size());
    qsizetype units = 0;
    for (const char c : text)
        units += escapedUnitsOfByte[static_cast<unsigned char>(c)];
    return units;
}

qsizetype maskUnits()
{
    static const qsizetype units = 2 + escapedUnits(LoggingInterceptor::mask);
    return units;
}

template <class Integer> qsizetype digitUnits(Integer number)
{
    char digits[24];
    return qsizetype(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
}

qsizetype realUnits(double number)
{
    if (!std::isfinite(number))
        return 4;
    // A catalogue repeats a few prices and quantities over thousands of records: the lengths of
    // the reals met last are kept, each in a place chosen by its bits.
    struct Known {
        std::uint64_t bits = 0;
        qsizetype units = 0;
    };
    thread_local std::array<Known, 256> known {};
    const auto bits = std::bit_cast<std::uint64_t>(number);
    Known& place = known[(bits * 0x9E3779B97F4A7C15) >> 56];
    if (place.units != 0 && place.bits == bits)
        return place.units;
    std::array<char, 64> text {};
    const qsizetype units = qsizetype(
        nlohmann::detail::to_chars(text.data(), text.data() + text.size(), number) - text.data());
    place = {bits, units};
    return units;
}

// Brackets, the separators between n members or items, the line ends and the closing indent.
qsizetype frameUnits(qsizetype count, qsizetype indent)
{
    return 2 + 2 * (count - 1) + 1 + indent + 1;
}

// UTF-16 units of value's JSON text with two-space indentation, starting at `indent`, with
// every secret member masked: the length of what dump(2) writes of the masked value, without
// writing it. `secret` tells whether there was anything to mask.
qsizetype prettyUnits(const Json& value, qsizetype indent, bool& secret)
{
    switch (value.type()) {
    case Json::value_t::object: {
        const auto& members = value.get_ref<const Json::object_t&>();
        if (members.empty())
            return 2;
        const qsizetype inner = indent + 2;
        qsizetype units = frameUnits(qsizetype(members.size()), indent);
        for (const auto& [key, member] : members) {
            // The indent, the quoted name and ": ".
            units += inner + 2 + escapedUnits(key) + 2;
            if (!member.is_null() && isSecretMember(key)) {
                secret = true;
                units += maskUnits();
            } else {
                units += prettyUnits(member, inner, secret);
            }
        }
        return units;
    }
    case Json::value_t::array: {
        const auto& items = value.get_ref<const Json::array_t&>();
        if (items.empty())
            return 2;
        const qsizetype inner = indent + 2;
        qsizetype units = frameUnits(qsizetype(items.size()), indent);
        for (const Json& item : items)
            units += inner + prettyUnits(item, inner, secret);
        return units;
    }
    case Json::value_t::string:
        return 2 + escapedUnits(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? 4 : 5;
    case Json::value_t::number_integer:
        return digitUnits(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return digitUnits(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return realUnits(value.get<double>());
    default:
        // null; the program's bodies hold no binary values.
        return 4;
    }
}

// The start of the map's JSON text with two-space indentation: the first `limit` UTF-16 units
// (as QString counts: every character but those beyond the basic plane takes one). At most three
// bytes of UTF-8 make one unit, so only the start of the text is written.
QString prettyStart(const Json& map, qsizetype limit)
{
    const std::string start = json::dumpStart(map, 2, size_t(3 * limit + 4));
    // Up to the character that starts at the limit, which is the first one left out.
    size_t kept = 0;
    for (qsizetype counted = 0; kept < start.size(); ++kept) {
        const auto byte = static_cast<unsigned char>(start[kept]);
        if ((byte & 0xC0) == 0x80)
            continue;
        if (counted >= limit)
            break;
        counted += byte >= 0xF0 ? 2 : 1;
    }
    return QString::fromUtf8(start.data(), qsizetype(kept)).left(limit);
}

// The map's JSON text with two-space indentation, cut as cut() would cut it; `units` is the
// length of the whole text in UTF-16 units. A page of a catalogue download prints to hundreds of
// kilobytes, of which only the start is written.
QString prettyAndCut(const Json& map, qsizetype units)
{
    const qsizetype limit = LoggingInterceptor::maxLoggedBodyChars;
    if (units <= limit)
        return QString::fromStdString(json::dumpStart(map, 2, size_t(3 * limit + 4)));
    return prettyStart(map, limit)
        + QStringLiteral("\n... (%1 more characters)").arg(units - limit);
}

// The map with the elements its list `listed.key()` was read without (see ApiResponse::listed)
// put back, as many as the cut text can show: up to the first that ends past the limit. Adds
// their units, in place of the empty list counted, to `units`, and whether they hold a secret to
// `secret`; `rest` gets the number of elements after them, which are neither built nor counted.
Json listedStart(const Json& map, const json::ListElements& listed, qsizetype& units, bool& secret,
    qsizetype& rest)
{
    Json shown = map;
    Json& list = shown[listed.key()];
    // A member of the top level: its elements are at an indent of four.
    constexpr qsizetype inner = 4;
    qsizetype elements = 0;
    qsizetype listUnits = 0;
    rest = 0;
    listed.forEachParsed([&](const simdjson::dom::element& parsed) {
        if (listUnits > LoggingInterceptor::maxLoggedBodyChars) {
            ++rest;
            return;
        }
        Json built = listed.build(parsed);
        listUnits += inner + prettyUnits(built, inner, secret);
        list.push_back(std::move(built));
        ++elements;
    });
    // "[\n", the elements with ",\n" between them, "\n", the indent and "]", less the "[]".
    if (elements > 0)
        units += 2 + 2 * (elements - 1) + 1 + (inner - 2) + 1 + listUnits - 2;
    return shown;
}

} // namespace

LoggingInterceptor::LoggingInterceptor(Print print) : m_print(std::move(print))
{ }

bool LoggingInterceptor::tracing() const
{
    return m_print || lcHttp().isInfoEnabled();
}

void LoggingInterceptor::print(const QStringList& lines, qsizetype payload) const
{
    if (m_print) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i != payload) {
                m_print(lines[i]);
                continue;
            }
            for (const QString& line : lines[i].split(u'\n'))
                m_print(line);
        }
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

qsizetype LoggingInterceptor::printPayload(
    QStringList& lines, const Json& map, const json::ListElements* listed)
{
    lines << QStringLiteral("<-- Response payload");
    bool secret = false;
    qsizetype units = prettyUnits(map, 0, secret);
    Json withStart;
    const Json* shown = &map;
    qsizetype rest = 0;
    if (listed) {
        withStart = listedStart(map, *listed, units, secret, rest);
        shown = &withStart;
    }
    // Masking copies the whole answer; most answers hold no secret to mask.
    Json masked;
    if (secret) {
        masked = maskSecrets(*shown);
        shown = &masked;
    }
    if (rest == 0) {
        lines << prettyAndCut(*shown, units);
    } else {
        // The elements past the cut were not read for the log: their length is not known.
        lines << prettyStart(*shown, maxLoggedBodyChars)
                + QStringLiteral("\n... (cut; \"%1\" holds %2 elements)")
                      .arg(QString::fromStdString(listed->key()))
                      .arg(qsizetype(withStart[listed->key()].size()) + rest);
    }
    return lines.size() - 1;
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
    qsizetype payload = -1;
    if (const auto* body = std::get_if<Json>(&request.body)) {
        if (body->is_object())
            payload = printPayload(lines, *body);
        else if (!body->is_null())
            printText(lines, QString::fromStdString(maskSecrets(*body).dump()));
    }
    lines << tag + QStringLiteral("--> END ") + method;
    print(lines, payload);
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
    qsizetype payload = -1;
    if (response.body.is_object())
        payload = printPayload(lines, response.body, response.listed ? &*response.listed : nullptr);
    else if (response.body.is_string())
        printText(lines, response.bodyText());
    else if (!response.body.is_null() && !response.body.is_array())
        printText(lines, response.bodyText());
    lines << tag + QStringLiteral("<-- END HTTP");
    print(lines, payload);
}

void LoggingInterceptor::onError(const ApiRequest&, const ApiException& failure)
{
    if (!tracing())
        return;
    print({tag + QStringLiteral("<-- HTTP FAILED: ") + QString::fromStdString(failure.what())});
}
