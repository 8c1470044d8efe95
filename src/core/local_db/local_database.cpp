// The database opened, on this thread or in the background, behind its lock file; the waits of
// the calls made while it opens; what it tells of itself.
#include "core/local_db/local_database.h"

#include <cerrno>
#include <exception>
#include <thread>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPromise>
#include <QThread>

#include "core/files/durable_file.h"

#include "core/local_db/local_database_parts.h"

namespace {

std::string toUtf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

namespace local_database_parts {

[[noreturn]] void fail(LocalDatabaseError::Kind kind, const QString& message)
{
    throw LocalDatabaseError(kind, toUtf8(message));
}

} // namespace local_database_parts

namespace {

// Whether `pid` is a running instance of this program on this machine. In doubt (the system
// does not tell), it is.
bool isRunningInstance(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
#ifdef Q_OS_UNIX
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
#endif
#ifdef Q_OS_LINUX
    // A process id is used again once its process has ended: it must be this program's.
    QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!program.isEmpty()) {
        program.remove(QStringLiteral(" (deleted)"));
        return QFileInfo(program).fileName()
            == QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    }
#endif
    return true;
}

// Whether a lock that `lock` could not take is left over from an instance that is gone: one
// that names no running instance of this program on this machine, whatever host name it gives
// (the machine may have been renamed), or an empty or garbled one (written when the disk was
// full, or cut short by a power cut).
bool lockIsLeftOver(QLockFile& lock)
{
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application)) {
        // An instance starting at this moment writes its lock right after creating it.
        QThread::msleep(100);
        if (!lock.getLockInfo(&pid, &host, &application))
            return true;
    }
    return !isRunningInstance(pid);
}

// The threads that read the file and built the indexes and search texts are gone, and what
// they freed (the lines of each range read, the parts each built) lies in their heaps' free
// lists, of no use to the threads that allocate from now on: given back to the system.
void giveBackFreedHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

LocalDatabase::LocalDatabase(QString folder) : m_folder(std::move(folder))
{ }

LocalDatabase::~LocalDatabase()
{
    if (m_opening.joinable())
        m_opening.join();
}

std::unique_ptr<LocalDatabase> LocalDatabase::open(const QString& folder)
{
    std::unique_ptr<LocalDatabase> database(new LocalDatabase(QDir(folder).absolutePath()));
    QPromise<void> opened;
    database->m_opened = opened.future();
    opened.start();
    database->load();
    opened.finish();
    return database;
}

std::unique_ptr<LocalDatabase> LocalDatabase::openInBackground(
    const QString& folder, std::vector<DbPreparedRead> prepared)
{
    std::unique_ptr<LocalDatabase> database(new LocalDatabase(QDir(folder).absolutePath()));
    QPromise<void> opened;
    database->m_opened = opened.future();
    opened.start();
    // The lock is taken before this returns: a second instance knows at once that it must stop,
    // before it has sent a request or written a preference.
    try {
        database->takeLock();
    } catch (...) {
        database->m_openFailure = std::current_exception();
        opened.setException(database->m_openFailure);
        opened.finish();
        return database;
    }
    QPromise<void> preparing;
    database->m_prepared = preparing.future();
    preparing.start();
    std::vector<DbPreparedRead> atOpening;
    std::vector<DbPreparedRead> afterOpening;
    for (DbPreparedRead& read : prepared) {
        if (read.afterOpening)
            database->m_later.insert(read.collection);
        (read.afterOpening ? afterOpening : atOpening).push_back(std::move(read));
    }
    // Until the opening has ended nothing else touches the database; then only reads of the
    // collections built whole by it, until the thread ends (every other call joins it first).
    database->m_opening = std::thread(
        [db = database.get(), opened = std::move(opened), preparing = std::move(preparing),
            atOpening = std::move(atOpening), afterOpening = std::move(afterOpening)]() mutable {
            try {
                db->readFile();
            } catch (...) {
                db->m_openFailure = std::current_exception();
                opened.setException(db->m_openFailure);
            }
            if (!db->m_openFailure) {
                for (const DbPreparedRead& read : atOpening)
                    db->prepare(read);
            }
            opened.finish();
            if (!db->m_openFailure) {
                for (const DbPreparedRead& read : afterOpening)
                    db->prepare(read);
            }
            giveBackFreedHeap();
            preparing.finish();
        });
    return database;
}

void LocalDatabase::prepare(const DbPreparedRead& read) const
{
    try {
        // The read itself, with its answer dropped: it builds exactly what its later runs read.
        {
            DbSlicer slicer(read.finder.sortOrders, m_slicerRooms);
            collectMatches(read.collection, read.finder, 1, slicer);
        }
        // And room for its matches: a find that selects the whole collection grows none.
        if (const Collection* collection = collectionOrNull(read.collection))
            m_slicerRooms.prepare(collection->records.size());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Local database: could not prepare reads of"
                             << QString::fromStdString(read.collection) << "-" << error.what();
    }
}

// Each public call that reads or writes the database waits here first; the private helpers do
// not, as the opening thread runs some of them itself.
void LocalDatabase::waitUntilOpen() const
{
    if (m_opening.joinable())
        m_opening.join();
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
}

namespace {

// Blocks until `future` has finished; a failure it holds is the opening's, which the caller
// reads from the database.
void waitFor(QFuture<void> future)
{
    try {
        future.waitForFinished();
    } catch (...) { }
}

} // namespace

bool LocalDatabase::builtAtOpening(std::string_view name) const
{
    return !m_later.contains(name);
}

void LocalDatabase::waitUntilReadable(std::string_view name) const
{
    if (m_opening.joinable()) {
        waitFor(m_opened);
        if (m_openFailure || !builtAtOpening(name))
            m_opening.join();
    }
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
}

QFuture<void> LocalDatabase::readable(std::string_view name) const
{
    if (!m_opening.joinable())
        return QtFuture::makeReadyFuture();
    if (!m_opened.isFinished())
        return m_opened;
    // Returns at once; it orders the reads below after what the opening thread wrote.
    waitFor(m_opened);
    if (m_openFailure || !builtAtOpening(name))
        return m_prepared;
    return QtFuture::makeReadyFuture();
}

std::optional<QString> LocalDatabase::damagedCopy() const
{
    // Known once the file is read.
    if (m_opening.joinable())
        waitFor(m_opened);
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
    return m_damagedCopy;
}

QString LocalDatabase::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(fileName));
}

qint64 LocalDatabase::recordCount() const
{
    waitUntilOpen();
    return heldRecordCount();
}

qint64 LocalDatabase::heldRecordCount() const
{
    qint64 count = 0;
    for (const auto& entry : m_collections)
        count += qint64(entry.second.records.size());
    return count;
}

qint64 LocalDatabase::lineCount() const
{
    waitUntilOpen();
    return m_lineCount;
}

qint64 LocalDatabase::obsoleteCount() const
{
    waitUntilOpen();
    return m_obsoleteCount;
}

qint64 LocalDatabase::readingNs() const
{
    waitUntilOpen();
    return m_readingNs;
}

void LocalDatabase::load()
{
    takeLock();
    readFile();
}

void LocalDatabase::takeLock()
{
    if (!makeOwnFolder(m_folder))
        local_database_parts::fail(LocalDatabaseError::Kind::Unreadable,
            QStringLiteral("Cannot create the folder %1 for the local database").arg(m_folder));

    const QString lockPath = QDir(m_folder).filePath(QString::fromLatin1(lockFileName));
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process has ended counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError
        && lockIsLeftOver(*m_lock)) {
        // Left over in a folder that cannot be written (mounted read-only), the lock cannot be
        // taken over: that folder, not another instance, stops the start.
        if (!QFileInfo(m_folder).isWritable())
            local_database_parts::fail(LocalDatabaseError::Kind::Unwritable,
                QStringLiteral("Cannot take over the left-over lock %1: the folder %2 cannot be "
                               "written")
                    .arg(lockPath, m_folder));
        qWarning().noquote() << "Local database: taking over the lock" << lockPath
                             << "that no running instance holds";
        m_lock->removeStaleLockFile();
        m_lock->tryLock(0);
    }
    if (!m_lock->isLocked()) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host, application;
            // An instance starting at this moment writes its lock right after creating it.
            if (!m_lock->getLockInfo(&pid, &host, &application)) {
                QThread::msleep(100);
                m_lock->getLockInfo(&pid, &host, &application);
            }
            const QString holder = pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString();
            local_database_parts::fail(LocalDatabaseError::Kind::Locked,
                QStringLiteral("The local database %1 is already in use by another running "
                               "instance of the program%2. Close it and try again; "
                               "if none runs, delete the lock file %3.")
                    .arg(filePath(), holder, lockPath));
        }
        local_database_parts::fail(LocalDatabaseError::Kind::Unwritable,
            QStringLiteral("Cannot lock the local database in %1: the folder is not writable")
                .arg(m_folder));
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile::setPermissions(lockPath, ownerOnly);
}

void LocalDatabase::keepDamagedCopy(const QString& reason)
{
    // Lines that cannot be read are about to be dropped; keep the bytes for whoever can repair
    // them.
    const QString copy = filePath() + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::copy(filePath(), copy)
        && QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << "Local database" << filePath() << reason << "- kept a copy as"
                             << copy;
        m_damagedCopy = copy;
    } else {
        qWarning().noquote() << "Local database" << filePath() << reason
                             << "- could not keep a copy as" << copy;
    }
}

void LocalDatabase::finishOpening()
{
    const bool noMeta = !m_metaRead && m_lineCount > 0;
    const bool onlyTornTail = m_badLines == 1 && m_tornLastLine;
    if (noMeta)
        keepDamagedCopy(QStringLiteral("does not start with a meta line; keeping the %1 records "
                                       "that can be read and dropping %2 unreadable lines")
                            .arg(heldRecordCount())
                            .arg(m_badLines));
    else if (m_badLines > 0 && !onlyTornTail)
        keepDamagedCopy(QStringLiteral("has %1 unreadable lines").arg(m_badLines));
    else if (onlyTornTail)
        qWarning().noquote() << "Local database" << filePath()
                             << "ends in a line cut short (the program stopped while writing "
                                "it); dropped that line";
    const bool downloadsFinished = finishInterruptedDownloads();

    // A new or damaged file, one with a byte-order mark, or one whose last line lacks its line
    // feed, is rewritten now: the meta line must come first and the next append must start on a
    // line of its own. So is one whose interrupted downloads were finished in memory. Until that
    // rewrite succeeds, every write rewrites the file.
    if (!m_metaRead || m_badLines > 0 || !m_endsWithNewline || m_hadByteOrderMark
        || downloadsFinished) {
        try {
            compact();
        } catch (const LocalDatabaseError& error) {
            qWarning().noquote() << error.what();
            m_needsRewrite = true;
        }
    } else {
        // A sound file takes appends as it is: a compaction without room waits for later.
        compactWhenNeeded();
    }
}

const LocalDatabase::Collection* LocalDatabase::collectionOrNull(std::string_view name) const
{
    const auto it = m_collections.find(name);
    if (it == m_collections.end())
        return nullptr;
    return &it->second;
}

LocalDatabase::Collection& LocalDatabase::collectionFor(std::string_view name)
{
    auto it = m_collections.find(name);
    if (it == m_collections.end())
        it = m_collections.emplace(std::string(name), Collection()).first;
    return it->second;
}
