#include "app/app_entry.h"

#include <QMainWindow>
#include <QWidget>

void startApplication(QMainWindow& window)
{
    window.setCentralWidget(new QWidget(&window));
}
