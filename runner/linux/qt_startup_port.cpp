#include "linux/qt_startup_port.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <dlfcn.h>

#include <QApplication>
#include <QByteArrayView>
#include <QMainWindow>
#include <QScreen>

#include "app/app_entry.h"

namespace {

// The platform Qt is asked for: "-platform" among the arguments, else QT_QPA_PLATFORM; empty
// for Qt's default, a display server.
QByteArray chosenPlatform(const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            return QByteArray::fromStdString(arguments[i + 1]);
    }
    return qgetenv("QT_QPA_PLATFORM");
}

// Whether every platform Qt would try needs a display server (X11 or Wayland).
bool needsDisplayServer(const std::vector<std::string>& arguments)
{
    // A list of platforms is tried in order: one that needs no display server will do.
    for (const QByteArray& name : chosenPlatform(arguments).split(';')) {
        const QByteArray platform = name.trimmed().split(':').front();
        if (!platform.isEmpty() && platform != "xcb" && !platform.startsWith("wayland"))
            return false;
    }
    return true;
}

// Whether an X server answers at DISPLAY, asked through the library Qt's X11 platform uses.
// When the library cannot be loaded the answer is yes: Qt then tells what is missing itself.
bool xServerAnswers()
{
    // Left loaded: Qt's X11 platform loads it again at once.
    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return true;
    void* connection = connect(nullptr, nullptr);
    if (!connection)
        return false;
    const bool answers = hasError(connection) == 0;
    disconnect(connection);
    return answers;
}

// Why Qt would find no display server to show the window on, or nothing when it would find
// one. Without one QApplication ends the process with an abort; the program says why and exits
// with 1 instead.
std::string missingDisplay(const std::vector<std::string>& arguments)
{
    if (!needsDisplayServer(arguments) || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (xServerAnswers())
        return {};
    return "no display server answers at DISPLAY \"" + display.toStdString() + "\"";
}

} // namespace

QtStartupPort::QtStartupPort(int argc, char** argv, BeforeStart beforeStart)
    : m_beforeStart(std::move(beforeStart)),
      m_programName(argc > 0 && argv[0] ? argv[0] : "sarvelinto_pos")
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        // Same rule as on Windows: an argument that is not valid text keeps its place as "".
        m_arguments.emplace_back(argument.isValidUtf8() ? argv[i] : "");
    }
}

QtStartupPort::~QtStartupPort()
{
    destroyMainWindow();
}

std::string QtStartupPort::executableFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

std::vector<std::string> QtStartupPort::commandLineArguments()
{
    return m_arguments;
}

bool QtStartupPort::createMainWindow(
    const startup::Project& project, std::string_view title, startup::WindowGeometry logical)
{
    // The assets are compiled into the application library and the library is linked in, so of
    // the project only the entry arguments matter to Qt.
    m_engineArguments = {m_programName};
    m_engineArguments.insert(
        m_engineArguments.end(), project.entryArguments.begin(), project.entryArguments.end());
    for (std::string& argument : m_engineArguments)
        m_engineArgv.push_back(argument.data());
    m_engineArgv.push_back(nullptr);
    m_engineArgc = static_cast<int>(m_engineArguments.size());

    if (const std::string why = missingDisplay(m_engineArguments); !why.empty()) {
        std::fprintf(stderr,
            "sarvelinto_pos: there is no display to show the window on (%s). Start the program "
            "from a desktop session.\n",
            why.c_str());
        return false;
    }
    m_application = std::make_unique<QApplication>(m_engineArgc, m_engineArgv.data());
    QApplication::setApplicationName(QStringLiteral("sarvelinto_pos"));
    QApplication::setOrganizationName(QStringLiteral("sarvelinto"));
    if (!QGuiApplication::primaryScreen())
        return false;

    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    // Qt scales logical pixels to the screen itself. On a screen smaller than the window asked
    // for (a 1024 x 768 counter terminal) the window takes the available area, maximised, so
    // that nothing lies off screen where no one could reach it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const startup::WindowGeometry fitted
        = startup::fittedToArea(logical, {{area.x(), area.y()}, {area.width(), area.height()}});
    m_window->setGeometry(fitted.origin.x, fitted.origin.y, fitted.size.width, fitted.size.height);
    if (m_beforeStart)
        m_beforeStart(*m_window);
    startApplication(*m_window);
    if (fitted.size == logical.size)
        m_window->show();
    else
        m_window->showMaximized();
    return true;
}

int QtStartupPort::runMessageLoop()
{
    return QApplication::exec();
}

void QtStartupPort::destroyMainWindow()
{
    m_window.reset();
    m_application.reset();
}
