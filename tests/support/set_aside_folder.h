#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "core/json/json.h"
#include "platform/document_services.h"
#include "support/recorded_documents.h"

namespace test {

// A documents folder of the test's own for the set-aside files, there until the test ends.
class SetAsideFolder {
public:
    SetAsideFolder()
    {
        DocumentServices::install(
            std::make_unique<test::RecordedDocuments>(m_dir.path(), m_opened));
    }
    ~SetAsideFolder() { DocumentServices::install(nullptr); }

    // The one set-aside file written, read back; it is readable by its owner only.
    Json onlyFile() const
    {
        const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("unsent-*.json")});
        EXPECT_EQ(files.size(), 1) << files.join(u',').toStdString();
        if (files.size() != 1)
            return Json();
        QFile file(QDir(m_dir.path()).filePath(files.front()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return json::parse(std::string_view(file.readAll().toStdString()));
    }
    QString path() const { return QDir::toNativeSeparators(m_dir.path()); }

private:
    QTemporaryDir m_dir;
    QStringList m_opened;
};

} // namespace test
