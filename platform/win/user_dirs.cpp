#include "platform/win/user_dirs.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string HomeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string Ensure(const std::string& dir) { return CreateFolderWithParents(dir, 0700) ? dir : std::string(); }

}  // namespace

bool CreateFolderWithParents(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UserConfigDir() {
    if (const char* v = std::getenv("ZR_CONFIG_DIR"); v && *v) return Ensure(v);
    return Ensure(EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config") + "/zr-suite");
}

std::string UserWorkingFolder(const std::string& program) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base = (data && *data == '/') ? std::string(data) : HomeDir() + "/.local/share";
    return base + "/zr-suite/" + program;
}

std::string UserRuntimeDir() {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v) return Ensure(std::string(v) + "/zr-suite");
    return Ensure("/tmp/zr-suite-" + std::to_string(getuid()));
}

}  // namespace win
