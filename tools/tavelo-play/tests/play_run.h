#pragma once
// Runs the headless player (tests run in the build's bin folder, where the
// tool is) and keeps what it printed and its exit status.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tavelo_play_test {

struct PlayRun {
    int status = -1;
    std::string out;
};

// `args` as on a shell's command line (quote file names).
inline PlayRun Play(const std::string& args) {
    PlayRun run;
    std::FILE* p = popen(("./tavelo-play " + args + " 2>&1").c_str(), "r");
    if (!p) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) run.out += buf;
    const int st = pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return run;
}

}  // namespace tavelo_play_test
