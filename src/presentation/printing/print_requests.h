#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "presentation/printing/print_dispatcher.h"

struct Currency;
struct Order;
struct StoreModel;

// How the screens turn one action into print requests.

// The kitchen tickets of a saved order: its lines with a new quantity above 0, grouped by
// their kitchen printer's address (groups in the order of their first line, lines without an
// address in one group), one ticket per group at base size 24 to a network printer record
// made for it (the group's address, its first line's port or 9100, 80 mm paper). Each is named
// after the order's table (or title) and number, so a ticket that misses its printer is told.
std::vector<PrintRequest> orderTaskRequests(const Order& order, const QString& lang);

// The receipt as the cashier knows it, in the interface's language: "Receipt of order #000012"
// ("Receipt" before the order has a number).
QString receiptName(const Order& order);

// The printed receipt of an order at base size 24, to the automatic receipt printer, named with
// receiptName.
PrintRequest receiptRequest(
    const StoreModel* store, const Order& order, const Currency* currency, const QString& lang);

// The most label copies one press prints; a larger count prints this many.
inline constexpr int maxLabelCopies = 100;

// The copies a label-count field asks for: its text without surrounding blanks, read as a
// whole number; 1 when it is not one; 0 or less prints nothing.
int labelCopies(const QString& text);

// `copies` requests for one label, each to `printer` (none: the automatic receipt printer).
std::vector<PrintRequest> labelRequests(std::optional<QString> name, const QString& price,
    std::optional<QString> barcode, const QString& lang, int copies,
    const std::optional<PrinterModel>& printer);
