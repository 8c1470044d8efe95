#include "core/json/record_members.h"

#include <cmath>

namespace json {

namespace {

// Notes in `found` what the value holds that its text alone does not show.
void noteSpecialValues(const Json& value, WrittenObject& found)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!it.key().empty() && it.key().front() == '@')
                found.hasNamesWithAt = true;
            noteSpecialValues(it.value(), found);
        }
    } else if (value.is_array()) {
        for (const Json& element : value)
            noteSpecialValues(element, found);
    } else if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        found.unwritableType = "non-finite number";
    } else if (value.is_binary()) {
        found.unwritableType = "binary";
    }
}

} // namespace

TextMembers::TextMembers(std::string& out, WrittenObject& found) : m_out(out), m_found(found)
{
    m_out += '{';
}

void TextMembers::close()
{
    m_out += '}';
}

void TextMembers::startMember(const char* key)
{
    if (!m_first)
        m_out += ',';
    m_first = false;
    const std::string_view name(key);
    if (name.starts_with('@'))
        m_found.hasNamesWithAt = true;
    dumpTextTo(m_out, name);
    m_out += ':';
}

void TextMembers::put(const char* key, const std::optional<qint64>& value)
{
    startMember(key);
    if (value)
        dumpNumberTo(m_out, *value);
    else
        m_out += "null";
}

void TextMembers::put(const char* key, const std::optional<double>& value)
{
    startMember(key);
    if (!value) {
        m_out += "null";
        return;
    }
    if (!std::isfinite(*value))
        m_found.unwritableType = "non-finite number";
    dumpNumberTo(m_out, *value);
}

void TextMembers::put(const char* key, const std::optional<QString>& value)
{
    startMember(key);
    if (value)
        dumpTextTo(m_out, QStringView(*value));
    else
        m_out += "null";
}

void TextMembers::put(const char* key, const std::optional<bool>& value)
{
    startMember(key);
    m_out += !value ? "null" : *value ? "true" : "false";
}

void TextMembers::put(const char* key, const QString& value)
{
    startMember(key);
    dumpTextTo(m_out, QStringView(value));
}

void TextMembers::putUtf8(const char* key, const std::optional<std::string_view>& value)
{
    startMember(key);
    if (!value) {
        m_out += "null";
        return;
    }
    // As the QString read from it writes it: reading UTF-8 into a QString drops a byte order
    // mark at its start.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = *value;
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    dumpTextTo(m_out, text);
}

void TextMembers::putValue(const Json& value)
{
    noteSpecialValues(value, m_found);
    dumpTo(m_out, value);
}

void MemberCopier::putAbsent(const char* key, Absent absent)
{
    if (absent == Absent::asNull) {
        m_out.startMember(key);
        m_out.m_out += "null";
    }
}

} // namespace json
