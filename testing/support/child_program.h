#pragma once
// A program of the build started from a test as a user starts it: its
// standard output and error go to files the test reads (one file for both
// unless an error file is named), SIGTERM ends it (as the
// programs' own stop signal), and the destructor never leaves it running.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testutil {

class CChildProgram {
public:
    // args[0] is the program's path ("./pexton" beside the test program).
    CChildProgram(std::vector<std::string> args, std::string outputFile, std::string errorFile = {})
        : m_output(std::move(outputFile)), m_error(std::move(errorFile)) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (m_error.empty()) posix_spawn_file_actions_adddup2(&files, 1, 2);
        else posix_spawn_file_actions_addopen(&files, 2, m_error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~CChildProgram() {
        if (m_pid > 0) Stop();
    }
    CChildProgram(const CChildProgram&) = delete;
    CChildProgram& operator=(const CChildProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    // SIGTERM, then its exit status (-1 when it did not exit by itself).
    int Stop() {
        if (m_pid <= 0) return -1;
        kill(m_pid, SIGTERM);
        int status = -1;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // SIGKILL, as a crash or `kill -9` ends it, and waits for its end.
    void Kill() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    std::string Output() const { return Read(m_output); }
    // What it wrote on its standard error, when that has a file of its own.
    std::string ErrorOutput() const { return m_error.empty() ? std::string() : Read(m_error); }
    // Polls the output every 20 ms until `done` holds for it, at most
    // `tries` times; whether it did.
    bool WaitForOutput(const std::function<bool(const std::string&)>& done, int tries = 1500) const {
        for (int i = 0; i < tries; ++i) {
            if (done(Output())) return true;
            usleep(20000);
        }
        return done(Output());
    }

private:
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    pid_t m_pid = -1;
    std::string m_output;
    std::string m_error;
};

}  // namespace testutil
