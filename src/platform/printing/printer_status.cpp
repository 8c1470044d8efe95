/*
 * Gives each printer status and print job result a short lower-case name for log lines.
 */
#include "platform/printing/printer_status.h"

QString toString(PrinterStatus status)
{
    switch (status) {
    case PrinterStatus::none:
        return QStringLiteral("none");
    case PrinterStatus::connecting:
        return QStringLiteral("connecting");
    case PrinterStatus::connected:
        return QStringLiteral("connected");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it
    // yields an empty string.
    return {};
}

QString toString(PrintJobResult result)
{
    switch (result) {
    case PrintJobResult::sent:
        return QStringLiteral("sent");
    case PrintJobResult::invalidTarget:
        return QStringLiteral("invalid target");
    case PrintJobResult::notConnected:
        return QStringLiteral("not connected");
    case PrintJobResult::connectFailed:
        return QStringLiteral("connect failed");
    case PrintJobResult::timedOut:
        return QStringLiteral("timed out");
    case PrintJobResult::writeFailed:
        return QStringLiteral("write failed");
    }
    // As above: an unlisted value yields an empty string.
    return {};
}
