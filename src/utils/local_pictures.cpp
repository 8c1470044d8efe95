/*
 * Copies an image the user picks into the documents folder as a PNG named by a millisecond count.
 * Before upload, it reads back only files that match that name pattern inside that folder. copyIn
 * makes the paths that isOwnPicture later accepts and readOwnPicture reads.
 */
#include "utils/local_pictures.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>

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
    // Applies the orientation stored in the image file, so the copy is turned as the original file
    // says.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QDir().mkpath(folder());
    QString path = newPicturePath();
    // Two copies made in one millisecond share a name, so the number is raised until free: with
    // 1000.png taken, 1001.png is tried.
    while (QFileInfo::exists(path))
        path = folder() + u'/' + QString::number(QFileInfo(path).baseName().toLongLong() + 1)
            + QStringLiteral(".png");
    if (!image.save(path, "PNG"))
        return std::nullopt;
    return path;
}

bool isOwnPicture(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^[0-9]+\\.png$"));
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile() || file.isSymLink())
        return false;
    if (!name.match(file.fileName()).hasMatch())
        return false;
    const QString own = QFileInfo(folder()).canonicalFilePath();
    // Canonical paths resolve links and dot segments; a missing folder gives an empty path, and
    // then no file counts as own.
    return !own.isEmpty() && file.canonicalPath() == own;
}

std::optional<QByteArray> readOwnPicture(const std::optional<QString>& path)
{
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
