#include "platform/win/dynamic_library.h"

#include "platform/win/last_error.h"
#include "platform/win/suite_folders.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace win {

namespace {

thread_local std::string t_errorText;

// Modules loaded here, with their load counts: FreeLibrary and GetProcAddress
// refuse anything else instead of handing it to the loader.
struct Modules {
    std::mutex mutex;
    std::unordered_map<void*, int> loaded;
};

Modules& AllModules() {
    static Modules* modules = new Modules;
    return *modules;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithDll(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".dll";
}

void Fail(DWORD code, std::string text) {
    SetLastError(code);
    t_errorText = std::move(text);
}

}  // namespace

std::string GetProgramFolder() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

HMODULE LoadLibrary(const char* name) {
    if (!name || !*name) {
        Fail(ERROR_INVALID_PARAMETER, "no library name given");
        return nullptr;
    }
    std::string path = name;
    if (path[0] != '/') {
        const std::string folder = SuiteLibraryFolder();
        std::string candidate = folder + "/" + path;
        if (!IsFile(candidate) && EndsWithDll(path) && path.find('/') == std::string::npos) {
            std::string stem = path.substr(0, path.size() - 4);
            std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
            const std::string so = folder + "/lib" + stem + ".so";
            if (IsFile(so)) candidate = so;
        }
        path = candidate;
    }
    if (!IsFile(path)) {
        Fail(ERROR_MOD_NOT_FOUND, "library not found: " + path);
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Fail(ERROR_MOD_NOT_FOUND, "cannot load library " + path + ": " + (why ? why : "unknown error"));
        return nullptr;
    }
    Modules& m = AllModules();
    std::lock_guard<std::mutex> lock(m.mutex);
    ++m.loaded[handle];
    t_errorText.clear();
    return handle;
}

FARPROC GetProcAddress(HMODULE module, const char* symbol) {
    {
        Modules& m = AllModules();
        std::lock_guard<std::mutex> lock(m.mutex);
        if (!module || !m.loaded.count(module)) {
            Fail(ERROR_INVALID_HANDLE, "not a loaded library");
            return nullptr;
        }
    }
    if (!symbol || !*symbol) {
        Fail(ERROR_PROC_NOT_FOUND, "no symbol name given");
        return nullptr;
    }
    dlerror();
    void* address = dlsym(module, symbol);
    if (!address) {
        Fail(ERROR_PROC_NOT_FOUND, std::string("symbol not found: ") + symbol);
        return nullptr;
    }
    t_errorText.clear();
    return address;
}

BOOL FreeLibrary(HMODULE module) {
    {
        Modules& m = AllModules();
        std::lock_guard<std::mutex> lock(m.mutex);
        auto it = module ? m.loaded.find(module) : m.loaded.end();
        if (it == m.loaded.end()) {
            Fail(ERROR_INVALID_HANDLE, "not a loaded library");
            return FALSE;
        }
        if (--it->second == 0) m.loaded.erase(it);
    }
    dlclose(module);
    return TRUE;
}

std::string GetLibraryErrorText() { return t_errorText; }

}  // namespace win
