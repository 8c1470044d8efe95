#pragma once

#include <memory>
#include <string>
#include <vector>

#include "startup.h"

class HostWindow;

// UTF-16 to UTF-8; a null, empty or invalid text (an unpaired surrogate) gives "".
std::string WideToUtf8(const wchar_t* text);
// The process's arguments after the program's own name, as UTF-8; an argument that cannot be
// converted stays in its place as "".
std::vector<std::string> CommandLineArguments();
// A new console with the standard output and error streams pointed at it.
void OpenDebugConsole();

// The start-up sequence's steps on Windows: console, COM, the host window and its message loop.
class Win32StartupPort final : public startup::StartupPort {
public:
    Win32StartupPort();
    ~Win32StartupPort() override;

    bool attachParentConsole() override;
    bool debuggerPresent() override;
    void openDebugConsole() override;
    void initializeCom() override;
    void uninitializeCom() override;
    std::string executableFolder() override;
    char pathSeparator() const override { return '\\'; }
    std::vector<std::string> commandLineArguments() override;
    bool createMainWindow(const startup::Project& project, std::string_view title,
        startup::WindowGeometry logical) override;
    int runMessageLoop() override;
    void destroyMainWindow() override;

private:
    std::unique_ptr<HostWindow> m_window;
};
