#pragma once

// Runs a program as a child process and reports what it cost: wall time and CPU time (user and
// system), as the kernel accounts them for that child alone. The machine is shared, so CPU time
// is the steadier figure; wall time is reported beside it. Peak memory is reported by the child
// itself (peakRssMb): the kernel's figure for a child also counts the parent's memory at the
// moment it was started.

#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct ChildCost {
    int exitCode = -1;
    double wallMs = 0;
    double cpuMs = 0;
};

// This process's peak resident memory so far (VmHWM).
inline double peakRssMb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atof(line + 6);
    }
    std::fclose(status);
    return kb / 1024.0;
}

inline qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// `environment` entries replace or add to this process's environment.
inline ChildCost runChild(const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        merged[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : merged)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = arguments;
    std::vector<char*> argv;
    for (std::string& argument : argText)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    ChildCost cost;
    const qint64 start = monotonicNs();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return cost;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return cost;
    cost.wallMs = double(monotonicNs() - start) / 1e6;
    cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    cost.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return cost;
}

// The CPU time of this process so far, every thread together (user and system).
inline double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The machine's load over the last minute, as uptime shows it: the setting a figure was taken in.
inline double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// How many processors this process may run on (its affinity, as `taskset` sets it): the other
// half of a figure's setting, as the children started from here inherit it.
inline int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Runs a child that writes `count` figures, separated by blanks, to the file `report`; answers
// them, or nothing when the child failed or wrote another number of figures.
inline std::optional<std::vector<double>> childFigures(
    const std::vector<std::string>& arguments, const std::string& report, size_t count)
{
    std::remove(report.c_str());
    const ChildCost cost = runChild(arguments, {});
    std::ifstream in(report);
    std::vector<double> figures;
    for (double figure = 0; in >> figure;)
        figures.push_back(figure);
    if (cost.exitCode != 0 || figures.size() != count)
        return std::nullopt;
    return figures;
}

} // namespace bench
