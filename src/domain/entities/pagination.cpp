/*
 * Reads and writes the page envelope as JSON: meta with its page counts and list of page links,
 * and the first, last, previous and next links. It also builds an envelope for a page of records
 * taken from the local database.
 */
#include "domain/entities/pagination.h"

MetaLinks MetaLinks::fromJson(const Json& j)
{
    return {json::readText(j, "url"), json::readText(j, "label"), json::readBool(j, "active")};
}

Json MetaLinks::toJson() const
{
    Json j = Json::object();
    j["url"] = json::write(url);
    j["label"] = json::write(label);
    j["active"] = json::write(active);
    return j;
}

Meta Meta::fromJson(const Json& j)
{
    Meta m;
    m.currentPage = json::readInt(j, "current_page");
    m.from = json::readInt(j, "from");
    m.lastPage = json::readInt(j, "last_page");
    m.links = json::readList<MetaLinks>(j, "links");
    m.path = json::readText(j, "path");
    m.perPage = json::readInt(j, "per_page");
    m.to = json::readInt(j, "to");
    m.total = json::readInt(j, "total");
    return m;
}

Json Meta::toJson() const
{
    Json j = Json::object();
    j["current_page"] = json::write(currentPage);
    j["from"] = json::write(from);
    j["last_page"] = json::write(lastPage);
    json::writeWhenSet(j, "links", links);
    j["path"] = json::write(path);
    j["per_page"] = json::write(perPage);
    j["to"] = json::write(to);
    j["total"] = json::write(total);
    return j;
}

Links Links::fromJson(const Json& j)
{
    return {json::readText(j, "first"), json::readText(j, "last"), json::readText(j, "prev"),
        json::readText(j, "next")};
}

Json Links::toJson() const
{
    Json j = Json::object();
    j["first"] = json::write(first);
    j["last"] = json::write(last);
    j["prev"] = json::write(prev);
    j["next"] = json::write(next);
    return j;
}

Pagination getPaginationData(qint64 page, qint64 total)
{
    constexpr qint64 perPage = 50;
    // This is the ceiling of total / 50. Example: a total of 120 gives lastPage 3, and a total of
    // 0 gives 0.
    const qint64 lastPage = (total + perPage - 1) / perPage;
    Pagination p;
    p.meta.currentPage = page;
    p.meta.lastPage = lastPage;
    p.meta.perPage = perPage;
    p.meta.total = total;
    // Example: with lastPage 3, page 1 gets next "2" and no prev, and page 3 gets prev "2" and no
    // next. The links hold bare page numbers, and from, to, path and the meta link list stay
    // unset.
    if (page - 1 >= 1)
        p.links.prev = QString::number(page - 1);
    if (page + 1 <= lastPage)
        p.links.next = QString::number(page + 1);
    return p;
}
