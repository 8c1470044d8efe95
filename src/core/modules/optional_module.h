#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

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
