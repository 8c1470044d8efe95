/*
 * Keeps one process-wide DocumentServices and implements the desktop variant with Qt's standard
 * paths, desktop services and clipboard. current() creates the desktop variant on its first call,
 * unless install() has already put another in place. Sharing puts the file on the clipboard both
 * as a local-file URL and as path text, then opens the file's folder.
 */
#include "platform/document_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

namespace {

std::unique_ptr<DocumentServices>& installed()
{
    // A function-local static, created on the first call. install() replaces and destroys the held
    // object, so a reference taken from an earlier current() call then refers to a destroyed
    // object.
    static std::unique_ptr<DocumentServices> services;
    return services;
}

} // namespace

DocumentServices& DocumentServices::current()
{
    if (!installed())
        installed() = std::make_unique<DesktopDocumentServices>();
    return *installed();
}

void DocumentServices::install(std::unique_ptr<DocumentServices> services)
{
    installed() = std::move(services);
}

QString DesktopDocumentServices::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool DesktopDocumentServices::open(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopDocumentServices::canShare() const
{
    return QGuiApplication::clipboard() != nullptr;
}

bool DesktopDocumentServices::share(const QString& path)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // The clipboard takes ownership of the QMimeData given to setMimeData, so it is not deleted
    // here.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(path);
    clipboard->setMimeData(data);
    // The result is whether the folder could be opened; the clipboard has already been set either
    // way.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
