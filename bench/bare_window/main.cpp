// The floor of the start-up benchmark: a bare Qt Widgets window of the program's size with one
// label, built like the program and measured by the same probe.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "probe/startup_probe.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(10, 10, 1280, 720);
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    StartupProbe::install(window);
    window.show();
    return QApplication::exec();
}
