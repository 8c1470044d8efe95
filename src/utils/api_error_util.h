#pragma once

#include <exception>

#include <QString>

// Turns a failed call into the one short text the user sees, before translation. What kind of
// failure it is (a call that never reached the back end, one whose outcome is unknown) is
// Failure::kindOf's to say.
class ApiErrorUtil {
public:
    // Time-outs and connection failures give the translation keys "send_timeout",
    // "receive_timeout" and "connection_timeout"; the screen translates them.
    static QString handleError(std::exception_ptr error);
};
