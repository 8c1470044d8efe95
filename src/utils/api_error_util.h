#pragma once

#include <exception>

#include <QString>

// Turns a failed call into the one short text the user sees, and tells connection failures
// (on which the repositories fall back to local data) from every other failure.
class ApiErrorUtil {
public:
    // Time-outs and connection failures give the translation keys "send_timeout",
    // "receive_timeout" and "connection_timeout"; the screen translates them.
    static QString handleError(std::exception_ptr error);
    static bool isConnectionError(std::exception_ptr error);
    // The request went out and its answer never came (a reset after sending, a receive
    // time-out): the back end may have applied it.
    static bool isOutcomeUnknown(std::exception_ptr error);
};
