#include "core/files/durable_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
bool syncPath(const QString& path, int flags)
{
    const int fd = _wopen(reinterpret_cast<const wchar_t*>(path.utf16()), flags | _O_BINARY);
    if (fd < 0)
        return false;
    const bool synced = _commit(fd) == 0; // FlushFileBuffers underneath
    _close(fd);
    return synced;
}
#else
bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
#endif

} // namespace

bool syncFileToDisk(const QString& path)
{
#ifdef Q_OS_WIN
    return syncPath(path, _O_RDWR);
#else
    return syncPath(path, O_RDONLY);
#endif
}

bool syncFolderToDisk(const QString& path)
{
#ifdef Q_OS_WIN
    // NTFS journals the rename itself; folders cannot be opened for flushing there.
    Q_UNUSED(path);
    return true;
#else
    return syncPath(path, O_RDONLY | O_DIRECTORY);
#endif
}

bool syncOpenFileToDisk(int handle)
{
    if (handle < 0)
        return false;
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fdatasync(handle) == 0;
#endif
}

bool replaceFile(const QString& from, const QString& to, QString* error)
{
    // std::filesystem::rename replaces an existing target atomically on POSIX and through
    // MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows; QFile::rename refuses to replace.
    std::error_code code;
    std::filesystem::rename(QFileInfo(from).filesystemAbsoluteFilePath(),
        QFileInfo(to).filesystemAbsoluteFilePath(), code);
    if (code && error)
        *error = QString::fromStdString(code.message());
    return !code;
}

bool makeOwnFolder(const QString& path)
{
    QStringList missing;
    for (QFileInfo folder(QFileInfo(path).absoluteFilePath()); !folder.exists();
         folder.setFile(folder.absolutePath())) {
        missing.prepend(folder.absoluteFilePath());
        if (folder.isRoot())
            break;
    }
    if (!QDir().mkpath(path))
        return false;
    for (const QString& made : missing)
        QFile::setPermissions(
            made, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write shows at once: buffered, the write reports every byte
    // taken and the commit succeeds on a file cut short when the last flush fails.
    errno = 0;
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error) {
        // Qt's text for a short write is "Unknown error": the system's reason says more.
        const int cause = errno;
        *error = cause != 0 ? QString::fromLocal8Bit(std::strerror(cause)) : file.errorString();
    }
    return written;
}
