#include "core/local_db/db_collection.h"

#include <QCoro/QCoroFuture>

#include "core/local_db/local_database_error.h"

// Writes never suspend: QCoro tasks start at once, so each write is applied and appended during
// the call that starts it, which keeps writes in the order they were started. A read suspends
// only while the database is still opening, or building on its opening thread what reads of its
// collection need (LocalDatabase::readable); the reads waiting go on in the order they started.

namespace {

QCoro::Task<void> untilReadable(const LocalDatabase& database, const std::string& name)
{
    QFuture<void> readable = database.readable(name);
    if (readable.isFinished())
        co_return;
    const std::weak_ptr<const bool> alive = database.lifetime();
    while (!readable.isFinished()) {
        try {
            co_await qCoro(readable).waitForFinished();
        } catch (...) {
            // A failed opening: the read itself throws its LocalDatabaseError.
        }
        // Closed meanwhile (the program or a test ends): the read has nothing to read.
        if (alive.expired())
            throw LocalDatabaseError(
                LocalDatabaseError::Kind::Unreadable, "The local database was closed");
        readable = database.readable(name);
    }
}

} // namespace

DbCollection::DbCollection(LocalDatabase& database, std::string name)
    : m_database(&database), m_name(std::move(name))
{ }

QCoro::Task<qint64> DbCollection::add(Json value)
{
    co_return m_database->add(m_name, value);
}

QCoro::Task<qint64> DbCollection::addAll(std::vector<Json> values)
{
    co_return m_database->addAll(m_name, std::move(values));
}

QCoro::Task<qint64> DbCollection::addAll(std::vector<json::WrittenObject> values)
{
    co_return m_database->addAll(m_name, std::move(values));
}

QCoro::Task<qint64> DbCollection::update(Json value, DbFilter filter)
{
    co_return m_database->update(m_name, value, filter);
}

QCoro::Task<qint64> DbCollection::remove(DbFilter filter)
{
    co_return m_database->remove(m_name, filter);
}

QCoro::Task<qint64> DbCollection::updateKey(qint64 key, Json value)
{
    co_return m_database->updateKey(m_name, key, value);
}

QCoro::Task<qint64> DbCollection::removeKey(qint64 key)
{
    co_return m_database->removeKey(m_name, key);
}

QCoro::Task<qint64> DbCollection::removeKeyRange(qint64 first, qint64 last)
{
    co_return m_database->removeKeyRange(m_name, first, last);
}

QCoro::Task<void> DbCollection::drop()
{
    m_database->drop(m_name);
    co_return;
}

QCoro::Task<qint64> DbCollection::beginDownload()
{
    co_return m_database->beginDownload(m_name);
}

QCoro::Task<qint64> DbCollection::addAllDownloaded(qint64 mark, std::vector<Json> values)
{
    co_return m_database->addAllDownloaded(mark, std::move(values));
}

QCoro::Task<qint64> DbCollection::addAllDownloaded(
    qint64 mark, std::vector<json::WrittenObject> values)
{
    co_return m_database->addAllDownloaded(mark, std::move(values));
}

QCoro::Task<void> DbCollection::endDownload(qint64 mark, bool whole)
{
    m_database->endDownload(mark, whole);
    co_return;
}

QCoro::Task<std::vector<DbRecord>> DbCollection::find(DbFinder finder)
{
    co_await untilReadable(*m_database, m_name);
    co_return m_database->find(m_name, finder);
}

QCoro::Task<DbPage> DbCollection::findPage(DbFinder finder)
{
    co_await untilReadable(*m_database, m_name);
    co_return m_database->findPage(m_name, finder);
}

QCoro::Task<std::optional<DbRecord>> DbCollection::findFirst(std::optional<DbFilter> filter)
{
    co_await untilReadable(*m_database, m_name);
    co_return m_database->findFirst(m_name, filter);
}

QCoro::Task<qint64> DbCollection::count(std::optional<DbFilter> filter)
{
    co_await untilReadable(*m_database, m_name);
    co_return m_database->count(m_name, filter);
}
