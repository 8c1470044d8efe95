#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Pictures the program writes into its documents folder before uploading them. Only such a
// file is ever read for an upload: a path that arrived from elsewhere (a back-end answer, a
// copied record) is refused, so outside data cannot make the program send other files.
namespace localPictures {

// The folder pictures are written into: the documents folder.
QString folder();
// A fresh path in that folder: the current time in milliseconds and ".png".
QString newPicturePath();
// The longest side of a picture written into the folder.
inline constexpr int largestPictureSide = 1280;
// Copies the picture in `chosen` into the folder under a fresh name and gives that path: its
// own bytes when it is at most largestPictureSide and upright, else scaled to fit and written
// again (a photo as JPEG, any other as PNG). Nothing when the file is not a picture or cannot
// be written. Two copies made within one millisecond get different names.
std::optional<QString> copyIn(const QString& chosen);
// True for an existing regular file directly in the folder, named by digits and ".png".
bool isOwnPicture(const QString& path);
// The bytes of an own picture; absent for a missing path, a refused path or a failed read.
std::optional<QByteArray> readOwnPicture(const std::optional<QString>& path);

} // namespace localPictures
