// Timing for the benchmarks that hold our work against the sqlite3 shell: wall and CPU time of each side,
// the best of the rounds and the median of the rounds' own ratios.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace kelvane::bench {

struct Cost {
    double wall = 0;
    double cpu = 0;
};

inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto secs = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// The work's wall time and the CPU time of this process (ours) or of its children (the shell).
inline Cost measure(const std::function<void()> &work, bool inChildren)
{
    const int who = inChildren ? RUSAGE_CHILDREN : RUSAGE_SELF;
    const double cpuBefore = cpuSeconds(who);
    const auto start = std::chrono::steady_clock::now();
    work();
    Cost cost;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu = cpuSeconds(who) - cpuBefore;
    return cost;
}

inline void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        std::cerr << "failed: " << command << '\n';
}

// What `command` writes on its standard output (empty when it cannot be started).
inline std::string commandOutput(const std::string &command)
{
    std::FILE *pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pipe)
        pclose(pipe);
    return output;
}

inline std::string quoted(const std::filesystem::path &path)
{
    std::string text = "'";
    text += path.string();
    text += '\'';
    return text;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One of our figures against its reference, over the rounds.
struct Comparison {
    Comparison(const char *what, const char *against) : what(what), against(against) {}

    const char *what;
    const char *against;
    Cost oursBest{1e30, 1e30}, referenceBest{1e30, 1e30};
    std::vector<double> roundRatios;

    void add(const Cost &ours, const Cost &reference)
    {
        oursBest = {std::min(oursBest.wall, ours.wall), std::min(oursBest.cpu, ours.cpu)};
        referenceBest = {std::min(referenceBest.wall, reference.wall), std::min(referenceBest.cpu, reference.cpu)};
        roundRatios.push_back(ours.wall / reference.wall);
    }

    void print() const
    {
        std::printf("%-24s wall %7.2f s  cpu %7.2f s | %-24s wall %7.2f s  cpu %7.2f s | ratio wall %.2f  cpu %.2f  "
                    "median of rounds %.2f\n",
                    what, oursBest.wall, oursBest.cpu, against, referenceBest.wall, referenceBest.cpu,
                    oursBest.wall / referenceBest.wall, oursBest.cpu / referenceBest.cpu, median(roundRatios));
    }
};

} // namespace kelvane::bench
