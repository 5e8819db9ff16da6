#pragma once
// Runs a command line through the shell, as a user types it, and keeps what
// it printed (standard output and error together) and its exit status.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testutil {

struct CommandRun {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string out;
};

inline CommandRun RunCommand(const std::string& commandLine) {
    CommandRun run;
    std::FILE* p = popen((commandLine + " 2>&1").c_str(), "r");
    if (!p) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testutil
