#include "data/repositories/local_search.h"

#include <initializer_list>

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
        const QString lowered = search->toLower();
        filters.push_back(DbFilter::anyOf({
            DbFilter::equals("uuid", exact),
            DbFilter::equals("barcode", exact),
            DbFilter::custom([lowered](const Json& record) {
                return joined(record, {"name", "description"}).toLower().contains(lowered);
            }),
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
        const Json* own = dbMember(record, "barcode");
        if (own && own->is_string() && own->get<std::string>() == code)
            return true;
        const Json* variants = dbMember(record, "variants");
        if (!variants || !variants->is_array())
            return false;
        for (const Json& variant : *variants) {
            const Json* barcode = variant.is_object() ? dbMember(variant, "barcode") : nullptr;
            if (barcode && barcode->is_string() && barcode->get<std::string>() == code)
                return true;
        }
        return false;
    });
}
