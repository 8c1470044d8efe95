#pragma once

// Filters and sort orders over the records of one collection of the local database.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json.h"

// What an index of member values can tell about a filter: the records it may hold for are those
// whose member is the given text, or is missing or null, or a union (any of) or one part (all
// of) of such sets. The filter itself still decides for each of those records.
struct DbLookup {
    enum class Kind { Text, Absent, AnyOf, AllOf };
    Kind kind = Kind::Text;
    std::string member;
    std::string text;
    std::vector<DbLookup> parts;
};

// A condition on a record's value. Members are top-level members of the value; a missing member
// and a member holding null are the same.
class DbFilter {
public:
    using Predicate = std::function<bool(const Json& value)>;

    // With a null `value` it holds when the member is missing or null; otherwise the member must
    // equal the value (numbers by value, so 5 equals 5.0; texts exactly).
    static DbFilter equals(std::string member, Json value);
    static DbFilter notEquals(std::string member, Json value);
    static DbFilter isNull(std::string member);
    static DbFilter notNull(std::string member);
    // A predicate that throws counts as false for that record.
    static DbFilter custom(Predicate predicate);
    // Evaluated left to right, stopping at the first decisive result. An empty "and" holds,
    // an empty "or" does not.
    static DbFilter allOf(std::vector<DbFilter> filters);
    static DbFilter anyOf(std::vector<DbFilter> filters);

    bool matches(const Json& value) const;
    // Null when no index can narrow the records the filter may hold for.
    const DbLookup* lookup() const { return m_lookup.get(); }

private:
    explicit DbFilter(Predicate predicate, std::shared_ptr<const DbLookup> lookup = nullptr);
    std::shared_ptr<const Predicate> m_predicate;
    std::shared_ptr<const DbLookup> m_lookup;
};

// One sort key; several are applied one after the other as tie-breakers.
struct DbSortOrder {
    std::string member;
    bool ascending = true;

    // Missing and null values come last.
    static DbSortOrder descending(std::string member) { return {std::move(member), false}; }
};

// Orders two member values ascending: values of one kind compare naturally (numbers by value,
// texts by character codes, false before true, arrays element by element); kinds order as null,
// boolean, number, text, array, object. Returns <0, 0 or >0. A nullptr stands for a missing
// member and sorts like null.
int compareDbValues(const Json* a, const Json* b);

// The member of a record's value, or nullptr when it is missing or null.
const Json* dbMember(const Json& value, const std::string& member);

// What a find returns: the filter, the sort orders, then the slice of the sorted result.
struct DbFinder {
    DbFinder() = default;
    DbFinder(std::optional<DbFilter> filter, std::vector<DbSortOrder> sortOrders = {},
        qint64 offset = 0, std::optional<qint64> limit = std::nullopt)
        : filter(std::move(filter)), sortOrders(std::move(sortOrders)), offset(offset), limit(limit)
    { }

    std::optional<DbFilter> filter;
    std::vector<DbSortOrder> sortOrders;
    qint64 offset = 0;
    std::optional<qint64> limit;
};
