/*
 * Copies chosen images into the documents folder under millisecond-stamp names, keeping the
 * original bytes where it can. Before an upload, it accepts a path only when it names such a file
 * directly inside that folder, compared canonically, and reads it.
 */
#include "core/files/local_pictures.h"

#include <algorithm>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/files/durable_file.h"

namespace localPictures {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString newPicturePath()
{
    return folder() + u'/' + QString::number(QDateTime::currentMSecsSinceEpoch())
        + QStringLiteral(".png");
}

std::optional<QString> copyIn(const QString& chosen)
{
    QImageReader reader(chosen);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // The result is not checked: if the folder is still missing, the later copy or save fails and
    // the result is nothing.
    makeOwnFolder(folder());
    QString path = newPicturePath();
    // On a name clash the number goes up by one until it is free: with 5000.png taken, 5001.png is
    // tried next.
    while (QFileInfo::exists(path))
        path = folder() + u'/' + QString::number(QFileInfo(path).baseName().toLongLong() + 1)
            + QStringLiteral(".png");
    // A picture of a sensible size, upright as stored, keeps its own bytes: re-encoding a
    // photo as PNG makes it several times larger. A larger or turned one is scaled and
    // written in its own format.
    const bool fits = std::max(image.width(), image.height()) <= largestPictureSide;
    if (fits && reader.transformation() == QImageIOHandler::TransformationNone) {
        if (QFile::copy(chosen, path))
            return path;
        return std::nullopt;
    }
    // An image that fits but was turned by auto-transform is not scaled, only written again, now
    // upright.
    if (!fits)
        image = image.scaled(
            largestPictureSide, largestPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool photo = format == "jpeg" || format == "jpg";
    // Quality 85 for a JPEG; -1 leaves Qt's default for a PNG.
    if (!image.save(path, photo ? "JPG" : "PNG", photo ? 85 : -1))
        return std::nullopt;
    return path;
}

bool isOwnPicture(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^[0-9]+\\.png$"));
    const QFileInfo file(path);
    // Symbolic links are refused, so a link placed in the folder cannot lead an upload elsewhere.
    if (!file.exists() || !file.isFile() || file.isSymLink())
        return false;
    if (!name.match(file.fileName()).hasMatch())
        return false;
    // canonicalFilePath is empty when the folder does not exist, and then no file counts as own.
    const QString own = QFileInfo(folder()).canonicalFilePath();
    return !own.isEmpty() && file.canonicalPath() == own;
}

std::optional<QByteArray> readOwnPicture(const std::optional<QString>& path)
{
    // An absent or empty path is the ordinary no-picture case and logs nothing.
    if (!path || path->isEmpty())
        return std::nullopt;
    if (!isOwnPicture(*path)) {
        qWarning().noquote() << "picture not uploaded, not a file of this program:" << *path;
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "picture not uploaded:" << file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace localPictures
