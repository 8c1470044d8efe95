#pragma once

// What the category and table repositories share: the local collection mirrors the back end's
// list, found by server id. A fetch replaces it or merges into it; each successful change on
// the back end is copied to it without waiting.

#include <QCoro/QCoroTask>

#include "data/local/local_data_source.h"
#include "data/repositories/repository_support.h"

template <class Record, class Response, class DataSource> class LocalMirror {
public:
    explicit LocalMirror(DataSource& dataSource) : m_dataSource(dataSource) { }

    // With replace, the answer becomes the whole collection; otherwise the answer's records are
    // folded in, in its order, up to the first one already up to date. Each step is awaited.
    QCoro::Task<Response> apply(Response answer, bool replace)
    {
        if (replace)
            co_await m_dataSource.deleteAll();
        if (answer.data) {
            for (const auto& record : *answer.data) {
                if (replace) {
                    co_await m_dataSource.insert(*record);
                } else {
                    const auto outcome = co_await m_dataSource.insertOrUpdate(*record);
                    if (outcome == InsertOrUpdateResult::NoAction)
                        break;
                }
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
    DataSource& m_dataSource;
};
