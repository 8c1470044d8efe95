#include "startup.h"

namespace startup {

Project startupProject(StartupPort& port)
{
    const char separator = port.pathSeparator();
    Project project
        = resolvedAgainst(makeProject(kDataFolder, separator), port.executableFolder(), separator);
    project.entryArguments = port.commandLineArguments();
    return project;
}

int runStartup(StartupPort& port)
{
    // A start from a console writes to it; a start under a debugger without one gets its own.
    if (!port.attachParentConsole() && port.debuggerPresent())
        port.openDebugConsole();

    port.initializeCom();

    int exitCode = kExitStartFailed;
    if (port.createMainWindow(startupProject(port), kWindowTitle, kMainWindow)) {
        exitCode = port.runMessageLoop();
        port.uninitializeCom();
    }
    port.destroyMainWindow();
    return exitCode;
}

} // namespace startup
