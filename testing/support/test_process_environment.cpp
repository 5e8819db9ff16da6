// Linked into every test program: before main() the program takes the
// environment its tests were declared with (kZrTestEnvironment, written by
// zr_tests: the same "NAME=VALUE;..." list the test command passes) and moves into the folder
// the program lies in, so that a test program run by hand behaves as under
// the test command, whatever the caller's folder and time zone. A display
// the caller chose (QT_QPA_PLATFORM=xcb under xvfb-run) is kept, and a
// screenshot folder given relative to the caller's folder stays that folder.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

extern const char kZrTestEnvironment[];

namespace {

void TakeDeclaredEnvironment(const std::string& list) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        const size_t eq = item.find('=');
        const std::string name = eq == std::string::npos ? std::string() : item.substr(0, eq);
        const bool callersChoice = name == "QT_QPA_PLATFORM" && std::getenv(name.c_str());
        if (!name.empty() && !callersChoice) setenv(name.c_str(), item.substr(eq + 1).c_str(), 1);
        start = end + 1;
    }
    tzset();
}

void AnchorScreenshotFolder() {
    const char* dir = std::getenv("ZR_SCREENSHOT_DIR");
    if (!dir || !*dir || *dir == '/') return;
    char here[4096];
    if (!getcwd(here, sizeof here)) return;
    setenv("ZR_SCREENSHOT_DIR", (std::string(here) + "/" + dir).c_str(), 1);
}

void MoveToProgramFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    std::string folder(path, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    folder.resize(slash);
    if (chdir(folder.c_str()) != 0) return;
}

const bool g_prepared = [] {
    TakeDeclaredEnvironment(kZrTestEnvironment);
    AnchorScreenshotFolder();
    MoveToProgramFolder();
    return true;
}();

}  // namespace
