#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include "core/local_db/db_collection.h"
#include "core/local_db/local_database.h"

// Owns the open local database ("svl_pos.db") for the life of the process and hands out its
// collections to the local data sources.
class LocalDatabaseClient {
public:
    explicit LocalDatabaseClient(std::unique_ptr<LocalDatabase> database);

    // Opens the database file in `folder` (created when missing) and reads it into memory.
    // Fails with LocalDatabaseError when another instance holds it or it cannot be read.
    static QCoro::Task<std::unique_ptr<LocalDatabaseClient>> provideDatabase(QString folder);
    // As provideDatabase, but the file is locked and read on a thread of its own while the
    // program starts, which then builds what the `prepared` reads need; the first call that
    // needs it waits for it. See opened().
    static std::unique_ptr<LocalDatabaseClient> openInBackground(
        const QString& folder, std::vector<DbPreparedRead> prepared = {});
    // Completes once the database is open, without blocking; throws LocalDatabaseError when
    // another instance holds it or it cannot be read.
    QCoro::Task<void> opened();
    // Finished once the prepared reads with readWhenOpened have been read on this client's
    // thread (after the opening, when its event loop came to them), or the opening failed.
    QFuture<void> readWhenOpened() const { return m_readWhenOpened; }
    // Where the file lives: the user's documents folder.
    static QString defaultFolder();

    LocalDatabase& database() { return *m_database; }
    DbCollection collection(std::string name) { return DbCollection(*m_database, std::move(name)); }

private:
    // Reads `reads` once the opening has ended, on this thread's event loop.
    void readWhenOpened(std::vector<DbPreparedRead> reads);

    std::unique_ptr<LocalDatabase> m_database;
    QFuture<void> m_readWhenOpened;
    // Tells this thread that the opening has ended; gone before the database.
    std::unique_ptr<QFutureWatcher<void>> m_openingWatcher;
};
