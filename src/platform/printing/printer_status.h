#pragma once

#include <QString>

// What a printer connection last reported. Only `connected` lets a Bluetooth job through.
enum class PrinterStatus { none, connecting, connected };

// How one print job ended. Printing reports nothing to the cashier; the result is logged.
enum class PrintJobResult {
    sent,
    invalidTarget, // no address, port 0, or a device name that is not a printer
    notConnected, // Bluetooth job while the link is not up: dropped
    connectFailed,
    timedOut,
    writeFailed,
};

QString toString(PrinterStatus status);
QString toString(PrintJobResult result);
