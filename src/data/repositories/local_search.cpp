#include "data/repositories/local_search.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include <QStringList>

namespace {

// A text member as text; a missing member, or one of another type, reads as empty text.
QString textOf(const Json& record, const char* member)
{
    const Json* value = dbMember(record, member);
    return value && value->is_string() ? json::toQString(value->get<std::string>()) : QString();
}

// The members joined by blanks, as the search sees them.
QString joined(const Json& record, std::initializer_list<const char*> members)
{
    QStringList parts;
    for (const char* member : members)
        parts << textOf(record, member);
    return parts.join(QLatin1Char(' '));
}

// The text of a member without copying it; null when missing or not text.
const std::string* textRef(const Json& record, const char* member)
{
    const Json* value = dbMember(record, member);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the text holds the needle (already lower case), ignoring the case of ASCII letters.
bool containsAsciiNoCase(std::string_view text, std::string_view lowerNeedle)
{
    const auto found = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
        [](char a, char b) { return asciiLower(a) == b; });
    return found != text.end() || lowerNeedle.empty();
}

// The product search without regard to case over name and description, as if both were
// joined by a blank and lowered. It runs on every keystroke of the sale screen's search over
// the whole local catalogue, so ASCII texts (the usual case for a Latin search) are searched in
// place, byte by byte, and only other texts go through QString.
DbFilter nameOrDescription(const QString& search)
{
    const QString lowered = search.toLower();
    const std::string needle = lowered.toStdString();
    if (!isAscii(needle)) {
        return DbFilter::custom([lowered](const Json& record) {
            return joined(record, {"name", "description"}).toLower().contains(lowered);
        });
    }
    return DbFilter::custom([lowered, needle](const Json& record) {
        static const std::string empty;
        const std::string* name = textRef(record, "name");
        const std::string* description = textRef(record, "description");
        const std::string& first = name ? *name : empty;
        const std::string& second = description ? *description : empty;
        if (!isAscii(first) || !isAscii(second))
            return joined(record, {"name", "description"}).toLower().contains(lowered);
        if (containsAsciiNoCase(first, needle) || containsAsciiNoCase(second, needle))
            return true;
        if (needle.find(' ') == std::string::npos)
            return false;
        // A text with a blank may span the two members.
        thread_local std::string both;
        both.assign(first);
        both.push_back(' ');
        both.append(second);
        return containsAsciiNoCase(both, needle);
    });
}

DbFilter notDeleted()
{
    return DbFilter::notEquals("sync_type", "delete");
}

std::optional<QString> searchText(const std::optional<QString>& search)
{
    if (!search || search->isEmpty())
        return std::nullopt;
    return search;
}

} // namespace

std::vector<DbFilter> local_search::productFilters(const GetProductsParams& params)
{
    std::vector<DbFilter> filters {notDeleted()};
    if (const auto search = searchText(params.search)) {
        const std::string exact = search->toStdString();
        filters.push_back(DbFilter::anyOf({
            DbFilter::equals("uuid", exact),
            DbFilter::equals("barcode", exact),
            nameOrDescription(*search),
        }));
    }
    if (params.categoryId)
        filters.push_back(DbFilter::equals("category_id", *params.categoryId));
    if (params.status)
        filters.push_back(DbFilter::equals("status", *params.status));
    return filters;
}

std::vector<DbFilter> local_search::customerFilters(const GetCustomersParams& params)
{
    std::vector<DbFilter> filters {notDeleted()};
    if (const auto search = searchText(params.search)) {
        const QString text = *search;
        filters.push_back(DbFilter::anyOf({
            DbFilter::equals("uuid", text.toStdString()),
            DbFilter::custom([text](const Json& record) {
                return joined(record, {"name", "email", "phone"}).contains(text);
            }),
        }));
    }
    return filters;
}

DbFilter local_search::barcodeFilter(const QString& barcode)
{
    return DbFilter::custom([code = barcode.toStdString()](const Json& record) {
        const std::string* own = textRef(record, "barcode");
        if (own && *own == code)
            return true;
        const Json* variants = dbMember(record, "variants");
        if (!variants || !variants->is_array())
            return false;
        for (const Json& variant : *variants) {
            const std::string* barcode
                = variant.is_object() ? textRef(variant, "barcode") : nullptr;
            if (barcode && *barcode == code)
                return true;
        }
        return false;
    });
}
