#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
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
    // Where the file lives: the user's documents folder.
    static QString defaultFolder();

    LocalDatabase& database() { return *m_database; }
    DbCollection collection(std::string name) { return DbCollection(*m_database, std::move(name)); }

private:
    std::unique_ptr<LocalDatabase> m_database;
};
