/*
 * Loads the optional libraries "pos_<name>" at most once per process and hands out their entry
 * points. moduleNamed keeps one record per name in a map behind a single mutex, and load then
 * holds that record's own mutex for the whole attempt. So when entry() on the main thread and a
 * loadInBackground() thread ask for the same module, the second caller blocks until the first
 * attempt ends and then reads its result. A record marked tried is never tried again: a failure is
 * logged once and every later entry() answers null.
 */
#include "core/modules/optional_module.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <QThread>

namespace {

struct LoadedModule {
    // Held while the module is loaded: a second caller waits for the first.
    std::mutex loading;
    // Set before any folder is tried, so a module that failed to load stays failed even if a
    // folder appears later.
    bool tried = false;
    std::unique_ptr<QLibrary> library; // null when the module could not be loaded
};

QStringList& addedFolders()
{
    static QStringList folders;
    return folders;
}

// References into a std::map stay valid while other names are inserted, so the record can be used
// after this lock is released.
LoadedModule& moduleNamed(const std::string& name)
{
    static std::mutex lock;
    static std::map<std::string, LoadedModule> modules;
    const std::lock_guard<std::mutex> held(lock);
    return modules[name];
}

// Any thread; `folders` as searchFolders() gave them on the main thread.
LoadedModule& load(const std::string& name, const QStringList& folders)
{
    LoadedModule& module = moduleNamed(name);
    const std::lock_guard<std::mutex> held(module.loading);
    if (module.tried)
        return module;
    module.tried = true;
    const QString file = QStringLiteral("pos_") + QString::fromStdString(name);
    QStringList failures;
    // Folders are tried in searchFolders() order and the first one that loads wins; each failure's
    // message is kept so the single warning lists every folder's reason.
    for (const QString& folder : folders) {
        auto library = std::make_unique<QLibrary>(QDir(folder).filePath(file));
        if (library->load()) {
            module.library = std::move(library);
            return module;
        }
        failures << library->errorString();
    }
    qWarning().noquote() << "The module" << file
                         << "cannot be loaded; its feature is not available:"
                         << failures.join(QStringLiteral("; "));
    return module;
}

} // namespace

namespace optional_module {

QStringList searchFolders()
{
    QStringList folders;
    // applicationDirPath() needs an application object; without one, only the added folders are
    // searched.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    for (const QString& folder : addedFolders()) {
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

void addSearchFolder(const QString& folder)
{
    if (!folder.isEmpty() && !addedFolders().contains(folder))
        addedFolders() << folder;
}

void loadInBackground(const char* name, QObject* context, std::function<void()> loaded)
{
    // The folders are gathered here on the calling thread, as load() expects, and the name is
    // copied so the loader does not keep the caller's pointer.
    QThread* thread = QThread::create(
        [name = std::string(name), folders = searchFolders()] { load(name, folders); });
    thread->setObjectName(QStringLiteral("module loader"));
    // With `context` as the receiver, `loaded` is queued onto its thread and dropped if `context`
    // is destroyed first.
    QObject::connect(thread, &QThread::finished, context, std::move(loaded));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A program that ends meanwhile lets the load end first: the loader must not outlive the
    // objects the exit tears down.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QObject::connect(
            application, &QCoreApplication::aboutToQuit, thread, [thread] { thread->wait(); });
    }
    thread->start();
}

QFunctionPointer entry(const char* name, const char* symbol)
{
    // May block until a background load of the same module, started earlier, has finished.
    LoadedModule& module = load(name, searchFolders());
    if (!module.library)
        return nullptr;
    const QFunctionPointer function = module.library->resolve(symbol);
    if (!function)
        qWarning().noquote() << QStringLiteral(
            "The module %1 has no entry %2; its feature is not available")
                                    .arg(module.library->fileName(), QString::fromLatin1(symbol));
    return function;
}

} // namespace optional_module
