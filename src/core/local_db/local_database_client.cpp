#include "core/local_db/local_database_client.h"

#include <QCoro/QCoroFuture>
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
    return std::make_unique<LocalDatabaseClient>(
        LocalDatabase::openInBackground(folder, std::move(prepared)));
}

QCoro::Task<void> LocalDatabaseClient::opened()
{
    // Only the future is used once resumed: the client may be gone by then.
    QFuture<void> opening = m_database->opening();
    co_await qCoro(opening).waitForFinished();
}
