// Whether a text is one JSON value exactly as dumpTo writes it, checked in one pass, so that it
// can be kept as it is instead of being parsed and written again.
#include "core/json/json.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <simdjson.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/json/json_internal.h"

namespace json {

namespace {

// Reads a text in the written form of isWrittenForm, one value at a time; each read answers
// false at the first byte that is not in that form.
// Reals found in written form so far, on this thread: records repeat a few prices and amounts,
// and checking a real's form (reading it and writing it again) is the slow part of checking a
// record's. A direct-mapped table of their texts.
class WrittenReals {
public:
    bool contains(std::string_view text) const
    {
        const Slot& slot = m_slots[slotOf(text)];
        return slot.size == text.size()
            && std::memcmp(slot.text.data(), text.data(), text.size()) == 0;
    }

    void add(std::string_view text)
    {
        if (text.size() > longest)
            return;
        Slot& slot = m_slots[slotOf(text)];
        slot.size = static_cast<unsigned char>(text.size());
        std::memcpy(slot.text.data(), text.data(), text.size());
    }

private:
    static constexpr size_t longest = 23;
    static constexpr size_t slotCount = 512;
    struct Slot {
        unsigned char size = 0;
        std::array<char, longest> text {};
    };

    static size_t slotOf(std::string_view text)
    {
        std::uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return (hash ^ (hash >> 15)) % slotCount;
    }

    std::array<Slot, slotCount> m_slots {};
};

class WrittenFormReader {
public:
    // `names` is room for the member names of the objects being read.
    WrittenFormReader(std::string_view text, std::vector<std::string_view>& names)
        : m_begin(text.data()), m_at(text.data()), m_end(text.data() + text.size()), m_names(names)
    { }

    bool readWhole()
    {
        return readValue(0) && m_at == m_end
            && (!m_highBytes || simdjson::validate_utf8(m_begin, size_t(m_end - m_begin)));
    }

private:
    static constexpr int maxDepth = 128;

    bool readValue(int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return depth < maxDepth && readObject(depth + 1);
        case '[':
            return depth < maxDepth && readArray(depth + 1);
        case '"':
            return readText();
        case 't':
            return readWord("true");
        case 'f':
            return readWord("false");
        case 'n':
            return readWord("null");
        default:
            return readNumber();
        }
    }

    bool readWord(std::string_view word)
    {
        if (size_t(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()))
            return false;
        m_at += word.size();
        return true;
    }

    bool readObject(int depth)
    {
        ++m_at; // '{'
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return true;
        }
        // The names read so far, for repeats; a mask of their signs spares most comparisons.
        const size_t firstName = m_names.size();
        std::uint64_t signs = 0;
        for (;;) {
            const char* const nameStart = m_at;
            if (m_at == m_end || *m_at != '"' || !readText())
                return false;
            const std::string_view name(nameStart, size_t(m_at - nameStart));
            const std::uint64_t sign = std::uint64_t(1)
                << ((name.size() * 7 + static_cast<unsigned char>(name[1])
                        + static_cast<unsigned char>(name[name.size() - 2]) * 3)
                       & 63);
            if (signs & sign) {
                // Names in written form are equal exactly when their texts are.
                for (size_t i = firstName; i < m_names.size(); ++i) {
                    if (m_names[i] == name)
                        return false;
                }
            }
            signs |= sign;
            m_names.push_back(name);
            if (m_at == m_end || *m_at != ':')
                return false;
            ++m_at;
            if (!readValue(depth))
                return false;
            if (m_at == m_end)
                return false;
            if (*m_at == '}') {
                ++m_at;
                m_names.resize(firstName);
                return true;
            }
            if (*m_at != ',')
                return false;
            ++m_at;
        }
    }

    bool readArray(int depth)
    {
        ++m_at; // '['
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            if (!readValue(depth) || m_at == m_end)
                return false;
            if (*m_at == ']') {
                ++m_at;
                return true;
            }
            if (*m_at != ',')
                return false;
            ++m_at;
        }
    }

    // A quoted text, escaped as TextWriter escapes.
    bool readText()
    {
        ++m_at; // '"'
        for (;;) {
#ifdef __SSE2__
            // Sixteen plain bytes at a time: taken as signed, a byte past ASCII is below 0x20 too.
            while (m_end - m_at >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_at));
                const __m128i special
                    = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                        _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
                if (const unsigned mask = unsigned(_mm_movemask_epi8(special))) {
                    m_at += std::countr_zero(mask);
                    break;
                }
                m_at += 16;
            }
#endif
            // Eight plain bytes at a time.
            while (m_end - m_at >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, m_at, 8);
                if (hasSpecialByte(word))
                    break;
                m_at += 8;
            }
            if (m_at == m_end)
                return false;
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                ++m_at;
                return true;
            }
            if (byte >= 0x80) {
                m_highBytes = true;
                ++m_at;
            } else if (byte == '\\') {
                if (!readEscape())
                    return false;
            } else if (byte < 0x20) {
                return false;
            } else {
                ++m_at;
            }
        }
    }

    // An escape as TextWriter::writeEscaped writes it: a short one where there is one, else
    // "\u00" and two lower-case hex digits for a control byte.
    bool readEscape()
    {
        if (m_end - m_at < 2)
            return false;
        switch (m_at[1]) {
        case '"':
        case '\\':
        case 'b':
        case 't':
        case 'n':
        case 'f':
        case 'r':
            m_at += 2;
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        if (m_end - m_at < 6 || m_at[2] != '0' || m_at[3] != '0'
            || (m_at[4] != '0' && m_at[4] != '1'))
            return false;
        const char last = m_at[5];
        int low = 0;
        if (last >= '0' && last <= '9')
            low = last - '0';
        else if (last >= 'a' && last <= 'f')
            low = last - 'a' + 10;
        else
            return false;
        const int code = (m_at[4] - '0') * 16 + low;
        if (code == '\b' || code == '\t' || code == '\n' || code == '\f' || code == '\r')
            return false;
        m_at += 6;
        return true;
    }

    bool readNumber()
    {
        const char* const start = m_at;
        if (*m_at == '-')
            ++m_at;
        const char* const digits = m_at;
        if (m_at == m_end || *m_at < '0' || *m_at > '9')
            return false;
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
        }
        const bool whole = m_at == m_end || (*m_at != '.' && *m_at != 'e' && *m_at != 'E');
        if (whole) {
            // Integers that every reader holds as the same integer; "-0" reads as a real.
            const size_t count = size_t(m_at - digits);
            return count <= 18 && !(count == 1 && *digits == '0' && start != digits);
        }
        if (*m_at == '.') {
            ++m_at;
            const char* const fraction = m_at;
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            if (m_at == fraction)
                return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            const char* const exponent = m_at;
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            if (m_at == exponent)
                return false;
        }
        // A real is in written form when writing the real it reads as gives the same text.
        const std::string_view text(start, size_t(m_at - start));
        thread_local WrittenReals known;
        if (known.contains(text))
            return true;
        double number = 0;
        const auto [end, error] = std::from_chars(start, m_at, number);
        if (error != std::errc() || end != m_at || !std::isfinite(number))
            return false;
        std::array<char, 64> written {};
        const char* const writtenEnd
            = nlohmann::detail::to_chars(written.data(), written.data() + written.size(), number);
        if (std::string_view(written.data(), size_t(writtenEnd - written.data())) != text)
            return false;
        known.add(text);
        return true;
    }

    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    bool m_highBytes = false;
    std::vector<std::string_view>& m_names;
};

} // namespace

bool isWrittenForm(std::string_view text)
{
    thread_local std::vector<std::string_view> names;
    names.clear();
    return WrittenFormReader(text, names).readWhole();
}

} // namespace json
