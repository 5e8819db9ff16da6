#pragma once
// GStreamer in the test programs: a scratch registry of its own, scanned in
// process (so that sanitizer builds load the plug-ins themselves), holding
// the project's plug-ins of the build tree and only the few system plug-ins
// a test names.
#include <gst/gst.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <unistd.h>

namespace gst_test {

// The build tree's plug-in folder, beside the test programs' bin folder.
inline std::filesystem::path ProjectPluginFolder() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::filesystem::path exe(std::string(self, n > 0 ? size_t(n) : 0));
    return exe.parent_path().parent_path() / "gst-plugins";
}

// Initialises GStreamer once per process. `systemPlugins`: file names in the
// system plug-in folder (libgstcoreelements.so, libgstapp.so, ...).
inline void InitGst(std::initializer_list<const char*> systemPlugins) {
    static bool done = false;
    if (done) return;
    done = true;
    static char pattern[] = "/tmp/zr-gst-XXXXXX";
    if (!mkdtemp(pattern)) return;
    const std::filesystem::path scratch = pattern;
    // The registry and the links go with the process.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    });
    const std::filesystem::path system = scratch / "system";
    std::error_code ec;
    std::filesystem::create_directories(system, ec);
    for (const char* name : systemPlugins)
        std::filesystem::create_symlink(std::filesystem::path(ZR_GST_SYSTEM_PLUGINS) / name, system / name, ec);
    setenv("GST_REGISTRY", (scratch / "registry.bin").c_str(), 1);
    setenv("GST_REGISTRY_FORK", "no", 1);
    setenv("GST_PLUGIN_SYSTEM_PATH_1_0", system.c_str(), 1);
    setenv("GST_PLUGIN_PATH_1_0", ProjectPluginFolder().c_str(), 1);
    unsetenv("GST_PLUGIN_PATH");
    gst_init(nullptr, nullptr);
}

}  // namespace gst_test
