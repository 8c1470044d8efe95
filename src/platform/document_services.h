#pragma once

#include <memory>

#include <QString>

// What the desktop offers for documents the program wrote: the folder they are saved in,
// opening one with its default application, and sharing it. There is no share sheet on a
// desktop: sharing puts the file on the clipboard (paste it into a mail or chat, or a file
// manager) and shows it in its folder.
class DocumentServices {
public:
    virtual ~DocumentServices() = default;

    virtual QString documentsFolder() const = 0;
    // Opens the file with its default application; false when nothing could open it.
    virtual bool open(const QString& path) = 0;
    virtual bool canShare() const = 0;
    virtual bool share(const QString& path) = 0;

    // The services in use: the desktop's unless a test installed others.
    static DocumentServices& current();
    static void install(std::unique_ptr<DocumentServices> services);
};

class DesktopDocumentServices final : public DocumentServices {
public:
    QString documentsFolder() const override;
    bool open(const QString& path) override;
    bool canShare() const override;
    bool share(const QString& path) override;
};
