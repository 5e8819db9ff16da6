// The exports of the idle-time library over the shared section and the idle
// watcher of this process.
#include "libs/rorarur/rorarur.h"

#include "libs/rorarur/idle_watcher.h"
#include "libs/rorarur/shared_section.h"

#include <unistd.h>

#include <memory>
#include <mutex>

namespace {

std::mutex g_lock;
rorarur::CSharedSection* g_section = nullptr;
std::unique_ptr<rorarur::CIdleWatcher> g_watcher;

// The section is made or opened when the library is loaded, as the data
// section of the library would be.
__attribute__((constructor)) void AttachSection() { g_section = new rorarur::CSharedSection; }

__attribute__((destructor)) void DetachSection() {
    std::lock_guard<std::mutex> g(g_lock);
    g_watcher.reset();
    delete g_section;
    g_section = nullptr;
}

}  // namespace

extern "C" {

int Initiate() {
    using rorarur::CSharedSection;
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_section) return 1;
    // A second call replaces the running watcher.
    g_watcher.reset();
    g_section->Store(CSharedSection::kKeyboardHook, 0);
    g_section->Store(CSharedSection::kMouseHook, 0);
    g_section->Store(CSharedSection::kModuleHandle, static_cast<int32_t>(::getpid()));
    if (auto source = rorarur::OpenDisplayIdleSource()) {
        g_watcher = std::make_unique<rorarur::CIdleWatcher>(*g_section, std::move(source));
        if (!g_watcher->Start()) g_watcher.reset();
    }
    g_section->Store(CSharedSection::kLastInputTime, static_cast<int32_t>(rorarur::SystemNowSeconds()));
    return 1;
}

int GetRorarurTime() {
    // Reads only, without the lock: the watcher's store is one aligned word.
    const int64_t last = g_section ? g_section->Load(rorarur::CSharedSection::kLastInputTime) : 0;
    return static_cast<int>(rorarur::SystemNowSeconds() - last);
}

int EndUp() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_watcher) return 0;
    g_watcher.reset();
    return 1;
}

}  // extern "C"
