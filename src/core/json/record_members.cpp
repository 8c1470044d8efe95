#include "core/json/record_members.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace json {

namespace {

// The texts of the reals written so far on this thread, by their bits: records repeat a few
// prices, costs and quantities, and writing a real's shortest form is the slow part of writing
// a number. A direct-mapped table.
class RealTexts {
public:
    void write(std::string& out, double number)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        Slot& slot = m_slots[(bits ^ (bits >> 29) ^ (bits >> 47)) % slotCount];
        if (slot.size != 0 && slot.bits == bits) {
            out.append(slot.text.data(), slot.size);
            return;
        }
        const size_t start = out.size();
        dumpNumberTo(out, number);
        const size_t size = out.size() - start;
        if (size > slot.text.size())
            return;
        slot.bits = bits;
        slot.size = static_cast<unsigned char>(size);
        std::memcpy(slot.text.data(), out.data() + start, size);
    }

private:
    static constexpr size_t slotCount = 256;
    struct Slot {
        std::uint64_t bits = 0;
        unsigned char size = 0; // none yet
        std::array<char, 23> text {};
    };
    std::array<Slot, slotCount> m_slots {};
};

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

void TextMembers::startMember(Key key)
{
    // The name is written as it is (Key holds plain names only), in one step: ,"name":
    const std::string_view name = key.view();
    const size_t comma = m_first ? 0 : 1;
    m_first = false;
    const size_t at = m_out.size();
    m_out.resize(at + comma + name.size() + 3);
    char* out = m_out.data() + at;
    if (comma)
        *out++ = ',';
    *out++ = '"';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    out[0] = '"';
    out[1] = ':';
}

void TextMembers::put(Key key, const std::optional<qint64>& value)
{
    startMember(key);
    if (value)
        dumpNumberTo(m_out, *value);
    else
        m_out += "null";
}

void TextMembers::put(Key key, const std::optional<double>& value)
{
    startMember(key);
    if (!value) {
        m_out += "null";
        return;
    }
    if (!std::isfinite(*value)) {
        m_found.unwritableType = "non-finite number";
        dumpNumberTo(m_out, *value);
        return;
    }
    putReal(*value);
}

void TextMembers::put(Key key, const std::optional<QString>& value)
{
    startMember(key);
    if (value)
        dumpTextTo(m_out, QStringView(*value));
    else
        m_out += "null";
}

void TextMembers::put(Key key, const std::optional<bool>& value)
{
    startMember(key);
    m_out += !value ? "null" : *value ? "true" : "false";
}

void TextMembers::put(Key key, const QString& value)
{
    startMember(key);
    dumpTextTo(m_out, QStringView(value));
}

void TextMembers::putUtf8(Key key, const std::optional<std::string_view>& value)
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
    // Its first byte alone tells almost every text apart from it, without a comparison call.
    if (!text.empty() && text.front() == byteOrderMark.front() && text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    dumpTextTo(m_out, text);
}

void TextMembers::putReal(double number)
{
    thread_local RealTexts written;
    written.write(m_out, number);
}

void TextMembers::putValue(const Json& value)
{
    noteSpecialValues(value, m_found);
    dumpTo(m_out, value);
}

void MemberCopier::putAbsent(Key key, Absent absent)
{
    if (absent == Absent::asNull) {
        m_out.startMember(key);
        m_out.m_out += "null";
    }
}

} // namespace json
