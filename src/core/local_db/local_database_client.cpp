/*
 * Wraps one LocalDatabase and offers two ways to open it. provideDatabase opens it in full before
 * its task returns, while openInBackground hands the folder and prepared reads to the database's
 * own background opening. Reads that carry a readWhenOpened callback are copied out first and run
 * on this client's thread once the opening future ends. A QFutureWatcher's finished signal drives
 * those reads, and the readWhenOpened() future reports when they are done. opened() lets callers
 * await that same opening future.
 */
#include "core/local_db/local_database_client.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QPromise>
#include <QStandardPaths>

LocalDatabaseClient::LocalDatabaseClient(std::unique_ptr<LocalDatabase> database)
    : m_database(std::move(database))
{ }

QCoro::Task<std::unique_ptr<LocalDatabaseClient>> LocalDatabaseClient::provideDatabase(
    QString folder)
{
    co_return std::make_unique<LocalDatabaseClient>(LocalDatabase::open(folder));
}

QString LocalDatabaseClient::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::unique_ptr<LocalDatabaseClient> LocalDatabaseClient::openInBackground(
    const QString& folder, std::vector<DbPreparedRead> prepared)
{
    // Copied before `prepared` moves into the opening: only the reads with a callback are read
    // again here.
    std::vector<DbPreparedRead> again;
    for (const DbPreparedRead& read : prepared) {
        if (read.readWhenOpened)
            again.push_back(read);
    }
    auto client = std::make_unique<LocalDatabaseClient>(
        LocalDatabase::openInBackground(folder, std::move(prepared)));
    client->readWhenOpened(std::move(again));
    return client;
}

void LocalDatabaseClient::readWhenOpened(std::vector<DbPreparedRead> reads)
{
    if (reads.empty())
        return;
    // Held by a shared pointer because the lambda stored in the connection keeps it beyond this
    // call.
    auto done = std::make_shared<QPromise<void>>();
    m_readWhenOpened = done->future();
    done->start();
    m_openingWatcher = std::make_unique<QFutureWatcher<void>>();
    // The watcher is the context object, so the lambda is no longer called once the watcher is
    // destroyed; its raw database pointer relies on that.
    QObject::connect(m_openingWatcher.get(), &QFutureWatcherBase::finished, m_openingWatcher.get(),
        [database = m_database.get(), reads = std::move(reads), done] {
            try {
                // Rethrows the opening's failure, and then `done` finishes without any read being
                // made.
                database->opening().waitForFinished();
            } catch (...) {
                done->finish();
                return;
            }
            for (const DbPreparedRead& read : reads) {
                try {
                    // A read that throws is logged and the others still run.
                    read.readWhenOpened(database->findPage(read.collection, read.finder));
                } catch (const std::exception& error) {
                    qWarning().noquote() << "Local database: could not read"
                                         << QString::fromStdString(read.collection)
                                         << "after the opening -" << error.what();
                }
            }
            done->finish();
        });
    // Set only after the connection, so finished reaches the lambda even when the opening has
    // already ended.
    m_openingWatcher->setFuture(m_database->opening());
}

QCoro::Task<void> LocalDatabaseClient::opened()
{
    // Only the future is used once resumed: the client may be gone by then.
    QFuture<void> opening = m_database->opening();
    co_await qCoro(opening).waitForFinished();
}
