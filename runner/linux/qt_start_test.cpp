// Starts the Linux program's real start-up (the Qt port over the shared sequence, the object
// graph and the first screen) offscreen, closes the main window once it is shown and checks the
// exit code, what the application received and where it looks for feature modules, on a screen
// of 1024 x 768, smaller than the window the program asks for. Run by ctest with the arguments
// "a b" and "é".
#include <cstdio>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "core/modules/optional_module.h"
#include "linux/qt_startup_port.h"
#include "startup.h"

namespace {

QStringList g_arguments;
QString g_title;
QStringList g_moduleFolders;
QString g_programFolder;
bool g_shown = false;
QRect g_geometry;
QRect g_available;

void closeOnceShown()
{
    QStandardPaths::setTestModeEnabled(true);
    g_arguments = QCoreApplication::arguments();
    g_moduleFolders = optional_module::searchFolders();
    g_programFolder = QCoreApplication::applicationDirPath();
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QMainWindow*>(widget);
            if (window && window->isVisible()) {
                g_shown = true;
                g_title = window->windowTitle();
                g_geometry = window->geometry();
                g_available = window->screen()->availableGeometry();
                window->close();
            }
        }
    });
    poll->start(50);
}

int fail(const char* what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(closeOnceShown)

int main(int argc, char** argv)
{
    // A counter terminal's screen.
    QTemporaryDir screens;
    const QString config = screens.filePath(QStringLiteral("screens.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return fail("the screen's description could not be written");
        file.write(R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": 1024,
                        "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QtStartupPort port(argc, argv);
    const int code = startup::runStartup(port);
    if (code != startup::kExitClosed)
        return fail("closing the main window did not exit with 0");
    if (!g_shown || g_title != QStringLiteral("sarvelinto_pos"))
        return fail("the main window was not shown with its title");
    if (g_available != QRect(0, 0, 1024, 768))
        return fail("the screen is not the one described");
    if (!g_available.contains(g_geometry))
        return fail("the main window runs past the screen");
    if (g_arguments.size() != 3 || g_arguments.at(1) != QStringLiteral("a b")
        || g_arguments.at(2) != QString::fromUtf8("\xc3\xa9"))
        return fail("the arguments did not reach the application as given");
    // Built and linked as the program is, it loads feature modules from its own folder only.
    if (g_programFolder.isEmpty() || g_moduleFolders != QStringList {g_programFolder})
        return fail("modules are searched for outside the program's own folder");
    const std::string folder = port.executableFolder();
    if (folder.empty() || folder.front() != '/')
        return fail("the executable's folder is not an absolute path");
    std::puts("ok");
    return 0;
}
