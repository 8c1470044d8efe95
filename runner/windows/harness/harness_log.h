#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// The harness's record of what the runner did, one line per event, appended to the file named by
// FAKE_ENGINE_LOG and flushed at once so a crash or a kill keeps what was written.
inline void harnessLog(const std::string& line)
{
    const char* path = std::getenv("FAKE_ENGINE_LOG");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fputs(line.c_str(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}
