// The JSON value type's one compiled copy, and the members of a built value read and written:
// the strict and lenient readers, the numbers read from texts, the values written back.
#include "core/json/json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/json/json_internal.h"

// The one compiled copy of the JSON value type that json.h declares extern for every other file.
template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::ordered_map<std::string, Json>;
template class nlohmann::detail::iter_impl<const Json>;
template class std::vector<Json>;

namespace json {

namespace {

std::string typeOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a real";
    default:
        return "null";
    }
}

// The lenient readers answer from the value's text form; for the kinds a back end sends most
// (whole numbers, normal reals, texts) these give the same answer without writing that text:
// a real's text is its shortest form that reads back to the same value, an integer's the
// digits that read back to it.
std::optional<qint64> wholeNumberOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return qint64(number);
    }
    case Json::value_t::number_float:
    case Json::value_t::boolean:
        // "5.0", "1e+300", "null" (not finite), "true": never a whole number.
        return std::nullopt;
    case Json::value_t::string:
        return parseWholeNumber(value.get_ref<const std::string&>());
    default:
        return parseWholeNumber(textForm(value));
    }
}

} // namespace

std::optional<double> decimalOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return double(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return double(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (number == 0.0 || std::isnormal(number))
            return number;
        return parseDecimal(textForm(value));
    }
    case Json::value_t::boolean:
        return std::nullopt;
    case Json::value_t::string:
        return parseDecimal(value.get_ref<const std::string&>());
    default:
        return parseDecimal(textForm(value));
    }
}

JsonReadError::JsonReadError(std::string_view key, const std::string& expected)
    : std::runtime_error("Invalid value for \"" + std::string(key) + "\": expected " + expected),
      m_key(key)
{ }

std::optional<qint64> parseWholeNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    qint64 result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

std::optional<double> parseDecimal(std::string_view text)
{
    // Only plain decimal syntax: [sign] digits [. digits] [e [sign] digits]. from_chars alone
    // would also take "inf", "nan" and hexadecimal forms.
    size_t i = 0;
    const auto digitsFrom = [&](size_t at) {
        size_t n = 0;
        while (at + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + n])))
            ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t signEnd = i;
    size_t intDigits = digitsFrom(i);
    i += intDigits;
    size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        fracDigits = digitsFrom(i + 1);
        i += 1 + fracDigits;
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t expDigits = digitsFrom(j);
        if (expDigits == 0)
            return std::nullopt;
        i = j + expDigits;
    }
    if (i != text.size())
        return std::nullopt;
    std::string_view number = text;
    const bool negative = signEnd == 1 && text[0] == '-';
    if (signEnd == 1)
        number.remove_prefix(1);
    double result = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
    if (end != number.data() + number.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large has no JSON form to write back, so it is no number.
        result = std::strtod(std::string(number).c_str(), nullptr);
        if (!std::isfinite(result))
            return std::nullopt;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -result : result;
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        throw JsonReadError(key, "a record, got " + typeOf(object));
    // A record reads each of its keys here, present or not, from a map searched in order: names
    // are told apart by their lengths first, which settles most of them.
    const std::string_view name(key);
    for (const auto& [memberName, value] : object.get_ref<const Json::object_t&>()) {
        if (memberName.size() == name.size() && std::string_view(memberName) == name)
            return value.is_null() ? nullptr : &value;
    }
    return nullptr;
}

void requireObject(const Json& value, const char* key)
{
    if (!value.is_object())
        throw JsonReadError(key, "an object, got " + typeOf(value));
}

void requireArray(const Json& value, const char* key)
{
    if (!value.is_array())
        throw JsonReadError(key, "a list, got " + typeOf(value));
}

std::optional<qint64> readInt(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned() && value->get<quint64>() <= quint64(INT64_MAX))
        return qint64(value->get<quint64>());
    throw JsonReadError(key, "an integer, got " + typeOf(*value));
}

std::optional<qint64> readIntText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    return wholeNumberOf(*value);
}

std::optional<qint64> readIntText(const Json& object, const char* key, qint64 missingValue)
{
    const Json* value = member(object, key);
    if (!value)
        return missingValue;
    return wholeNumberOf(*value);
}

std::optional<double> readNumber(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    return decimalOf(*value);
}

std::optional<double> readNumber(const Json& object, const char* key, double missingValue)
{
    const Json* value = member(object, key);
    if (!value)
        return missingValue;
    return decimalOf(*value);
}

double readNumberOr(const Json& object, const char* key, double fallback)
{
    return readNumber(object, key).value_or(fallback);
}

std::optional<double> readReal(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_float())
        throw JsonReadError(key, "a real, got " + typeOf(*value));
    return value->get<double>();
}

std::optional<QString> readText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw JsonReadError(key, "a text, got " + typeOf(*value));
    return toQString(value->get_ref<const std::string&>());
}

std::optional<bool> readBool(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw JsonReadError(key, "a boolean, got " + typeOf(*value));
    return value->get<bool>();
}

std::optional<bool> readBoolText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (!value->is_string())
        return std::nullopt; // no other kind's text form is "true" or "false"
    const std::string& text = value->get_ref<const std::string&>();
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::optional<QString> readTextUnlessObject(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value && value->is_object())
        return std::nullopt;
    return readText(object, key);
}

QString readTextForm(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return toQString(value ? textForm(*value) : std::string("null"));
}

Json objectWithRoom(size_t members)
{
    Json object(Json::value_t::object);
    object.get_ref<Json::object_t&>().reserve(members);
    return object;
}

Json write(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json();
}

Json write(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

Json write(const std::optional<QString>& value)
{
    return value ? write(*value) : Json();
}

Json write(const std::optional<bool>& value)
{
    return value ? Json(*value) : Json();
}

Json write(const QString& value)
{
    return Json(value.toStdString());
}

QString toQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

} // namespace json
