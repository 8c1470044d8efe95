#include "linux/qt_startup_port.h"
#include "startup.h"

int main(int argc, char** argv)
{
    QtStartupPort port(argc, argv);
    return startup::runStartup(port);
}
