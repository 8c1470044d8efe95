#include "data/repositories/local_search.h"

namespace {

// The text of a member without copying it; null when missing or not text.
const std::string* textRef(const Json& record, const char* member)
{
    const Json* value = dbMember(record, member);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// Name and description joined by a blank, without regard to case.
DbFilter nameOrDescription(const QString& search)
{
    return DbFilter::containsText({{"name", "description"}, true}, search);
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
        // The kept search text first: it decides most records without reading them.
        filters.push_back(DbFilter::anyOf({
            nameOrDescription(*search),
            DbFilter::equals("uuid", exact),
            DbFilter::equals("barcode", exact),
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
        filters.push_back(DbFilter::anyOf({
            DbFilter::containsText({{"name", "email", "phone"}, false}, *search),
            DbFilter::equals("uuid", search->toStdString()),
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
