#pragma once

// Customers and products: found by "uuid", paged 50 at a time, and marked with "sync_type" while
// a change made on the terminal has not reached the back end.

#include <QDebug>

#include "data/local/local_data_source.h"
#include "domain/entities/pagination.h"

// The records made or changed on the terminal and not yet sent: a "uuid", and either no server
// id or a "sync_type" of "create", "update" or "delete".
DbFilter unsyncedRecordFilter();

template <class Record, class Response>
class SyncedRecordDataSource : public RecordDataSource<Record> {
public:
    QCoro::Task<InsertOrUpdateResult> insertOrUpdate(const Record& record)
    {
        return this->insertOrUpdateJson(record.toJson());
    }

    // Every record that passes all filters, most recently changed first.
    QCoro::Task<std::vector<std::shared_ptr<Record>>> getAllSortedByFilter(
        std::vector<DbFilter> filters)
    {
        return this->read(sortedFinder(std::move(filters)));
    }

    // Page `page` (from 1) of 50 of the records that pass all filters: first those changed on
    // the terminal, then the rest, each group most recently changed first. No match at all
    // gives an empty response; a page past the last keeps "meta" but has no "data".
    QCoro::Task<Response> filterWithPaginate(std::vector<DbFilter> filters, qint64 page)
    {
        auto finder = pageFinder(allFilters(std::move(filters)), page);
        const DbPage found = co_await this->m_collection.findPage(std::move(finder));
        Response response;
        if (found.total == 0)
            co_return response;
        Pagination pagination = getPaginationData(page, found.total);
        response.meta = std::move(pagination.meta);
        response.links = std::move(pagination.links);
        response.localCount = found.total;
        if (!found.records.empty())
            response.data = this->recordsOf(found.records);
        co_return response;
    }

    // The reads of getAllSortedByFilter and filterWithPaginate (kept out of the coroutine: GCC
    // 12 cannot hold a braced list across a co_await).
    static DbFinder sortedFinder(std::vector<DbFilter> filters)
    {
        return DbFinder(allFilters(std::move(filters)), {DbSortOrder::descending("updated_at")});
    }
    static DbFinder pageFinder(DbFilter filter, qint64 page)
    {
        constexpr qint64 pageSize = 50;
        return DbFinder(std::move(filter),
            {DbSortOrder::descending("sync_type"), DbSortOrder::descending("updated_at"),
                DbSortOrder::descending("created_at")},
            (page - 1) * pageSize, pageSize);
    }

protected:
    SyncedRecordDataSource(LocalDatabaseClient& client, std::string collection)
        : RecordDataSource<Record>(client, std::move(collection), "uuid")
    { }

    QCoro::Task<std::vector<std::shared_ptr<Record>>> getUnsynced()
    {
        return getAllSortedByFilter({unsyncedRecordFilter()});
    }
};
