#include "utils/shared_files.h"

#include <QDebug>
#include <QDir>
#include <QTemporaryDir>

#include "core/files/durable_file.h"

QString sharedFiles::privateFolder()
{
    // Never a fixed name in a shared place: another account could make that folder first and
    // read or replace what is shared through it. QTemporaryDir makes a new folder with a random
    // name, readable by this account only.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/sarvelinto_pos-share-XXXXXX"));
    if (!folder.isValid()) {
        qWarning().noquote() << "no folder to share from:" << folder.errorString();
        return QString();
    }
    return folder.path();
}

QString sharedFiles::writeFile(
    const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    if (folder.isEmpty() || !makeOwnFolder(folder)) {
        qWarning().noquote() << "file not written, no folder:" << fileName;
        return QString();
    }
    const QString path = QDir(folder).filePath(fileName);
    // Receipts and invoices name customers and sales: readable by their owner only.
    QString reason;
    if (!writeWholeFile(path, bytes, &reason)) {
        qWarning().noquote() << "file not written:" << path << reason;
        return QString();
    }
    return path;
}
