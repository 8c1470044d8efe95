#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace bench {

// While it lives, the console trace goes nowhere: its formatting is counted, the terminal's
// drawing is not.
struct QuietConsole {
    int saved = dup(STDERR_FILENO);
    QuietConsole()
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietConsole()
    {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;
};

} // namespace bench
