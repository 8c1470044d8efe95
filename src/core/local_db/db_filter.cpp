#include "core/local_db/db_filter.h"

#include <algorithm>

namespace {

int kindRank(const Json* value)
{
    if (!value)
        return 0;
    switch (value->type()) {
    case Json::value_t::boolean:
        return 1;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return 2;
    case Json::value_t::string:
        return 3;
    case Json::value_t::binary:
        return 4;
    case Json::value_t::array:
        return 5;
    case Json::value_t::object:
        return 6;
    default:
        return 0;
    }
}

template <class T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const Json& a, const Json& b)
{
    if (a.is_number_float() || b.is_number_float())
        return threeWay(a.get<double>(), b.get<double>());
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return threeWay(a.get<quint64>(), b.get<quint64>());
    if (a.is_number_unsigned())
        return b.get<qint64>() < 0 ? 1 : threeWay(a.get<quint64>(), quint64(b.get<qint64>()));
    if (b.is_number_unsigned())
        return a.get<qint64>() < 0 ? -1 : threeWay(quint64(a.get<qint64>()), b.get<quint64>());
    return threeWay(a.get<qint64>(), b.get<qint64>());
}

std::shared_ptr<const DbLookup> combinedLookup(
    DbLookup::Kind kind, const std::vector<DbFilter>& filters)
{
    DbLookup combined;
    combined.kind = kind;
    for (const DbFilter& filter : filters) {
        if (const DbLookup* part = filter.lookup())
            combined.parts.push_back(*part);
        else if (kind == DbLookup::Kind::AnyOf)
            return nullptr; // one part may hold for any record
    }
    if (combined.parts.empty())
        return nullptr;
    return std::make_shared<const DbLookup>(std::move(combined));
}

} // namespace

DbFilter::DbFilter(Predicate predicate, std::shared_ptr<const DbLookup> lookup)
    : m_predicate(std::make_shared<const Predicate>(std::move(predicate))),
      m_lookup(std::move(lookup))
{ }

const Json* dbMember(const Json& value, const std::string& member)
{
    if (!value.is_object())
        return nullptr;
    auto it = value.find(member);
    if (it == value.end() || it->is_null())
        return nullptr;
    return &*it;
}

DbFilter DbFilter::equals(std::string member, Json expected)
{
    // Only texts and absence are indexed: a text equals nothing but the same text.
    std::shared_ptr<const DbLookup> lookup;
    if (expected.is_null())
        lookup
            = std::make_shared<const DbLookup>(DbLookup {DbLookup::Kind::Absent, member, {}, {}});
    else if (expected.is_string())
        lookup = std::make_shared<const DbLookup>(
            DbLookup {DbLookup::Kind::Text, member, expected.get<std::string>(), {}});
    return DbFilter(
        [member = std::move(member), expected = std::move(expected)](const Json& v) {
            const Json* actual = dbMember(v, member);
            if (expected.is_null())
                return actual == nullptr;
            return actual && *actual == expected;
        },
        std::move(lookup));
}

DbFilter DbFilter::notEquals(std::string member, Json value)
{
    const DbFilter equal = equals(std::move(member), std::move(value));
    return DbFilter([equal](const Json& v) { return !equal.matches(v); });
}

DbFilter DbFilter::isNull(std::string member)
{
    auto lookup
        = std::make_shared<const DbLookup>(DbLookup {DbLookup::Kind::Absent, member, {}, {}});
    return DbFilter([member = std::move(member)](const Json& v) { return !dbMember(v, member); },
        std::move(lookup));
}

DbFilter DbFilter::notNull(std::string member)
{
    return DbFilter([member = std::move(member)](const Json& v) { return dbMember(v, member); });
}

DbFilter DbFilter::custom(Predicate predicate)
{
    return DbFilter([predicate = std::move(predicate)](const Json& v) {
        try {
            return predicate(v);
        } catch (...) {
            return false;
        }
    });
}

DbFilter DbFilter::allOf(std::vector<DbFilter> filters)
{
    auto lookup = combinedLookup(DbLookup::Kind::AllOf, filters);
    return DbFilter(
        [filters = std::move(filters)](const Json& v) {
            return std::all_of(
                filters.begin(), filters.end(), [&](const DbFilter& f) { return f.matches(v); });
        },
        std::move(lookup));
}

DbFilter DbFilter::anyOf(std::vector<DbFilter> filters)
{
    auto lookup = combinedLookup(DbLookup::Kind::AnyOf, filters);
    return DbFilter(
        [filters = std::move(filters)](const Json& v) {
            return std::any_of(
                filters.begin(), filters.end(), [&](const DbFilter& f) { return f.matches(v); });
        },
        std::move(lookup));
}

bool DbFilter::matches(const Json& value) const
{
    return (*m_predicate)(value);
}

int compareDbValues(const Json* a, const Json* b)
{
    const int rankA = kindRank(a);
    const int rankB = kindRank(b);
    if (rankA != rankB)
        return threeWay(rankA, rankB);
    if (!a || !b || a->is_null())
        return 0;
    switch (a->type()) {
    case Json::value_t::boolean:
        return threeWay(a->get<bool>(), b->get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return compareNumbers(*a, *b);
    case Json::value_t::string:
        return threeWay(
            a->get_ref<const std::string&>().compare(b->get_ref<const std::string&>()), 0);
    case Json::value_t::array: {
        const size_t common = std::min(a->size(), b->size());
        for (size_t i = 0; i < common; ++i) {
            const Json& x = (*a)[i];
            const Json& y = (*b)[i];
            const int order
                = compareDbValues(x.is_null() ? nullptr : &x, y.is_null() ? nullptr : &y);
            if (order != 0)
                return order;
        }
        return threeWay(a->size(), b->size());
    }
    default:
        return 0;
    }
}
