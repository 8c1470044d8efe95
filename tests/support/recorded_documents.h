#pragma once

#include <QString>
#include <QStringList>

#include "platform/document_services.h"

namespace test {

// A documents folder of the test's choosing; what is opened is recorded as its path, what is
// shared as "shared:" and its path.
class RecordedDocuments final : public DocumentServices {
public:
    RecordedDocuments(QString folder, QStringList& opened)
        : m_folder(std::move(folder)), m_opened(opened)
    { }
    QString documentsFolder() const override { return m_folder; }
    bool open(const QString& path) override
    {
        m_opened << path;
        return true;
    }
    bool canShare() const override { return true; }
    bool share(const QString& path) override
    {
        m_opened << QStringLiteral("shared:") + path;
        return true;
    }

private:
    QString m_folder;
    QStringList& m_opened;
};

} // namespace test
