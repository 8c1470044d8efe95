#pragma once

// The page envelope of the back end's list answers, and the list answer shapes built on it.

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/json/json.h"

struct MetaLinks {
    std::optional<QString> url;
    std::optional<QString> label;
    std::optional<bool> active;

    static MetaLinks fromJson(const Json& j);
    Json toJson() const;
};

struct Meta {
    std::optional<qint64> currentPage;
    std::optional<qint64> from;
    std::optional<qint64> lastPage;
    std::optional<std::vector<MetaLinks>> links;
    std::optional<QString> path;
    std::optional<qint64> perPage;
    std::optional<qint64> to;
    std::optional<qint64> total;

    static Meta fromJson(const Json& j);
    Json toJson() const;
};

struct Links {
    std::optional<QString> first;
    std::optional<QString> last;
    std::optional<QString> prev;
    std::optional<QString> next;

    static Links fromJson(const Json& j);
    Json toJson() const;
};

struct Pagination {
    Links links;
    Meta meta;
};

// The envelope of one 50-record page of a list paged out of the local database.
Pagination getPaginationData(qint64 page, qint64 total);

// The four counts the data layer fills while merging pages.
struct ListCounts {
    std::optional<qint64> localInsertCount;
    std::optional<qint64> localUpdateCount;
    std::optional<qint64> localCount;
    std::optional<qint64> serverCount;
};

// A paged list answer: "data", "links", "meta" and, with Counted, the four counts.
// Elements are shared records: a row held by a list and by a screen is one object.
template <class T, bool Counted>
struct PagedResponse : std::conditional_t<Counted, ListCounts, std::monostate> {
    using Element = T;
    std::optional<std::vector<std::shared_ptr<T>>> data;
    std::optional<Links> links;
    std::optional<Meta> meta;

    static PagedResponse fromJson(const Json& j)
    {
        PagedResponse r;
        r.data = json::readSharedList<T>(j, "data");
        r.links = json::readRecord<Links>(j, "links");
        r.meta = json::readRecord<Meta>(j, "meta");
        if constexpr (Counted) {
            r.localInsertCount = json::readInt(j, "local_insert_count");
            r.localUpdateCount = json::readInt(j, "local_update_count");
            r.localCount = json::readInt(j, "local_count");
            r.serverCount = json::readInt(j, "server_count");
        }
        return r;
    }

    Json toJson() const
    {
        Json j = Json::object();
        json::writeWhenSet(j, "data", data);
        json::writeWhenSet(j, "links", links);
        json::writeWhenSet(j, "meta", meta);
        if constexpr (Counted) {
            j["local_insert_count"] = json::write(this->localInsertCount);
            j["local_update_count"] = json::write(this->localUpdateCount);
            j["local_count"] = json::write(this->localCount);
            j["server_count"] = json::write(this->serverCount);
        }
        return j;
    }
};

// A list answer with "data" only (categories, currencies).
template <class T> struct DataResponse {
    using Element = T;
    std::optional<std::vector<std::shared_ptr<T>>> data;

    static DataResponse fromJson(const Json& j) { return {json::readSharedList<T>(j, "data")}; }
    Json toJson() const
    {
        Json j = Json::object();
        json::writeWhenSet(j, "data", data);
        return j;
    }
};

// The answer to an upload of records made offline: the accepted and the refused records.
template <class T> struct SendTempResponse {
    std::optional<std::vector<std::shared_ptr<T>>> successes;
    std::optional<std::vector<std::shared_ptr<T>>> errors;

    static SendTempResponse fromJson(const Json& j)
    {
        return {json::readSharedList<T>(j, "successes"), json::readSharedList<T>(j, "errors")};
    }
    Json toJson() const
    {
        Json j = Json::object();
        json::writeWhenSet(j, "successes", successes);
        json::writeWhenSet(j, "errors", errors);
        return j;
    }
};
