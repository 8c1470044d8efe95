// The compaction: the file written again with only the live records once most of its lines are
// obsolete, or later when the disk is full.
#include "core/local_db/local_database.h"

#include <algorithm>
#include <cerrno>

#include <QDebug>
#include <QDir>
#include <QFile>

#include "core/files/durable_file.h"

#include "core/local_db/local_database_parts.h"

namespace {

// Compaction writes its temporary file in pieces of about this size: small enough that the one
// buffer stays in the cache and its memory is touched once, not once per megabyte written.
constexpr qsizetype compactionChunkSize = 256 * 1024;

} // namespace

bool LocalDatabase::needsCompaction() const
{
    return compactionDue(m_lineCount, m_obsoleteCount);
}

bool LocalDatabase::compactionDue(qint64 lines, qint64 obsolete) const
{
    return obsolete > 5 && obsolete * 5 > lines && lines >= m_nextCompactionAt;
}

void LocalDatabase::compactWhenNeeded()
{
    if (!needsCompaction())
        return;
    try {
        compact();
    } catch (const LocalDatabaseError& error) {
        // The transaction's lines are already in the file.
        postponeCompaction(error);
    }
}

void LocalDatabase::postponeCompaction(const LocalDatabaseError& error)
{
    // A full disk stays full for a while: a later write tries again only once the file has
    // grown by a fifth, not at every write.
    qWarning().noquote() << error.what();
    m_nextCompactionAt = m_lineCount + std::max<qint64>(m_lineCount / 5, 100);
}

void LocalDatabase::compact(std::optional<std::string_view> leftOut)
{
    const QString path = filePath();
    const QString tempPath = QDir(m_folder).filePath(QString::fromLatin1(tempFileName));
    QFile::remove(tempPath);
    QFile out(tempPath);
    // The system's own reason where it gave one: Qt's text of a short write is "Unknown error".
    const auto failWith = [&](const QString& qtReason) {
        const int cause = errno;
        const QString reason = cause != 0 ? QString::fromLocal8Bit(std::strerror(cause)) : qtReason;
        out.close();
        QFile::remove(tempPath);
        local_database_parts::fail(local_database_parts::writeFailureKind(cause),
            QStringLiteral("Cannot rewrite the local database %1: %2").arg(path, reason));
    };
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failWith(out.errorString());
    local_database_parts::restrictToOwner(out);

    std::string chunk = metaLine().toStdString();
    chunk.reserve(size_t(compactionChunkSize) + 100'000);
    qint64 lines = 1;
    // Where the text of each record lies in the new file, in the order written.
    std::vector<size_t> valueStarts;
    valueStarts.reserve(size_t(heldRecordCount()));
    size_t written = 0;
    const auto writeChunk = [&] {
        if (out.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()))
            failWith(out.errorString());
        written += chunk.size();
        chunk.clear();
    };
    for (const auto& [name, collection] : m_collections) {
        if (name == leftOut)
            continue;
        // Each record's text as it is: nothing is encoded again.
        const std::string storePart = storePartOf(name);
        for (const auto& [key, text] : collection.records) {
            valueStarts.push_back(written + appendLine(chunk, storePart, key, &text));
            ++lines;
            if (qsizetype(chunk.size()) > compactionChunkSize)
                writeChunk();
        }
    }
    writeChunk();
    if (!out.flush())
        failWith(out.errorString());
    out.close();
    if (!syncFileToDisk(tempPath))
        failWith(QStringLiteral("cannot sync %1 to disk").arg(tempPath));

    m_file.close();
    QString renameError;
    if (!replaceFile(tempPath, path, &renameError))
        failWith(renameError);
    if (!syncFolderToDisk(m_folder))
        qWarning().noquote() << "Cannot sync the folder" << m_folder << "to disk";

    m_lineCount = lines;
    m_obsoleteCount = 0;
    m_needsRewrite = false;
    m_endsWithNewline = true;
    m_nextCompactionAt = 0;

    // The records' texts now lie in the new file, at the same places as in the text written:
    // the superseded lines leave memory as they left the file. Should the new file not be
    // readable, the texts stay where they are, which the old file's store still holds.
    DbTexts texts;
    QString error;
    const std::optional<std::string_view> text = texts.readFile(path, &error);
    if (!text || text->size() != written) {
        qWarning().noquote() << "Local database: cannot read" << path
                             << "again after rewriting it -"
                             << (text ? QStringLiteral("its size changed") : error);
        return;
    }
    size_t next = 0;
    for (auto& [name, collection] : m_collections) {
        if (name == leftOut)
            continue;
        for (auto& [key, held] : collection.records)
            held = text->substr(valueStarts[next++], held.size());
        collection.searchIndex.textsMoved(collection.records);
    }
    m_texts = std::move(texts);
}
