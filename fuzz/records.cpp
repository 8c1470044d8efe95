// Feeds arbitrary text to every record reader through the program's own parse helper.
// A reader may refuse the input with JsonReadError; anything else (a crash, another exception,
// a record whose written form does not read back to what it holds (see holdsTheSame), or whose text
// written straight differs from it) is a finding.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/json.h"
#include "core/json/record_members.h"
#include "domain/entities/category.h"
#include "domain/entities/currency.h"
#include "domain/entities/customer.h"
#include "domain/entities/order.h"
#include "domain/entities/printer_model.h"
#include "domain/entities/product.h"
#include "domain/entities/report.h"
#include "domain/entities/stock.h"
#include "domain/entities/store.h"
#include "domain/entities/store_role.h"
#include "domain/entities/user.h"

namespace {

// Whether `again` (a record's written form read and written once more) holds what `first` holds.
// A member present but unreadable is read as absent and written as null, and a null member with a
// default reads back as that default (a product's "type" as 1): a null may come back as anything.
// Every other value must come back written the same.
bool holdsTheSame(const Json& first, const Json& again)
{
    if (first.is_null())
        return true;
    if (first.is_object()) {
        if (!again.is_object() || again.size() != first.size())
            return false;
        auto other = again.begin();
        for (auto it = first.begin(); it != first.end(); ++it, ++other) {
            if (it.key() != other.key() || !holdsTheSame(*it, *other))
                return false;
        }
        return true;
    }
    if (first.is_array()) {
        if (!again.is_array() || again.size() != first.size())
            return false;
        for (size_t i = 0; i < first.size(); ++i) {
            if (!holdsTheSame(first[i], again[i]))
                return false;
        }
        return true;
    }
    return json::dump(first) == json::dump(again);
}

template <class R> void roundTrip(const Json& input)
{
    try {
        const R record = R::fromJson(input);
        const Json written = record.toJson();
        const QByteArray text = json::dump(written);
        // Records stored in bulk write their text straight: the text of their built value.
        if constexpr (requires(json::TextMembers & out) { record.writeMembers(out); }) {
            if (QByteArray::fromStdString(json::writtenObject(record).text) != text)
                std::abort();
        }
        const Json again = R::fromJson(json::parse(text)).toJson();
        if (!holdsTheSame(written, again))
            std::abort();
        // From the first reading back on, the written form stays the same.
        const QByteArray againText = json::dump(again);
        if (json::dump(R::fromJson(json::parse(againText)).toJson()) != againText)
            std::abort();
    } catch (const json::JsonReadError&) { }
}

template <class... Records> void roundTripAll(const Json& input)
{
    (roundTrip<Records>(input), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json input;
    try {
        input = json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const json::JsonParseError&) {
        return 0;
    }
    roundTripAll<Currency, CurrenciesResponse, User, UsersResponse, LoginResponse, RegisterResponse,
        Category, Customer, Variant, Product>(input);
    return 0;
}
