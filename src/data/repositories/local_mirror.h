#pragma once

// What the category and table repositories share: the local collection mirrors the back end's
// list, found by server id. A fetch replaces it or merges into it; each successful change on
// the back end is copied to it without waiting.

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDebug>

#include "core/http/api_exception.h"
#include "core/local_db/local_database_error.h"
#include "data/local/local_data_source.h"
#include "data/repositories/repository_support.h"
#include "domain/entities/pagination.h"

namespace local_mirror {

// The records of a list read whole, each id once.
template <class Record> struct HeldRecords {
    std::vector<std::shared_ptr<Record>> records;
    std::set<qint64> ids;

    // A record without an id cannot be told from another: it is taken when the list is read
    // the first time, and not when it is read again.
    void add(const std::vector<std::shared_ptr<Record>>& page, bool firstPass)
    {
        for (const auto& record : page) {
            if (!record)
                continue;
            const bool fresh = record->id ? ids.insert(*record->id).second : firstPass;
            if (fresh)
                records.push_back(record);
        }
    }
    qint64 count() const { return qint64(records.size()); }
};

[[noreturn]] inline void malformedList(const std::string& what)
{
    throw MalformedAnswerError("The back end's list " + what);
}

// Reads the list once, from its first page to its last, into `held`; gives the first page. A
// page other than the one asked for, an empty page before the last, more pages than the first
// page's total and page size allow, or an answer without a list is malformed.
template <class Response, class FetchPage>
QCoro::Task<Response> readPages(
    FetchPage& fetchPage, HeldRecords<typename Response::Element>& held, bool firstPass)
{
    Response first = co_await fetchPage(1);
    if (!first.data)
        malformedList("holds no records");
    held.add(*first.data, firstPass);
    if constexpr (requires(const Response& r) { r.meta; }) {
        // An answer without its page envelope is the whole list.
        if (!first.meta)
            co_return first;
        const Meta& meta = *first.meta;
        if (meta.currentPage.value_or(0) != 1)
            malformedList("answered page " + std::to_string(meta.currentPage.value_or(0))
                + " when asked for page 1");
        const qint64 last = meta.lastPage.value_or(1);
        if (meta.total && meta.perPage && *meta.perPage > 0 && *meta.total >= 0) {
            const qint64 pages
                = std::max<qint64>(1, (*meta.total + *meta.perPage - 1) / *meta.perPage);
            if (last > pages)
                malformedList("counts " + std::to_string(last) + " pages for "
                    + std::to_string(*meta.total) + " records");
        }
        if (first.data->empty() && last > 1)
            malformedList("sent an empty page 1 of " + std::to_string(last));
        for (qint64 page = 2; page <= last; ++page) {
            const Response answer = co_await fetchPage(page);
            const qint64 current = answer.meta ? answer.meta->currentPage.value_or(0) : 0;
            if (current != page)
                malformedList("answered page " + std::to_string(current) + " when asked for page "
                    + std::to_string(page));
            if (!answer.data || (answer.data->empty() && page < last))
                malformedList(
                    "sent an empty page " + std::to_string(page) + " of " + std::to_string(last));
            held.add(*answer.data, firstPass);
        }
    }
    co_return first;
}

template <class Response> qint64 countedOf(const Response& answer)
{
    if constexpr (requires(const Response& r) { r.meta; }) {
        if (answer.meta && answer.meta->total)
            return *answer.meta->total;
    }
    return 0;
}

// The back end's whole list, checked before it is believed (readPages): its first page, whose
// "data" then holds every record of every page, each id once. A list that holds fewer records
// than it counts is read again; when it still does, it is malformed, so that a copy is never
// replaced by part of the list. fetchPage(page) requests one page.
template <class Response, class FetchPage> QCoro::Task<Response> readWholeList(FetchPage fetchPage)
{
    HeldRecords<typename Response::Element> held;
    Response first = co_await readPages<Response>(fetchPage, held, true);
    if (held.count() < countedOf(first)) {
        Response again = co_await readPages<Response>(fetchPage, held, false);
        if (held.count() < countedOf(again))
            malformedList("counts " + std::to_string(countedOf(again)) + " records and gave "
                + std::to_string(held.count()));
        first = std::move(again);
    }
    first.data = std::move(held.records);
    co_return first;
}

} // namespace local_mirror

template <class Record, class Response, class DataSource> class LocalMirror {
public:
    explicit LocalMirror(DataSource& dataSource) : m_dataSource(dataSource) { }

    // With replace, the answer (the whole list: local_mirror::readWholeList) becomes the whole
    // collection, stored as a download (LocalDataSource::beginDownload): whatever stops it, the
    // collection holds the copy from before or the answer, whole. Otherwise the answer's
    // records are folded in, in its order, up to the first one already up to date. Each step is
    // awaited.
    QCoro::Task<Response> apply(Response answer, bool replace)
    {
        if (replace) {
            co_await replaceWith(answer);
            co_return answer;
        }
        if (answer.data) {
            for (const auto& record : *answer.data) {
                const auto outcome = co_await m_dataSource.insertOrUpdate(*record);
                if (outcome == InsertOrUpdateResult::NoAction)
                    break;
            }
        }
        co_return answer;
    }

    void added(const Record& saved) { repository::startWrite(m_dataSource.insert(saved)); }
    void changed(const Record& saved)
    {
        // Matching an absent id would reach every stored record that lacks one.
        if (saved.id)
            repository::startWrite(m_dataSource.update(saved));
    }
    void removed(const Record& record)
    {
        if (record.id)
            repository::startWrite(m_dataSource.remove(record));
    }

private:
    // The records go in one write beside the old copy, which goes only once they are stored;
    // a failure takes back what was stored.
    QCoro::Task<void> replaceWith(const Response& whole)
    {
        const qint64 mark = co_await m_dataSource.beginDownload();
        std::exception_ptr failure;
        try {
            if (whole.data && !whole.data->empty())
                co_await m_dataSource.insertAllDownloaded(mark, *whole.data);
            co_await m_dataSource.endDownload(mark, true);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        try {
            co_await m_dataSource.endDownload(mark, false);
        } catch (const LocalDatabaseError& error) {
            // Left for the next opening, which ends the download as its mark says.
            qWarning().noquote() << error.what();
        }
        std::rethrow_exception(failure);
    }

    DataSource& m_dataSource;
};
