// JSON text written as the local database stores it, straight into a string: values, texts
// and numbers, compact or indented.
#include "core/json/json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <simdjson.h>

#include "core/json/json_internal.h"

namespace json {

namespace {

// JSON text exactly as nlohmann's serializer writes it (texts unescaped beyond what JSON
// needs, reals in their shortest form), compact or indented, written straight into `out`: the
// local database writes every record it stores through here. A text that is not valid UTF-8,
// or a binary value, is left to the serializer, which replaces what it cannot write; write()
// then answers false. Once `out` is longer than `enough`, writing stops where it is.
class TextWriter {
public:
    explicit TextWriter(std::string& out, size_t indentStep = 0, size_t enough = std::string::npos)
        : m_out(out), m_step(indentStep), m_enough(enough)
    { }

    bool write(const Json& value, size_t indent = 0)
    {
        if (m_out.size() > m_enough)
            return true;
        switch (value.type()) {
        case Json::value_t::object: {
            const auto& members = value.get_ref<const Json::object_t&>();
            if (members.empty()) {
                m_out += "{}";
                return true;
            }
            m_out += '{';
            const size_t inner = indent + m_step;
            bool first = true;
            for (const auto& [key, member] : members) {
                m_out += first ? "" : ",";
                first = false;
                newLine(inner);
                if (!writeText(key))
                    return false;
                m_out += m_step ? ": " : ":";
                if (!write(member, inner))
                    return false;
                if (m_out.size() > m_enough)
                    return true;
            }
            newLine(indent);
            m_out += '}';
            return true;
        }
        case Json::value_t::array: {
            const auto& items = value.get_ref<const Json::array_t&>();
            if (items.empty()) {
                m_out += "[]";
                return true;
            }
            m_out += '[';
            const size_t inner = indent + m_step;
            bool first = true;
            for (const Json& item : items) {
                m_out += first ? "" : ",";
                first = false;
                newLine(inner);
                if (!write(item, inner))
                    return false;
                if (m_out.size() > m_enough)
                    return true;
            }
            newLine(indent);
            m_out += ']';
            return true;
        }
        case Json::value_t::string:
            return writeText(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
            m_out += value.get<bool>() ? "true" : "false";
            return true;
        case Json::value_t::number_integer:
            writeNumber(value.get<std::int64_t>());
            return true;
        case Json::value_t::number_unsigned:
            writeNumber(value.get<std::uint64_t>());
            return true;
        case Json::value_t::number_float:
            writeReal(value.get<double>());
            return true;
        case Json::value_t::null:
            m_out += "null";
            return true;
        default:
            return false;
        }
    }

    // Reals in the shortest form that reads back as the same real ("5.0"); null where not
    // finite.
    void writeReal(double number)
    {
        if (!std::isfinite(number)) {
            m_out += "null";
            return;
        }
        std::array<char, 64> text {};
        const char* end
            = nlohmann::detail::to_chars(text.data(), text.data() + text.size(), number);
        m_out.append(text.data(), size_t(end - text.data()));
    }

    // A quoted text; false when it is not valid UTF-8.
    bool writeText(std::string_view text)
    {
        m_out += '"';
        const char* run = text.data();
        const char* const end = run + text.size();
        bool ascii = true;
        for (const char* at = run; at != end; ++at) {
            const auto byte = static_cast<unsigned char>(*at);
            if (byte >= 0x20 && byte != '"' && byte != '\\') {
                ascii = ascii && byte < 0x80;
                continue;
            }
            m_out.append(run, size_t(at - run));
            run = at + 1;
            writeEscaped(byte);
        }
        m_out.append(run, size_t(end - run));
        m_out += '"';
        return ascii || simdjson::validate_utf8(text.data(), text.size());
    }

    void writeEscaped(unsigned char byte)
    {
        switch (byte) {
        case '"':
            m_out += "\\\"";
            break;
        case '\\':
            m_out += "\\\\";
            break;
        case '\b':
            m_out += "\\b";
            break;
        case '\t':
            m_out += "\\t";
            break;
        case '\n':
            m_out += "\\n";
            break;
        case '\f':
            m_out += "\\f";
            break;
        case '\r':
            m_out += "\\r";
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            m_out.append(escaped, sizeof escaped);
        }
        }
    }

private:
    void newLine(size_t indent)
    {
        if (m_step == 0)
            return;
        m_out += '\n';
        m_out.append(indent, ' ');
    }

    template <class Number> void writeNumber(Number number)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        m_out.append(digits, size_t(end - digits));
    }

    std::string& m_out;
    size_t m_step;
    size_t m_enough;
};

} // namespace

namespace {

// A word holding each of the `size` (below eight) bytes at `data`, in overlapping loads, and
// otherwise plain letters.
std::uint64_t shortWord(const char* data, size_t size)
{
    if (size >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, data, 4);
        std::memcpy(&last, data + size - 4, 4);
        return first | std::uint64_t(last) << 32;
    }
    std::uint64_t word = 0x6161616161616161;
    if (size > 0) {
        const auto byte
            = [&](size_t i) { return std::uint64_t(static_cast<unsigned char>(data[i])); };
        word = (word & ~std::uint64_t(0xFFFFFF)) | byte(0) | byte(size / 2) << 8
            | byte(size - 1) << 16;
    }
    return word;
}

} // namespace

bool isPlainText(std::string_view text)
{
    // Eight bytes at a time, the last word overlapping the one before it.
    const char* const data = text.data();
    const size_t size = text.size();
    if (size < 8)
        return !hasSpecialByte(shortWord(data, size));
    for (size_t at = 0; at < size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + std::min(at, size - 8), 8);
        if (hasSpecialByte(word))
            return false;
    }
    return true;
}

QByteArray dump(const Json& value)
{
    std::string text;
    dumpTo(text, value);
    return QByteArray::fromStdString(text);
}

void dumpTo(std::string& out, const Json& value)
{
    const size_t start = out.size();
    if (TextWriter(out).write(value))
        return;
    out.resize(start);
    using namespace nlohmann::detail;
    serializer<Json> writer(output_adapter<char>(out), ' ', error_handler_t::replace);
    writer.dump(value, false, false, 0);
}

void dumpTextTo(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    // Mostly plain (every member name a record writes): copied whole between its quotes.
    if (isPlainText(text)) {
        out.append(text.size() + 2, '"');
        std::memcpy(out.data() + start + 1, text.data(), text.size());
        return;
    }
    if (TextWriter(out).writeText(text))
        return;
    out.resize(start);
    dumpTo(out, Json(std::string(text)));
}

void dumpTextTo(std::string& out, QStringView text)
{
    const char16_t* const units = text.utf16();
    const size_t size = size_t(text.size());
    // Mostly plain ASCII: its units are its bytes, copied without a UTF-8 copy of its own. The
    // test of every unit and the copy are two simple loops, which the compiler vectorises.
    bool plain = true;
    for (size_t i = 0; i < size; ++i) {
        const char16_t code = units[i];
        plain &= (code >= 0x20) & (code < 0x80) & (code != '"') & (code != '\\');
    }
    const size_t start = out.size();
    if (plain) {
        out.resize(start + size + 2);
        char* at = out.data() + start;
        *at++ = '"';
        for (size_t i = 0; i < size; ++i)
            at[i] = char(units[i]);
        at[size] = '"';
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    dumpTextTo(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void dumpNumberTo(std::string& out, double number)
{
    TextWriter(out).writeReal(number);
}

void dumpNumberTo(std::string& out, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, size_t(end - digits));
}

std::string dumpStart(const Json& value, int indent, size_t bytes)
{
    std::string text;
    if (TextWriter(text, size_t(indent), bytes).write(value))
        return text;
    return value.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string textForm(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

} // namespace json
