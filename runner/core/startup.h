#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "project.h"
#include "window_metrics.h"

namespace startup {

inline constexpr int kExitClosed = 0;
inline constexpr int kExitStartFailed = 1;

// What the start-up sequence needs of the platform. The Windows runner implements it with the
// console, COM, the main window and the message loop; the Linux program with Qt.
class StartupPort {
public:
    virtual ~StartupPort() = default;

    virtual bool attachParentConsole() = 0;
    virtual bool debuggerPresent() = 0;
    virtual void openDebugConsole() = 0;

    virtual void initializeCom() = 0;
    virtual void uninitializeCom() = 0;

    // The folder of the running executable, whatever the working directory is.
    virtual std::string executableFolder() = 0;
    virtual char pathSeparator() const = 0;
    // The arguments after the program's own name, as UTF-8 texts.
    virtual std::vector<std::string> commandLineArguments() = 0;

    // Creates the main window and starts the engine in it. False when either failed.
    virtual bool createMainWindow(
        const Project& project, std::string_view title, WindowGeometry logical)
        = 0;
    // Runs until the main window is closed and gives the process exit code.
    virtual int runMessageLoop() = 0;
    // Releases the main window object; called once, whether creation succeeded or not.
    virtual void destroyMainWindow() = 0;
};

// The project the entry hands to the engine: the data folder beside the executable, with the
// command line's arguments as entry arguments.
Project startupProject(StartupPort& port);

// The program's start: a console when one is wanted, COM, the project, the main window, the
// message loop, COM released, the window released. Returns the process exit code: the loop's
// (0 once the window is closed), or 1 without entering the loop when the main window or the
// engine cannot be created.
int runStartup(StartupPort& port);

} // namespace startup
