#pragma once

#include <QFunctionPointer>

// Features that need large libraries (sound, Bluetooth, PDF pages, charts, barcode encoding)
// are built as modules beside the program and loaded on their first use, so that starting the
// program does not load those libraries. A module exports plain C entry points; each feature
// keeps a small interface here and asks for its module's entry when it is first needed.
namespace optional_module {

// The entry point `symbol` of the module `name` ("pos_<name>" in the program's folder, or in
// the build's module folder for the tests and benchmarks). Null when the module or the entry
// cannot be loaded: the log says why, once per module. Loaded modules stay loaded.
QFunctionPointer entry(const char* name, const char* symbol);

template <class Function> Function* function(const char* name, const char* symbol)
{
    return reinterpret_cast<Function*>(entry(name, symbol));
}

} // namespace optional_module
