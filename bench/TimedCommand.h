// Runs a program as a seller or a script would and times what it prints: the first record on its standard
// output and the end, with a digest of each record's first field, so that two programs printing the same
// rows (our list against psql's) can be shown to agree.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern char **environ;

namespace kelvane::bench {

struct CommandTiming {
    int exitCode = -1;
    double firstRecord = 0; // seconds from the start to the end of the first record
    double whole = 0;       // seconds from the start to the program's end
    double cpu = 0;         // the program's own CPU seconds
    std::size_t records = 0;
    std::uint64_t digest = 1469598103934665603ULL; // FNV-1a of the first fields, each ended by a zero byte
};

// Runs `argv` (the program looked up on the PATH), its standard output read here, its standard error into
// `errorLog`. A record ends with `recordEnd`; its first field with a tab or the record's end.
inline CommandTiming timeCommand(const std::vector<std::string> &argv, char recordEnd, const std::string &errorLog)
{
    CommandTiming timing;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return timing;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return timing;
    }
    auto since = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    char buffer[1 << 16];
    bool inFirstField = true;
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == recordEnd) {
                if (timing.records++ == 0)
                    timing.firstRecord = since();
                if (inFirstField)
                    timing.digest = (timing.digest ^ 0u) * 1099511628211ULL;
                inFirstField = true;
            } else if (inFirstField) {
                if (c == '\t') {
                    timing.digest = (timing.digest ^ 0u) * 1099511628211ULL;
                    inFirstField = false;
                } else {
                    timing.digest = (timing.digest ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
                }
            }
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    timing.whole = since();
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    timing.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    timing.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return timing;
}

} // namespace kelvane::bench
