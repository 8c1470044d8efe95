// Compiled into each program that links pos_build_modules (never into a library, where the
// linker could drop it): adds the build's module folder to the module search before main runs.
#include "core/modules/optional_module.h"

namespace {

const bool g_buildFolderAdded = [] {
    optional_module::addSearchFolder(QStringLiteral(POS_BUILD_MODULE_DIR));
    return true;
}();

} // namespace
