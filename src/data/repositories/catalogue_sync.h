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
        for (const auto& record : temp)
            records.push_back(Record::fromJson(record->toJson()));
        SendResponse answer = co_await send(std::move(records));
        if (answer.successes) {
            for (const auto& accepted : *answer.successes)
                co_await settle(*accepted);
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

    // Pushes, then downloads every page of 100 into a fresh local copy; answers the first
    // page. A push with refused records downloads nothing, so the refused records are kept.
    // fetchPage(page) requests one page of the back end's list as records: the first page,
    // the one answered; fetchWrittenPage(page) requests one as the texts its records are
    // stored as (apiAnswer::WrittenPage): every later page, stored without reading its records.
    // Each page is checked before it is stored (PageCheck): a malformed one (or one that cannot
    // be read) ends the download with its error and leaves nothing of it stored. A record is stored
    // once, by its id, also when a change at the back end between two requests moved it onto the
    // next page.
    template <class ReadTemp, class Send, class FetchPage, class FetchWrittenPage>
    QCoro::Task<Response> fullSync(
        ReadTemp readTemp, Send send, FetchPage fetchPage, FetchWrittenPage fetchWrittenPage)
    {
        std::optional<Response> first;
        qint64 page = 1;
        qint64 stored = 0;
        PageCheck check;
        StoredIds ids;
        std::exception_ptr malformed;
        try {
            while (true) {
                const SendResponse pushed = co_await push(readTemp, send);
                if (pushed.errors && !pushed.errors->empty())
                    break;
                qint64 current = 0;
                qint64 last = 0;
                if (!first) {
                    Response answer = co_await fetchPage(page);
                    check.first(answer.meta, answer.data ? answer.data->size() : 0);
                    co_await dropOnFirstPage(page, stored);
                    if (answer.data) {
                        const RecordList fresh = ids.newRecords(*answer.data);
                        co_await storePage(fresh, stored);
                    }
                    current = currentPageOf(answer);
                    last = lastPageOf(answer);
                    first = std::move(answer);
                } else {
                    auto answer = co_await fetchWrittenPage(page);
                    check.later(page, answer.page.meta, answer.texts ? answer.texts->size() : 0);
                    if (answer.texts) {
                        const std::vector<bool> kept = ids.newTexts(*answer.texts);
                        std::vector<json::WrittenObject> texts
                            = StoredIds::keptOf(std::move(*answer.texts), kept);
                        const std::function<std::vector<json::WrittenObject>()> again
                            = [&answer, &kept] {
                                  return StoredIds::keptOf(answer.writeAgain(), kept);
                              };
                        co_await storePage(std::move(texts), again, stored);
                    }
                    current = currentPageOf(answer.page);
                    last = lastPageOf(answer.page);
                }
                if (current >= last)
                    break;
                page = current + 1;
            }
        } catch (const MalformedAnswerError&) {
            malformed = std::current_exception();
        } catch (const json::JsonReadError&) {
            malformed = std::current_exception();
        } catch (const json::JsonParseError&) {
            malformed = std::current_exception();
        }
        if (malformed) {
            // The pages before it came from the same list: they go too. The local copy was
            // dropped with the first page already.
            if (first)
                co_await dropQuietly();
            std::rethrow_exception(malformed);
        }
        co_return first ? std::move(*first) : Response {};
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
        RecordList newRecords(const RecordList& records)
        {
            RecordList fresh;
            fresh.reserve(records.size());
            for (const auto& record : records) {
                if (isNew(record->id))
                    fresh.push_back(record);
            }
            return fresh;
        }
        // Which of the texts hold a record not stored before.
        std::vector<bool> newTexts(const std::vector<json::WrittenObject>& texts)
        {
            std::vector<bool> fresh;
            fresh.reserve(texts.size());
            for (const auto& text : texts)
                fresh.push_back(isNew(leadingId(text.text)));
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
        // A record without an id cannot be told from another: it is stored.
        bool isNew(const std::optional<qint64>& id) { return !id || m_ids.insert(*id); }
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

    [[noreturn]] static void downloadFailed(std::exception_ptr failure, qint64 stored)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const LocalDatabaseError& error) {
            throw LocalDatabaseError(error.kind(),
                "Only " + std::to_string(stored)
                    + " downloaded records could be stored on this terminal: " + error.what());
        }
    }

    static qint64 currentPageOf(const Response& answer)
    {
        return answer.meta ? answer.meta->currentPage.value_or(0) : 0;
    }
    static qint64 lastPageOf(const Response& answer)
    {
        return answer.meta ? answer.meta->lastPage.value_or(0) : 0;
    }

    // Drops the local copy once the first page is here: a failed request keeps the old copy.
    QCoro::Task<void> dropOnFirstPage(qint64 page, qint64 stored)
    {
        std::exception_ptr failure;
        try {
            if (page == 1)
                co_await m_dataSource.deleteAll();
        } catch (const LocalDatabaseError&) {
            failure = std::current_exception();
        }
        if (failure)
            downloadFailed(failure, stored);
    }

    // Drops the local copy; one that cannot be dropped now is replaced by the next download.
    QCoro::Task<void> dropQuietly()
    {
        try {
            co_await m_dataSource.deleteAll();
        } catch (const LocalDatabaseError& error) {
            qWarning().noquote() << error.what();
        }
    }

    // A page is stored in one write. When that fails (a full disk), its records are stored one
    // by one for as long as they fit, and the first that does not ends the download with one
    // error that says how much was kept.
    QCoro::Task<void> storePage(const RecordList& records, qint64& stored)
    {
        bool pageStored = false;
        try {
            co_await m_dataSource.insertAll(records);
            pageStored = true;
        } catch (const LocalDatabaseError&) { }
        if (pageStored)
            stored += qint64(records.size());
        else
            co_await insertOneByOne(records, stored);
    }

    // The same for a page of texts; writeAgain gives them again for the writes one by one.
    QCoro::Task<void> storePage(std::vector<json::WrittenObject> texts,
        const std::function<std::vector<json::WrittenObject>()>& writeAgain, qint64& stored)
    {
        const qint64 count = qint64(texts.size());
        bool pageStored = false;
        try {
            co_await m_dataSource.insertAll(std::move(texts));
            pageStored = true;
        } catch (const LocalDatabaseError&) { }
        if (pageStored) {
            stored += count;
        } else {
            std::vector<json::WrittenObject> again = writeAgain();
            co_await insertOneByOne(again, stored);
        }
    }

    // Stores the records (or their texts) one write each, counting them in `stored`, up to the
    // first write that fails, which ends the download.
    template <class List> QCoro::Task<void> insertOneByOne(List& records, qint64& stored)
    {
        std::exception_ptr failure;
        try {
            for (auto& record : records) {
                if constexpr (std::is_same_v<typename List::value_type, json::WrittenObject>)
                    co_await m_dataSource.insert(std::move(record));
                else
                    co_await m_dataSource.insert(*record);
                ++stored;
            }
        } catch (const LocalDatabaseError&) {
            failure = std::current_exception();
        }
        if (failure)
            downloadFailed(failure, stored);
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
