#pragma once

#include <functional>

#include <QString>

class QWidget;

// What the start-up probe (runner/startup_probe.h, the start-up benchmark's measure) asks of
// the program: none of it runs in a normal start.

// Returns once the records of the local database's large collections (products, customers,
// orders) are in memory: the start-up benchmark's measure of the program being ready to sell.
// Gives how long the database took to read its file and build those records, in milliseconds
// (0 without a database). Needs the object graph.
double waitForLocalDatabase();
// For the start-up benchmark: opens `route` above the current screen, as a tap would.
void openRoute(const QString& route);
// For the start-up benchmark: calls `usable` once, from the event loop, when the sale screen
// about to open in `window` can be used: its grid shows products and a scan finds them. Once
// rows show, it scans the code of the first product shown, as a keyboard-wedge scanner types it
// into whatever holds the focus; the screen can be used once that scan has put the product into
// the cart or asked which of its variants to add. It looks only when a grid or a dialog is shown
// or a grid's rows change, so that the watching takes no processor from the screen it waits for.
void whenSaleScreenUsable(QWidget& window, std::function<void()> usable);
