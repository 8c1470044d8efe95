// The start-up benchmark's program: the program a shop runs (the same start-up sequence over the
// same application library), with the start-up probe installed before the program starts. It
// reads the probe's variables (startup_probe.h); the program a shop runs reads none of them.
#include <QMainWindow>

#include "linux/qt_startup_port.h"
#include "probe/startup_probe_hooks.h"
#include "startup.h"

int main(int argc, char** argv)
{
    QtStartupPort port(argc, argv, [](QMainWindow& window) { installStartupProbe(window); });
    return startup::runStartup(port);
}
