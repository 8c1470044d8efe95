#include "core/modules/optional_module.h"

#include <map>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QStringList>

#include "build_settings.h"

namespace {

struct LoadedModule {
    std::unique_ptr<QLibrary> library; // null when the module could not be loaded
};

// Where a module may be: the program's own folder first, then the build's module folder.
QStringList moduleFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    const QString built = QString::fromUtf8(POS_MODULE_DIR);
    if (!built.isEmpty() && !folders.contains(built))
        folders << built;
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
    for (const QString& folder : moduleFolders()) {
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
