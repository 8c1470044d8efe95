#include "data/network/interceptors/logging_interceptor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <simdjson.h>

#include "core/http/query_string.h"

// Info: what was asked and answered. Debug (off unless switched on, as by QT_LOGGING_RULES
// "pos.http.debug=true"): headers and bodies too, which hold customers' data.
Q_LOGGING_CATEGORY(lcHttp, "pos.http", QtInfoMsg)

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

// The bytes of a UTF-8 text's first `limit` UTF-16 units (as QString counts: every character
// but those beyond the basic plane takes one), up to the character that starts at the limit.
size_t bytesOfStart(std::string_view text, qsizetype limit)
{
    // Mostly plain ASCII: a byte a unit.
    const size_t plain = std::min(text.size(), size_t(limit) + 1);
    unsigned char high = 0;
    for (size_t i = 0; i < plain; ++i)
        high |= static_cast<unsigned char>(text[i]);
    if (high < 0x80)
        return std::min(text.size(), size_t(limit));
    size_t kept = 0;
    for (qsizetype counted = 0; kept < text.size(); ++kept) {
        const auto byte = static_cast<unsigned char>(text[kept]);
        if ((byte & 0xC0) == 0x80)
            continue;
        if (counted >= limit)
            break;
        counted += byte >= 0xF0 ? 2 : 1;
    }
    return kept;
}

// Appends UTF-8 text as QString::fromUtf8(text).left(limit) would, without a text of its own.
void appendUtf8(QString& out, std::string_view text, qsizetype limit)
{
    const qsizetype at = out.size();
    // No more units than bytes.
    out.resize(at + qsizetype(text.size()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QChar* end
        = decoder.appendToBuffer(out.data() + at, QByteArrayView(text.data(), text.size()));
    out.truncate(std::min(qsizetype(end - out.constData()), at + limit));
}

// The start of the map's JSON text with two-space indentation: the first `limit` UTF-16 units.
// At most three bytes of UTF-8 make one unit, so only the start of the text is written.
QString prettyStart(const Json& map, qsizetype limit)
{
    const std::string text = json::dumpStart(map, 2, size_t(3 * limit + 4));
    return QString::fromUtf8(text.data(), qsizetype(bytesOfStart(text, limit))).left(limit);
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

bool isDroppedName(std::string_view name, std::span<const std::string_view> dropped)
{
    return std::find(dropped.begin(), dropped.end(), name) != dropped.end();
}

std::uint64_t nameHash(std::string_view name)
{
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    return hash;
}

// UTF-16 units of UTF-8 text: a unit for every character, two for one beyond the basic plane
// (four bytes long). One simple loop, which the compiler vectorises.
qsizetype unitsOfUtf8(std::string_view text)
{
    qsizetype units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    return units;
}

// Why the trace writes a downloaded list itself rather than through core/json's writer: what
// it shares with that writer, it takes from it (json::dumpTextTo, dumpNumberTo, dumpStart for
// every built value); what is left here is the indented text of a parsed element, written
// straight from simdjson's element with the dropped members left out and the secrets masked on
// the way. core/json writes only a built Json (dumpStart) or a record's compact text (its
// record members), so going through it means building each element first. Measured with
// bench_http_trace (Release, medians of 7, one page of 100): products traced in 51 to 57 us
// against a floor of 36 us here, 65 to 80 us through build-and-dumpStart; customers 24 to 25 us
// against 13 us, 35 to 38 us through it: the trace's part about doubles. So this writer stays,
// and only an element whose object repeats a name is built and written by core/json.
//
// The elements of a downloaded list are shown as the text of the value ListElements builds of
// each (dropped members left out at any depth, secrets masked), written from the parsed element
// itself. An object that repeats a member name is the exception: its built value keeps the
// name's first place with its last value, which that text would not show, so such an element
// is built instead.
class ParsedText {
public:
    explicit ParsedText(std::span<const std::string_view> dropped) : m_dropped(dropped) { }

    // Appends the element's text at `indent`; false, with part of it appended, where an object
    // of it repeats a member name.
    bool write(std::string& out, simdjson::dom::element element, size_t indent)
    {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
        case Type::OBJECT: {
            out += '{';
            const size_t base = m_names.size();
            std::uint64_t signs = 0;
            bool first = true;
            for (const auto field : simdjson::dom::object(element)) {
                const std::string_view key = field.key;
                if (isDroppedName(key, m_dropped))
                    continue;
                if (!firstOfItsName(key, base, signs)) {
                    m_names.resize(base);
                    return false;
                }
                out += first ? "\n" : ",\n";
                first = false;
                out.append(indent + 2, ' ');
                json::dumpTextTo(out, key);
                out += ": ";
                if (isSecretMember(key) && !field.value.is_null()) {
                    json::dumpTextTo(out, std::string_view(LoggingInterceptor::mask));
                } else if (!write(out, field.value, indent + 2)) {
                    m_names.resize(base);
                    return false;
                }
            }
            m_names.resize(base);
            closeFrame(out, first, indent, '}');
            return true;
        }
        case Type::ARRAY: {
            out += '[';
            bool first = true;
            for (const auto item : simdjson::dom::array(element)) {
                out += first ? "\n" : ",\n";
                first = false;
                out.append(indent + 2, ' ');
                if (!write(out, item, indent + 2))
                    return false;
            }
            closeFrame(out, first, indent, ']');
            return true;
        }
        case Type::STRING:
            json::dumpTextTo(out, std::string_view(element));
            return true;
        case Type::INT64:
            json::dumpNumberTo(out, qint64(std::int64_t(element)));
            return true;
        case Type::UINT64: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, std::uint64_t(element));
            out.append(digits, size_t(end.ptr - digits));
            return true;
        }
        case Type::DOUBLE:
            json::dumpNumberTo(out, double(element));
            return true;
        case Type::BOOL:
            out += bool(element) ? "true" : "false";
            return true;
        case Type::NULL_VALUE:
            break;
        }
        out += "null";
        return true;
    }

private:
    // Notes the name of a member of the object whose names start at `base`; false when the
    // object has had it before. `signs` tells most new names apart without comparing them.
    bool firstOfItsName(std::string_view key, size_t base, std::uint64_t& signs)
    {
        const std::uint64_t hash = nameHash(key);
        const std::uint64_t sign = std::uint64_t(1) << (hash & 63);
        if (signs & sign) {
            for (size_t i = base; i < m_names.size(); ++i) {
                if (m_names[i].first == hash && m_names[i].second == key)
                    return false;
            }
        }
        signs |= sign;
        m_names.emplace_back(hash, key);
        return true;
    }

    static void closeFrame(std::string& out, bool empty, size_t indent, char close)
    {
        if (!empty) {
            out += '\n';
            out.append(indent, ' ');
        }
        out += close;
    }

    std::span<const std::string_view> m_dropped;
    // The names of the objects being written, innermost last.
    std::vector<std::pair<std::uint64_t, std::string_view>> m_names;
};

// Appends `text`, the JSON text of a value at an indent of 0, as it is written at `indent`.
void appendIndented(std::string& out, std::string_view text, size_t indent)
{
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        out.append(text.data() + at, end - at);
        if (end == text.size())
            break;
        out += '\n';
        out.append(indent, ' ');
        at = end + 1;
    }
}

// Appends the payload of a map whose list `listed.key()` came element by element
// (ApiResponse::listed), as the map with the list put back would print: the elements are
// written from the parsed text as far as the cut text shows them, up to the first that ends
// past the limit. The elements after it are neither written nor counted: the note names the
// list's length then.
void appendListedPayload(QString& out, const Json& map, const json::ListElements& listed)
{
    const qsizetype limit = LoggingInterceptor::maxLoggedBodyChars;
    // Three bytes of UTF-8 at most make one unit: text past this is never shown.
    const size_t enough = size_t(3 * limit + 4);
    bool secret = false;
    qsizetype units = prettyUnits(map, 0, secret);
    Json maskedMap;
    const Json* top = &map;
    if (secret) {
        maskedMap = LoggingInterceptor::maskSecrets(map);
        top = &maskedMap;
    }
    // A member of the top level: its elements are at an indent of four.
    constexpr size_t inner = 4;
    const std::string& key = listed.key();
    ParsedText parsedText(listed.dropped());
    std::string text;
    text.reserve(size_t(limit) + 2048);
    qsizetype shown = 0;
    qsizetype rest = 0;
    const auto writeList = [&] {
        qsizetype listUnits = 0;
        text += '[';
        listed.forEachParsed([&](const simdjson::dom::element& parsed) {
            if (listUnits > limit) {
                ++rest;
                return;
            }
            text += shown == 0 ? "\n    " : ",\n    ";
            const size_t from = text.size();
            if (!parsedText.write(text, parsed, inner)) {
                text.resize(from);
                bool elementSecret = false;
                Json built = listed.build(parsed);
                prettyUnits(built, qsizetype(inner), elementSecret);
                if (elementSecret)
                    built = LoggingInterceptor::maskSecrets(built);
                appendIndented(text, json::dumpStart(built, 2, enough), inner);
            }
            listUnits += qsizetype(inner) + unitsOfUtf8(std::string_view(text).substr(from));
            ++shown;
        });
        if (shown == 0) {
            text += ']';
            return;
        }
        text += "\n  ]";
        // "[\n", the elements with ",\n" between them, "\n", the indent and "]", less the "[]".
        units += 2 + 2 * (shown - 1) + 1 + (qsizetype(inner) - 2) + 1 + listUnits - 2;
    };
    text += '{';
    bool first = true;
    bool whole = true;
    for (const auto& [name, value] : top->get_ref<const Json::object_t&>()) {
        if (text.size() > enough) {
            whole = false;
            break;
        }
        text += first ? "\n  " : ",\n  ";
        first = false;
        json::dumpTextTo(text, name);
        text += ": ";
        // The list written is the one left out, not a secret's mask.
        if (name == key && value.is_array() && value.empty())
            writeList();
        else
            appendIndented(text, json::dumpStart(value, 2, enough), 2);
    }
    if (whole)
        text += first ? "}" : "\n}";
    if (rest == 0 && units <= limit) {
        appendUtf8(out, text, qsizetype(text.size()));
        return;
    }
    appendUtf8(out, std::string_view(text).substr(0, bytesOfStart(text, limit)), limit);
    // The elements past the cut were not read for the log: their length is not known.
    if (rest == 0) {
        out += QStringLiteral("\n... (");
        out += QString::number(units - limit);
        out += QStringLiteral(" more characters)");
        return;
    }
    out += QStringLiteral("\n... (cut; \"");
    out += QString::fromStdString(key);
    out += QStringLiteral("\" holds ");
    out += QString::number(shown + rest);
    out += QStringLiteral(" elements)");
}

} // namespace

// The lines of one stage, kept as one text with a line feed between them: the console takes it
// whole, a print function line by line.
class LoggingInterceptor::Lines {
public:
    Lines() { m_text.reserve(2 * LoggingInterceptor::maxLoggedBodyChars); }

    // Starts a line, which takes what is appended to the answer until the next one starts.
    QString& add()
    {
        close();
        if (!m_lines.empty())
            m_text += u'\n';
        m_lines.push_back({m_text.size(), 0});
        return m_text;
    }
    QString& add(QStringView line) { return add().append(line); }
    // The line just started holds several: a print function gets them one by one.
    void severalLines() { m_several = qsizetype(m_lines.size()) - 1; }

    const QString& text()
    {
        close();
        return m_text;
    }
    template <class Each> void forEachLine(Each each)
    {
        close();
        const QStringView text(m_text);
        for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
            const QStringView line
                = text.sliced(m_lines[size_t(i)].first, m_lines[size_t(i)].second);
            if (i != m_several) {
                each(line);
                continue;
            }
            for (const QStringView part : line.split(u'\n'))
                each(part);
        }
    }

private:
    void close()
    {
        if (!m_lines.empty())
            m_lines.back().second = m_text.size() - m_lines.back().first;
    }

    QString m_text;
    std::vector<std::pair<qsizetype, qsizetype>> m_lines;
    qsizetype m_several = -1;
};

LoggingInterceptor::LoggingInterceptor(Print print) : m_print(std::move(print))
{ }

bool LoggingInterceptor::tracing() const
{
    return m_print || lcHttp().isInfoEnabled();
}

bool LoggingInterceptor::detailed() const
{
    return lcHttp().isDebugEnabled();
}

QString LoggingInterceptor::address(const ApiRequest& request) const
{
    const QUrl& url = request.url;
    if (detailed())
        return url.toString(QUrl::FullyEncoded);
    return addressWithMaskedQuery(url);
}

QString LoggingInterceptor::took(const ApiRequest& request)
{
    const auto sent = m_sent.find(&request);
    if (sent == m_sent.end())
        return {};
    const qint64 ms = sent->second.elapsed();
    m_sent.erase(sent);
    return QStringLiteral(" (%1 ms)").arg(ms);
}

void LoggingInterceptor::print(Lines& lines) const
{
    if (m_print) {
        lines.forEachLine([this](QStringView line) { m_print(line.toString()); });
        return;
    }
    // One message per stage: the logger writes (and flushes) once, not once per line. Handed to
    // the logger as qCInfo hands it, without a stream to copy it through.
    const QMessageLogContext context(
        QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC, lcHttp().categoryName());
    qt_message_output(QtInfoMsg, context, lines.text());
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

void LoggingInterceptor::printPayload(
    Lines& lines, const Json& map, const json::ListElements* listed)
{
    lines.add(QStringLiteral("<-- Response payload"));
    QString& payload = lines.add();
    lines.severalLines();
    if (listed) {
        appendListedPayload(payload, map, *listed);
        return;
    }
    bool secret = false;
    const qsizetype units = prettyUnits(map, 0, secret);
    // Masking copies the whole answer; most answers hold no secret to mask.
    if (secret)
        payload += prettyAndCut(maskSecrets(map), units);
    else
        payload += prettyAndCut(map, units);
}

void LoggingInterceptor::printText(Lines& lines, const QString& body)
{
    lines.add(cut(maskSecretsInText(body)));
}

QCoro::Task<void> LoggingInterceptor::onRequest(ApiRequest& request)
{
    if (!tracing())
        co_return;
    m_sent[&request].start();
    Lines lines;
    const QString method = text(request.method);
    lines.add(QStringLiteral("--> ")).append(method).append(u' ').append(address(request));
    if (!detailed()) {
        print(lines);
        co_return;
    }
    lines.add(tag).append(QStringLiteral("[HEADERS]"));
    for (const auto& [name, value] : request.headers.entries()) {
        const bool secret = name.compare("Authorization", Qt::CaseInsensitive) == 0;
        lines.add(text(name)).append(u':').append(secret ? QString::fromLatin1(mask) : text(value));
    }
    if (const auto* body = std::get_if<Json>(&request.body)) {
        if (body->is_object())
            printPayload(lines, *body);
        else if (!body->is_null())
            printText(lines, QString::fromStdString(maskSecrets(*body).dump()));
    }
    lines.add(tag).append(QStringLiteral("--> END ")).append(method);
    print(lines);
    co_return;
}

void LoggingInterceptor::onResponse(const ApiRequest& request, const ApiResponse& response)
{
    if (!tracing())
        return;
    Lines lines;
    QString& summary = lines.add(QStringLiteral("<-- "));
    summary.append(QString::number(response.statusCode)).append(u' ');
    if (!response.statusMessage.isEmpty())
        summary.append(response.statusMessage).append(u' ');
    summary.append(text(request.method))
        .append(u' ')
        .append(address(request))
        .append(took(request));
    if (!detailed()) {
        print(lines);
        return;
    }
    lines.add(tag).append(QStringLiteral("[HEADER]"));
    for (const auto& [name, value] : response.headers)
        lines.add(text(name)).append(QStringLiteral(":[")).append(text(value)).append(u']');
    lines.add(tag).append(QStringLiteral("[HEADERS]<-- END ")).append(text(request.method));
    if (response.body.is_object())
        printPayload(lines, response.body, response.listed ? &*response.listed : nullptr);
    else if (response.body.is_string())
        printText(lines, response.bodyText());
    else if (!response.body.is_null() && !response.body.is_array())
        printText(lines, response.bodyText());
    lines.add(tag).append(QStringLiteral("<-- END HTTP"));
    print(lines);
}

void LoggingInterceptor::onError(const ApiRequest& request, const ApiException& failure)
{
    if (!tracing())
        return;
    Lines lines;
    lines.add(tag)
        .append(QStringLiteral("<-- HTTP FAILED: "))
        .append(text(request.method))
        .append(u' ')
        .append(address(request))
        .append(took(request))
        .append(QStringLiteral(": "))
        .append(detailed()
                ? QString::fromStdString(failure.what())
                : withMaskedAddresses(QString::fromStdString(failure.what()), request.url));
    print(lines);
}
