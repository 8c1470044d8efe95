#pragma once

#include <functional>

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

class QObject;

// Features that need large libraries (sound, Bluetooth, PDF pages, charts, barcode encoding,
// the network) are built as modules beside the program and loaded on their first use (the
// network right after the first paint), so that starting the program does not load those
// libraries. A module exports plain C entry points; each feature
// keeps a small interface here and asks for its module's entry when it is first needed.
namespace optional_module {

// The entry point `symbol` of the module `name` ("pos_<name>" in one of searchFolders()). Null
// when the module or the entry cannot be loaded: the log says why, once per module. Loaded
// modules stay loaded.
QFunctionPointer entry(const char* name, const char* symbol);

// Loads the module `name` on a thread of its own, then runs `loaded` on the thread of `context`
// (not when `context` is gone by then). A later entry() finds it loaded; one called meanwhile
// waits for the load to end. For a large module that will be needed soon, so that loading it does
// not hold the main thread.
void loadInBackground(const char* name, QObject* context, std::function<void()> loaded);

// Where modules are looked for, in order: the program's own folder, then the folders added with
// addSearchFolder(). The installed program adds none, so it loads code from its own folder only.
QStringList searchFolders();

// Also look in `folder` (after the program's folder and the folders added before). For programs
// that run from the build tree (tests, benchmarks, tools), whose modules are built elsewhere.
void addSearchFolder(const QString& folder);

template <class Function> Function* function(const char* name, const char* symbol)
{
    return reinterpret_cast<Function*>(entry(name, symbol));
}

} // namespace optional_module
