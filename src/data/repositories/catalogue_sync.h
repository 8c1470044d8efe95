#pragma once

// What the product and customer repositories share: records made or changed on this terminal
// carry a uuid and a sync mark until a push hands them to the back end; pages of the back
// end's list are folded into the local copy; a full sync downloads the list again.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/async/async_gate.h"
#include "core/local_db/local_database_error.h"
#include "data/local/local_data_source.h"
#include "data/repositories/repository_support.h"
#include "utils/api_error_util.h"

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
    template <class ReadTemp, class Send, class FetchPage, class FetchWrittenPage>
    QCoro::Task<Response> fullSync(
        ReadTemp readTemp, Send send, FetchPage fetchPage, FetchWrittenPage fetchWrittenPage)
    {
        std::optional<Response> first;
        qint64 page = 1;
        qint64 stored = 0;
        while (true) {
            const SendResponse pushed = co_await push(readTemp, send);
            if (pushed.errors && !pushed.errors->empty())
                break;
            qint64 current = 0;
            qint64 last = 0;
            if (!first) {
                Response answer = co_await fetchPage(page);
                co_await dropOnFirstPage(page, stored);
                if (answer.data)
                    co_await storePage(*answer.data, stored);
                current = currentPageOf(answer);
                last = lastPageOf(answer);
                first = std::move(answer);
            } else {
                auto answer = co_await fetchWrittenPage(page);
                co_await dropOnFirstPage(page, stored);
                if (answer.texts) {
                    std::vector<json::WrittenObject> texts = std::move(*answer.texts);
                    co_await storePage(std::move(texts), answer.writeAgain, stored);
                }
                current = currentPageOf(answer.page);
                last = lastPageOf(answer.page);
            }
            if (current >= last)
                break;
            page = current + 1;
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
        if (!ApiErrorUtil::isConnectionError(failure))
            std::rethrow_exception(failure);
        co_await m_dataSource.insert(record);
        co_return record;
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
        if (!ApiErrorUtil::isConnectionError(failure) && record.id)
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
        if (!ApiErrorUtil::isConnectionError(failure) && record.id)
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
