#pragma once

class QMainWindow;

// What the start-up probe (startup_probe.h, the start-up benchmark's measure) asks of the
// program. Built only into the start-up benchmark's program (probe/main.cpp), never into the
// program a shop runs.

// Installs the start-up probe over `window` when its variables ask for it: after the first
// paint it waits for the local database's records, or opens the route it is given and waits
// until the sale screen can be used.
void installStartupProbe(QMainWindow& window);
