#include "core/modules/optional_module.h"

#include <map>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace {

struct LoadedModule {
    std::unique_ptr<QLibrary> library; // null when the module could not be loaded
};

QStringList& addedFolders()
{
    static QStringList folders;
    return folders;
}

LoadedModule& load(const std::string& name)
{
    static std::map<std::string, LoadedModule> modules;
    auto found = modules.find(name);
    if (found != modules.end())
        return found->second;
    LoadedModule& module = modules[name];
    const QString file = QStringLiteral("pos_") + QString::fromStdString(name);
    QStringList failures;
    for (const QString& folder : optional_module::searchFolders()) {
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

QFunctionPointer entry(const char* name, const char* symbol)
{
    LoadedModule& module = load(name);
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
