#pragma once

// What the files of json:: share among themselves (reading a text into a tree, reading a page in
// place, writing and checking text); no file outside src/core/json/ includes it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "core/json/json.h"

namespace json {

// Whether two member names are the same. Most are short: those are compared in a few loads
// of overlapping words, without a call.
[[gnu::always_inline]] inline bool sameName(std::string_view a, std::string_view b)
{
    const size_t size = a.size();
    if (size != b.size())
        return false;
    const auto word = [](const char* at, auto type) {
        decltype(type) value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size >= 8 && size <= 16) {
        const std::uint64_t wide {};
        return word(a.data(), wide) == word(b.data(), wide)
            && word(a.data() + size - 8, wide) == word(b.data() + size - 8, wide);
    }
    if (size >= 4 && size < 8) {
        const std::uint32_t narrow {};
        return word(a.data(), narrow) == word(b.data(), narrow)
            && word(a.data() + size - 4, narrow) == word(b.data() + size - 4, narrow);
    }
    return a == b;
}

inline bool isDropped(std::string_view key, std::span<const std::string_view> dropped)
{
    for (const std::string_view name : dropped) {
        if (sameName(name, key))
            return true;
    }
    return false;
}

// Whether any of the eight bytes is past ASCII, below 0x20, a quote or a backslash (each found
// by the borrow of a subtraction from a byte that is zero, or lower than 0x20).
inline bool hasSpecialByte(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    const std::uint64_t quotes = word ^ (ones * '"');
    const std::uint64_t backslashes = word ^ (ones * '\\');
    const std::uint64_t special = word | ((word - ones * 0x20) & ~word)
        | ((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes);
    return (special & highBits) != 0;
}

void buildInto(
    Json& target, simdjson::dom::element element, std::span<const std::string_view> dropped);

// The object case of buildInto. A member named `emptied` that holds a list is built as an empty
// list: its elements are read on their own.
void buildObjectInto(Json& target, simdjson::dom::object source,
    std::span<const std::string_view> dropped, std::string_view emptied = {});

Json build(simdjson::dom::element element, std::span<const std::string_view> dropped);

simdjson::dom::parser& sharedParser();

// A real read leniently: what readNumber answers for a member holding `value`.
std::optional<double> decimalOf(const Json& value);

struct ListElements::Source {
    explicit Source(size_t bytes);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::unique_ptr<simdjson::dom::document> document;
    simdjson::dom::array list;
    std::string key;
    std::vector<std::string> droppedNames;
    std::vector<std::string_view> dropped;
};

} // namespace json
