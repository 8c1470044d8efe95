#pragma once

// What the product and customer repositories share: records made or changed on this terminal
// carry a uuid and a sync mark until a push hands them to the back end; pages of the back
// end's list are folded into the local copy; a full sync downloads the list again.

#include <algorithm>
#include <charconv>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QString>

#include "core/async/async_gate.h"
#include "core/http/api_exception.h"
#include "core/local_db/local_database_error.h"
#include "core/store/failure.h"
#include "data/local/local_data_source.h"
#include "data/repositories/repository_support.h"
#include "utils/id_set.h"

template <class Record, class Response, class SendResponse, class DataSource> class CatalogueSync {
public:
    using RecordList = std::vector<std::shared_ptr<Record>>;

    explicit CatalogueSync(DataSource& dataSource) : m_dataSource(dataSource) { }

    // Sends the unsynced records in one request and settles the local copies with the answer.
    // One push at a time: a push that arrives while another runs waits for it and then reads
    // the records afresh, so nothing is posted twice.
    template <class ReadTemp, class Send>
    QCoro::Task<SendResponse> push(ReadTemp readTemp, Send send)
    {
        const AsyncGate::Pass pass = co_await m_pushGate.enter();
        RecordList temp = co_await readTemp();
        if (temp.empty())
            co_return SendResponse {};
        std::vector<Record> records;
        records.reserve(temp.size());
        for (const auto& record : temp) {
            records.push_back(Record::fromJson(record->toJson()));
            // The reason of an earlier refusal is this terminal's own note, not the record's.
            records.back().syncError.reset();
        }
        SendResponse answer = co_await send(std::move(records));
        if (answer.successes) {
            for (const auto& accepted : *answer.successes)
                co_await settle(*accepted);
        }
        // A refused record stays unsent with the back end's reason, so that a copy set aside
        // says why it was never sent.
        if (answer.errors) {
            for (const auto& refused : *answer.errors) {
                if (!refused || !refused->uuid)
                    continue;
                const QString reason = refused->syncError.value_or(QString());
                co_await m_dataSource.keepRefusal(*refused, reason);
            }
        }
        co_return answer;
    }

    // Folds the page into the local copy in the back end's order, up to the first record
    // that is already up to date, and counts what it added and changed.
    QCoro::Task<Response> mergePage(Response page)
    {
        qint64 inserted = 0;
        qint64 updated = 0;
        if (page.data) {
            for (const auto& record : *page.data) {
                const auto outcome = co_await m_dataSource.insertOrUpdate(*record);
                if (outcome == InsertOrUpdateResult::Insert)
                    ++inserted;
                else if (outcome == InsertOrUpdateResult::Update)
                    ++updated;
                else
                    break;
            }
        }
        if (inserted > 0)
            page.localInsertCount = page.localInsertCount.value_or(0) + inserted;
        if (updated > 0)
            page.localUpdateCount = page.localUpdateCount.value_or(0) + updated;
        co_return page;
    }

    // Pushes, then downloads every page of 100 beside the local copy, which goes only once the
    // download is whole; answers the first page, its local count being what the collection then
    // holds. A push with refused records downloads nothing, so the refused records are kept.
    // fetchPage(page) requests one page of the back end's list as records: the first page,
    // the one answered; fetchWrittenPage(page) requests one as the texts its records are
    // stored as (apiAnswer::WrittenPage): every later page, stored without reading its records.
    // Each page is checked before it is stored (PageCheck). A download that does not end whole
    // (a malformed page, a failed request, a full disk, records refused on the way) takes back
    // what it stored and leaves the copy as it was; so does the next start after the program
    // stopped on the way (the download's records are marked as such until it ends). A record
    // is stored once, by its id, also when a change at the back end between two requests moved
    // it onto the next page; one that moved onto a page already read is found by reading the
    // list's start again. A list that still holds fewer records than it counts once read again
    // is malformed: the copy is not replaced by part of the list.
    template <class ReadTemp, class Send, class FetchPage, class FetchWrittenPage>
    QCoro::Task<Response> fullSync(
        ReadTemp readTemp, Send send, FetchPage fetchPage, FetchWrittenPage fetchWrittenPage)
    {
        const Fetchers<ReadTemp, Send, FetchPage, FetchWrittenPage> fetch {
            readTemp, send, fetchPage, fetchWrittenPage};
        Download download;
        download.mark = co_await m_dataSource.beginDownload();
        std::optional<Response> first;
        std::exception_ptr failure;
        try {
            std::optional<Response> read = co_await readList(fetch, download, true);
            first = std::move(read);
            // The list is ordered by its latest change: a record changed while it was read
            // moved onto its first page, already read, and no later page holds it.
            if (first) {
                const std::optional<Response> again = co_await readList(fetch, download, false);
                if (!again)
                    first.reset();
                else
                    requireWhole(*again, download);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            co_await takeBack(download, failure);
        if (!first) {
            co_await takeBackQuietly(download);
            co_return Response {};
        }
        co_await dropOldCopy(download);
        const qint64 held = co_await m_dataSource.count();
        first->localCount = held;
        co_return std::move(*first);
    }

    // Creates the record on the back end and keeps its copy; without a connection keeps the
    // caller's record, marked by the form for the next push. The local write is awaited: the
    // record is reported saved only once it is stored.
    template <class Insert> QCoro::Task<Record> insert(Record record, Insert serverInsert)
    {
        std::exception_ptr failure;
        try {
            Record copy = Record::fromJson(record.toJson());
            Record saved = co_await serverInsert(std::move(copy));
            repository::startWrite(m_dataSource.insert(saved));
            co_return saved;
        } catch (...) {
            failure = std::current_exception();
        }
        if (Failure::kindOf(failure) != Failure::Kind::connection)
            std::rethrow_exception(failure);
        co_await m_dataSource.insert(record);
        // The record as this terminal keeps it: members left out take the values every later
        // read of the kept text gives them, so the caller holds what a reload would show.
        co_return Record::fromJson(record.toJson());
    }

    template <class Update> QCoro::Task<Record> update(Record record, Update serverUpdate)
    {
        std::exception_ptr failure;
        try {
            Record copy = Record::fromJson(record.toJson());
            Record saved = co_await serverUpdate(std::move(copy));
            // The local copy is the one this terminal knows by the caller's uuid, also when the
            // back end's answer leaves it out.
            Record mirror = Record::fromJson(saved.toJson());
            if (!mirror.uuid)
                mirror.uuid = record.uuid;
            if (mirror.uuid)
                repository::startWrite(m_dataSource.update(mirror));
            co_return saved;
        } catch (...) {
            failure = std::current_exception();
        }
        // A record the back end has never stored (no id) changes here only, online or not.
        if (Failure::kindOf(failure) != Failure::Kind::connection && record.id)
            std::rethrow_exception(failure);
        // The local copy is then the only one of the change: awaited like the offline insert.
        if (record.uuid)
            co_await m_dataSource.update(Record::fromJson(record.toJson()));
        co_return record;
    }

    template <class Remove> QCoro::Task<bool> remove(Record record, Remove serverRemove)
    {
        std::exception_ptr failure;
        try {
            Record copy = Record::fromJson(record.toJson());
            const bool removed = co_await serverRemove(std::move(copy));
            if (record.uuid)
                repository::startWrite(m_dataSource.remove(Record::fromJson(record.toJson())));
            co_return removed;
        } catch (...) {
            failure = std::current_exception();
        }
        // A record the back end has never stored (no id) goes from here only, online or not.
        if (Failure::kindOf(failure) != Failure::Kind::connection && record.id)
            std::rethrow_exception(failure);
        // A record without uuid has no local copy to act on.
        if (!record.uuid)
            co_return true;
        if (!record.id) {
            co_await m_dataSource.remove(Record::fromJson(record.toJson()));
        } else {
            record.syncType = QStringLiteral("delete");
            co_await m_dataSource.update(Record::fromJson(record.toJson()));
        }
        co_return true;
    }

private:
    // What the first page of a download promises, and whether each later page keeps to it: the
    // page asked for, records on every page before the last, no more pages than the first
    // page's total and page size allow. Answers that do not are malformed: one whose page
    // number never advances, or that counts a billion empty pages, would never end.
    class PageCheck {
    public:
        template <class Meta> void first(const std::optional<Meta>& meta, size_t records)
        {
            check(1, meta, records);
            if (meta && meta->total && meta->perPage && *meta->perPage > 0 && *meta->total >= 0)
                m_pages = std::max<qint64>(1, (*meta->total + *meta->perPage - 1) / *meta->perPage);
            if (m_pages && meta->lastPage && *meta->lastPage > *m_pages)
                malformed("counts " + std::to_string(*meta->lastPage) + " pages for "
                    + std::to_string(*meta->total) + " records");
        }
        template <class Meta>
        void later(qint64 page, const std::optional<Meta>& meta, size_t records)
        {
            if (m_pages && page > *m_pages)
                malformed("has more than the " + std::to_string(*m_pages) + " pages it counted");
            check(page, meta, records);
        }

    private:
        template <class Meta>
        static void check(qint64 page, const std::optional<Meta>& meta, size_t records)
        {
            const qint64 current = meta ? meta->currentPage.value_or(0) : 0;
            if (current != page)
                malformed("answered page " + std::to_string(current) + " when asked for page "
                    + std::to_string(page));
            const qint64 last = meta->lastPage.value_or(0);
            if (records == 0 && current < last)
                malformed("sent an empty page " + std::to_string(current) + " of "
                    + std::to_string(last));
        }
        [[noreturn]] static void malformed(const std::string& what)
        {
            throw MalformedAnswerError("The back end's list " + what);
        }

        std::optional<qint64> m_pages;
    };

    // The ids of the records a download has stored.
    class StoredIds {
    public:
        // The records not stored before. A record without an id cannot be told from another:
        // it is stored when the list is read the first time, and not when it is read again.
        RecordList newRecords(const RecordList& records, bool firstPass)
        {
            RecordList fresh;
            fresh.reserve(records.size());
            for (const auto& record : records) {
                if (isNew(record->id, firstPass))
                    fresh.push_back(record);
            }
            return fresh;
        }
        // Which of the texts hold a record not stored before.
        std::vector<bool> newTexts(const std::vector<json::WrittenObject>& texts, bool firstPass)
        {
            std::vector<bool> fresh;
            fresh.reserve(texts.size());
            for (const auto& text : texts)
                fresh.push_back(isNew(leadingId(text.text), firstPass));
            return fresh;
        }
        static std::vector<json::WrittenObject> keptOf(
            std::vector<json::WrittenObject> texts, const std::vector<bool>& kept)
        {
            size_t next = 0;
            for (size_t i = 0; i < texts.size() && i < kept.size(); ++i) {
                if (!kept[i])
                    continue;
                if (next != i)
                    texts[next] = std::move(texts[i]);
                ++next;
            }
            texts.resize(next);
            return texts;
        }

    private:
        bool isNew(const std::optional<qint64>& id, bool firstPass)
        {
            return id ? m_ids.insert(*id) : firstPass;
        }
        // The id a record's text begins with: a catalogue record writes its id first.
        static std::optional<qint64> leadingId(std::string_view text)
        {
            constexpr std::string_view prefix = R"({"id":)";
            if (!text.starts_with(prefix))
                return std::nullopt;
            qint64 id = 0;
            const char* begin = text.data() + prefix.size();
            const auto [end, error] = std::from_chars(begin, text.data() + text.size(), id);
            if (error != std::errc() || end == begin)
                return std::nullopt;
            return id;
        }

        IdSet m_ids;
    };

    // What a download has stored: its mark in the local collection, the ids, the keys it
    // stored the records under (runs of keys, ascending) and how many.
    struct Download {
        qint64 mark = 0;
        StoredIds ids;
        std::vector<std::pair<qint64, qint64>> keys;
        qint64 stored = 0;

        void note(qint64 firstKey, qint64 count)
        {
            if (count <= 0)
                return;
            if (!keys.empty() && keys.back().second + 1 == firstKey)
                keys.back().second += count;
            else
                keys.emplace_back(firstKey, firstKey + count - 1);
            stored += count;
        }
    };

    template <class ReadTemp, class Send, class FetchPage, class FetchWrittenPage> struct Fetchers {
        ReadTemp& readTemp;
        Send& send;
        FetchPage& page;
        FetchWrittenPage& writtenPage;
    };

    static qint64 currentPageOf(const Response& answer)
    {
        return answer.meta ? answer.meta->currentPage.value_or(0) : 0;
    }
    static qint64 lastPageOf(const Response& answer)
    {
        return answer.meta ? answer.meta->lastPage.value_or(0) : 0;
    }
    static qint64 totalOf(const Response& answer)
    {
        return answer.meta ? answer.meta->total.value_or(0) : 0;
    }

    // The list read again counts no more records than the download holds: a page that holds
    // fewer records than its list counts (and no later page to hold the rest) is malformed.
    static void requireWhole(const Response& again, const Download& download)
    {
        const qint64 counted = totalOf(again);
        if (download.stored < counted)
            throw MalformedAnswerError("The back end's list counts " + std::to_string(counted)
                + " records and gave " + std::to_string(download.stored));
    }

    // Pushes, and tells whether the back end refused none of the records.
    template <class Fetch> QCoro::Task<bool> pushAccepted(const Fetch& fetch)
    {
        const SendResponse pushed = co_await push(fetch.readTemp, fetch.send);
        co_return !pushed.errors || pushed.errors->empty();
    }

    // Reads the list from its first page to its last, a push before each page, and stores the
    // records the download does not hold yet; gives the first page, or nothing when a push had
    // records refused. Read again (not the first pass), the list is read only as far as needed
    // for the download to hold as many records as the list counts.
    template <class Fetch>
    QCoro::Task<std::optional<Response>> readList(
        const Fetch& fetch, Download& download, bool firstPass)
    {
        PageCheck check;
        std::optional<Response> first;
        qint64 page = 1;
        while (true) {
            const bool accepted = co_await pushAccepted(fetch);
            if (!accepted)
                co_return std::nullopt;
            qint64 current = 0;
            qint64 last = 0;
            if (!first) {
                Response answer = co_await fetch.page(page);
                check.first(answer.meta, answer.data ? answer.data->size() : 0);
                if (answer.data) {
                    const RecordList fresh = download.ids.newRecords(*answer.data, firstPass);
                    co_await storePage(fresh, download);
                }
                current = currentPageOf(answer);
                last = lastPageOf(answer);
                first = std::move(answer);
            } else {
                auto answer = co_await fetch.writtenPage(page);
                check.later(page, answer.page.meta, answer.texts ? answer.texts->size() : 0);
                if (answer.texts) {
                    const std::vector<bool> kept = download.ids.newTexts(*answer.texts, firstPass);
                    std::vector<json::WrittenObject> texts
                        = StoredIds::keptOf(std::move(*answer.texts), kept);
                    const std::function<std::vector<json::WrittenObject>()> again
                        = [&answer, &kept] { return StoredIds::keptOf(answer.writeAgain(), kept); };
                    co_await storePage(std::move(texts), again, download);
                }
                current = currentPageOf(answer.page);
                last = lastPageOf(answer.page);
            }
            if (current >= last || (!firstPass && download.stored >= totalOf(*first)))
                break;
            page = current + 1;
        }
        co_return first;
    }

    // The download is whole: the copy from before it goes, its records lying under the keys
    // below the download's first. Nothing downloaded is an empty list: the copy goes whole.
    QCoro::Task<void> dropOldCopy(Download& download)
    {
        std::exception_ptr failure;
        try {
            co_await m_dataSource.endDownload(download.mark, true);
        } catch (const LocalDatabaseError&) {
            failure = std::current_exception();
        }
        if (failure)
            co_await takeBack(download, failure);
    }

    // Takes back what the download stored, then fails with `failure`. Records that cannot be
    // taken back (the disk is full) stay beside the old copy until the next download replaces
    // both, and a failure to store says how many there are.
    QCoro::Task<void> takeBack(Download& download, std::exception_ptr failure)
    {
        const bool takenBack = co_await takeBackQuietly(download);
        if (takenBack)
            std::rethrow_exception(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const LocalDatabaseError& error) {
            throw LocalDatabaseError(error.kind(),
                "Only " + std::to_string(download.stored)
                    + " downloaded records could be stored on this terminal: " + error.what());
        }
    }

    QCoro::Task<bool> takeBackQuietly(Download& download)
    {
        try {
            co_await m_dataSource.endDownload(download.mark, false);
        } catch (const LocalDatabaseError& error) {
            qWarning().noquote() << error.what();
            co_return false;
        }
        download.keys.clear();
        co_return true;
    }

    // A page is stored in one write. When that fails (a full disk), its records are stored one
    // by one for as long as they fit, and the first that does not ends the download.
    QCoro::Task<void> storePage(const RecordList& records, Download& download)
    {
        if (records.empty())
            co_return;
        std::optional<qint64> firstKey;
        try {
            firstKey = co_await m_dataSource.insertAllDownloaded(download.mark, records);
        } catch (const LocalDatabaseError&) { }
        if (firstKey)
            download.note(*firstKey, qint64(records.size()));
        else
            co_await insertOneByOne(records, download);
    }

    // The same for a page of texts; writeAgain gives them again for the writes one by one.
    QCoro::Task<void> storePage(std::vector<json::WrittenObject> texts,
        const std::function<std::vector<json::WrittenObject>()>& writeAgain, Download& download)
    {
        if (texts.empty())
            co_return;
        const qint64 count = qint64(texts.size());
        std::optional<qint64> firstKey;
        try {
            firstKey = co_await m_dataSource.insertAllDownloaded(download.mark, std::move(texts));
        } catch (const LocalDatabaseError&) { }
        if (firstKey) {
            download.note(*firstKey, count);
        } else {
            std::vector<json::WrittenObject> again = writeAgain();
            co_await insertOneByOne(again, download);
        }
    }

    // Stores the records (or their texts) one write each, up to the first write that fails,
    // which ends the download.
    template <class List> QCoro::Task<void> insertOneByOne(List& records, Download& download)
    {
        for (auto& record : records) {
            std::vector<typename List::value_type> one;
            if constexpr (std::is_same_v<typename List::value_type, json::WrittenObject>)
                one.push_back(std::move(record));
            else
                one.push_back(record);
            const qint64 key
                = co_await m_dataSource.insertAllDownloaded(download.mark, std::move(one));
            download.note(key, 1);
        }
    }

    // An accepted record replaces its local copy, or removes it when the back end deleted it.
    QCoro::Task<void> settle(const Record& accepted)
    {
        if (!accepted.uuid)
            co_return;
        Record copy = Record::fromJson(accepted.toJson());
        if (accepted.syncType == QStringLiteral("delete") || accepted.deletedAt)
            co_await m_dataSource.remove(std::move(copy));
        else
            co_await m_dataSource.update(std::move(copy));
    }

    DataSource& m_dataSource;
    AsyncGate m_pushGate;
};
