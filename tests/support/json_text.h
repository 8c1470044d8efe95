#pragma once

#include <string_view>

#include "core/json/json.h"

namespace test {

// A JSON document written in a test as text.
inline Json parse(const char* text)
{
    return json::parse(std::string_view(text));
}

} // namespace test
