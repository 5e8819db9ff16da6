/*
 * Loads the web-browser library on first use and makes browsers through its one entry. The check
 * of the engine's start conditions comes first, so a process that fails it does not load the
 * library at all.
 */
#include "libs/ulmen/web_browser.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <unistd.h>

#include <string>

namespace ulmen {

namespace {

constexpr char kLibraryName[] = "libulmen_web.so";
constexpr char kEntryName[] = "ZR_MakeWebBrowser";

bool EngineMayStart() {
    if (::geteuid() != 0) return true;
    if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) return true;
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox"));
}

// The library beside the file that holds this code, loaded once and kept.
PFN_ZR_MakeWebBrowser Entry() {
    // The static runs this once per process. A failure is kept too: after a null, later calls do
    // not search again.
    static const PFN_ZR_MakeWebBrowser entry = []() -> PFN_ZR_MakeWebBrowser {
        Dl_info self{};
        // The address of a function in this module makes dladdr name the file the module was
        // loaded from.
        if (dladdr(reinterpret_cast<void*>(&EngineMayStart), &self) == 0) return nullptr;
        std::string path = self.dli_fname ? self.dli_fname : "";
        if (path.empty() || path[0] != '/') {  // the program itself, named as it was started
            char exe[4096] = {};
            // readlink adds no terminator, so the returned length sets the end of the path.
            const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
            if (n <= 0) return nullptr;
            path.assign(exe, static_cast<size_t>(n));
        }
        const size_t slash = path.rfind('/');
        // The slash is kept: "/opt/app/x.so" gives "/opt/app/" plus the library's name.
        path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kLibraryName;
        // RTLD_NOW makes an unresolved function fail here, where null can be returned, and not in
        // the middle of a later call.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) return nullptr;
        return reinterpret_cast<PFN_ZR_MakeWebBrowser>(dlsym(library, kEntryName));
    }();
    return entry;
}

}  // namespace

std::unique_ptr<IWebBrowser> MakeWebBrowser() {
    if (!EngineMayStart()) return nullptr;
    const PFN_ZR_MakeWebBrowser make = Entry();
    return make ? std::unique_ptr<IWebBrowser>(make()) : nullptr;
}

}  // namespace ulmen
