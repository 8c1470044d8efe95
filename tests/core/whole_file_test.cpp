/*
 * Tests writeWholeFile, which replaces a file's content with new bytes and reports a reason when
 * it fails. One test checks that a second write replaces the first and that, on Unix, group and
 * others get neither read nor write permission. The Linux test caps the file size so the write
 * fails, then checks that the old content survives and the folder holds nothing else.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/files/durable_file.h"
#include "support/file_size_limit.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WholeFile, IsWrittenWholeForItsOwnerAlone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("receipt.txt"));
    QString reason;
    ASSERT_TRUE(writeWholeFile(path, QByteArray("first"), &reason)) << reason.toStdString();
    ASSERT_TRUE(writeWholeFile(path, QByteArray("second"), &reason)) << reason.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("second"));
#ifdef Q_OS_UNIX
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
#endif
}

#ifdef Q_OS_LINUX
// A write that the disk cannot hold fails with the system's reason, leaves the old file as it
// was and leaves no file cut short beside it.
TEST(WholeFile, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    // A null reason pointer is accepted when the caller does not want the message.
    ASSERT_TRUE(writeWholeFile(path, QByteArray("{\"language\":\"km\"}"), nullptr));
    QString reason;
    bool written = true;
    {
        // The braces end the 64-byte limit before the file is read back.
        const test::FileSizeLimit full(64);
        written = writeWholeFile(path, QByteArray(100000, 'x'), &reason);
    }
    EXPECT_FALSE(written);
    // The reason is the system's text for EFBIG, the error for a write past the file size limit.
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(contentOf(path), QByteArray("{\"language\":\"km\"}"));
    // Only the original file remains, so no partial copy was left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
        QStringList {QStringLiteral("preferences.json")});
}
#endif

} // namespace
