#include "linux/qt_startup_port.h"
#include "startup.h"

// The program a shop runs: the start-up sequence and nothing else. What the start-up benchmark
// measures with is a program of its own (probe/main.cpp).
int main(int argc, char** argv)
{
    QtStartupPort port(argc, argv);
    return startup::runStartup(port);
}
