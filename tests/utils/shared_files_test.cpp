#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "utils/shared_files.h"

namespace {

// What others than the owner may do with a file or folder.
QFileDevice::Permissions othersOf(const QString& path)
{
    return QFile::permissions(path)
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// A saved invoice or a shared receipt picture names customers and sales: the file is its
// owner's alone, and so are the folders made for it. A folder that was there is left as it is.
TEST(SharedFiles, AWrittenFileAndTheFoldersMadeForItAreTheOwnersAlone)
{
#ifdef Q_OS_UNIX
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(root.path(), open));
    const QString folder = root.filePath(QStringLiteral("Documents/pos"));

    const QString path
        = sharedFiles::writeFile(folder, QStringLiteral("invoice-17.pdf"), QByteArray("%PDF"));

    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(othersOf(path), QFileDevice::Permissions()) << std::hex << QFile::permissions(path);
    EXPECT_EQ(othersOf(root.filePath(QStringLiteral("Documents"))), QFileDevice::Permissions());
    EXPECT_EQ(othersOf(folder), QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(root.path()) & open, open) << "a folder that was there";

    // Written again over a file that others could read.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    sharedFiles::writeFile(folder, QStringLiteral("invoice-17.pdf"), QByteArray("%PDF-2"));
    EXPECT_EQ(othersOf(path), QFileDevice::Permissions());
#else
    GTEST_SKIP() << "POSIX permissions";
#endif
}

} // namespace
