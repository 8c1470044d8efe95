#pragma once

#include "data/local/local_data_source.h"
#include "domain/entities/write_in_doubt.h"

// The "writes_in_doubt" collection: sales and payments sent without a known outcome, found by
// their uuid. Kept apart from the unsent orders: nothing here is pushed, and a store switch
// does not empty it (a record names its store and account).
class WriteInDoubtDataSource : public RecordDataSource<WriteInDoubt> {
public:
    // Each record may be all that is left of money taken: every write reaches the disk before
    // it is reported done.
    explicit WriteInDoubtDataSource(LocalDatabaseClient& client)
        : RecordDataSource(client, "writes_in_doubt", "uuid")
    {
        client.database().syncWritesOf("writes_in_doubt");
    }

    // Writes the record in place of the one kept under its uuid, if any.
    QCoro::Task<void> keep(WriteInDoubt record);
    // Whether a record is kept under the uuid.
    QCoro::Task<bool> holds(QString uuid);
    // Forgets the record kept under the uuid, if any.
    QCoro::Task<void> forget(QString uuid);
    // The record kept under the uuid; null when there is none or it cannot be read.
    QCoro::Task<std::shared_ptr<WriteInDoubt>> find(QString uuid);
    // Every record kept, oldest first, as it is stored: the caller reads and judges each.
    QCoro::Task<std::vector<DbRecord>> allStored();
    // Writes `value` in place of the record stored under `key`.
    QCoro::Task<void> replace(qint64 key, Json value);
};

// The record as it is stored, read whole; null when a member has a type it never is written
// with.
std::shared_ptr<WriteInDoubt> readWriteInDoubt(const Json& stored);
