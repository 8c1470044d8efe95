#include "core/local_db/local_database_client.h"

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
