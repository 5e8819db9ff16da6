#include "platform/win/demo_backup_layout.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace win {

namespace {

namespace fs = std::filesystem;

// Runs the program with one argument, its output dropped; its exit code,
// or -1 when it could not be started or did not end by itself.
int RunWithArgument(const std::string& program, const std::string& argument, std::string* why) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char> a0(program.begin(), program.end()), a1(argument.begin(), argument.end());
    a0.push_back('\0');
    a1.push_back('\0');
    char* argv[] = {a0.data(), a1.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        *why = "cannot start \"" + program + "\": " + std::strerror(started);
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            *why = std::string("lost \"") + program + "\": " + std::strerror(errno);
            return -1;
        }
    }
    if (!WIFEXITED(status)) {
        *why = "\"" + program + "\" ended by a signal";
        return -1;
    }
    if (WEXITSTATUS(status) != 0) *why = "\"" + program + "\" failed";
    return WEXITSTATUS(status);
}

}  // namespace

std::string DemoBackupProgram() {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "demo-backup";
    return (fs::path(std::string(exe, static_cast<size_t>(n))).parent_path() / "demo-backup").string();
}

bool LayOutDemoBackup(const std::string& workFolder, const std::string& program, std::string* problem) {
    const fs::path work(workFolder);
    const fs::path target = work / kDemoBackupFolder;
    std::error_code ec;
    if (fs::is_directory(target, ec)) return true;
    // Written beside its place and renamed into it: never seen half written.
    const fs::path part = work / (std::string(kDemoBackupFolder) + ".part");
    fs::remove_all(part, ec);
    std::string why;
    if (RunWithArgument(program, part.string(), &why) == 0) {
        fs::rename(part, target, ec);
        if (!ec) return true;
        why = "cannot rename \"" + part.string() + "\": " + ec.message();
    }
    fs::remove_all(part, ec);
    fs::remove(work / "backup.ini", ec);
    if (problem) *problem = why;
    return false;
}

}  // namespace win
