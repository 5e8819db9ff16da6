/*
 * Keeps one process-wide hook that can make file operations fail, and logs failed ones; the atomic
 * flag spares each write the lock while no hook is set.
 */
#include "libs/carvell/export_write_fault.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/win/log_category.h"

namespace carvell {

namespace {

std::mutex g_lock;
ExportWriteFault g_fault;
std::atomic<bool> g_armed{false};

}  // namespace

void SetExportWriteFault(ExportWriteFault fault) {
    std::lock_guard<std::mutex> g(g_lock);
    g_fault = std::move(fault);
    g_armed.store(static_cast<bool>(g_fault));
}

int InjectedWriteFault(const std::string& path) {
    if (!g_armed.load(std::memory_order_relaxed)) return 0;
    ExportWriteFault fault;
    {
        std::lock_guard<std::mutex> g(g_lock);
        // Copied so that the hook runs without the lock; a hook that calls SetExportWriteFault
        // would otherwise deadlock.
        fault = g_fault;
    }
    const int error = fault ? fault(path) : 0;
    if (error) errno = error;
    return error;
}

void LogFailedWrite(const char* what, const std::string& path, int error) {
    ZR_LOG(win::kLogExport, "could not %s %s: %s", what, path.c_str(), std::strerror(error));
}

}  // namespace carvell
