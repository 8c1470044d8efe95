#include <QApplication>
#include <QMainWindow>

#include "app/app_entry.h"
#include "startup_probe.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sarvelinto_pos"));
    QApplication::setOrganizationName(QStringLiteral("sarvelinto"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("sarvelinto_pos"));
    window.setGeometry(10, 10, 1280, 720);
    StartupProbe::install(window, [] { waitForLocalDatabase(); });
    startApplication(window);
    window.show();
    return QApplication::exec();
}
