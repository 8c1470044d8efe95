#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "startup.h"

class QApplication;
class QMainWindow;

// The start-up sequence's steps on Linux: Qt is the engine, the application library is linked
// in, and a terminal start already writes to its terminal, so there is no console or COM to set
// up.
class QtStartupPort final : public startup::StartupPort {
public:
    // Called with the main window once it has its size, right before the program starts in it.
    using BeforeStart = std::function<void(QMainWindow&)>;

    // The program a shop runs passes no `beforeStart`; the start-up benchmark's program passes
    // what installs its measuring.
    QtStartupPort(int argc, char** argv, BeforeStart beforeStart = {});
    ~QtStartupPort() override;

    bool attachParentConsole() override { return true; }
    bool debuggerPresent() override { return false; }
    void openDebugConsole() override { }
    void initializeCom() override { }
    void uninitializeCom() override { }
    std::string executableFolder() override;
    char pathSeparator() const override { return '/'; }
    std::vector<std::string> commandLineArguments() override;
    bool createMainWindow(const startup::Project& project, std::string_view title,
        startup::WindowGeometry logical) override;
    int runMessageLoop() override;
    void destroyMainWindow() override;

private:
    BeforeStart m_beforeStart;
    std::string m_programName;
    std::vector<std::string> m_arguments;
    // What QApplication was given; it keeps pointers into these for its whole life.
    std::vector<std::string> m_engineArguments;
    std::vector<char*> m_engineArgv;
    int m_engineArgc = 0;
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<QMainWindow> m_window;
};
