/*
 * Reads the time since the last input from the X server's screen saver extension. The opener
 * returns null when there is no usable display; otherwise the returned object owns the connection
 * and one info buffer, refilled by each query, and releases both.
 */
#include "libs/rorarur/idle_source.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

namespace rorarur {

namespace {

// One connection, used only by the watcher thread once handed over.
class CXIdleSource final : public IIdleSource {
public:
    CXIdleSource(Display* display, XScreenSaverInfo* info) : m_display(display), m_info(info) {}
    ~CXIdleSource() override {
        XFree(m_info);
        XCloseDisplay(m_display);
    }

    bool IdleMilliseconds(uint64_t* idleMs) override {
        if (!XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), m_info)) return false;
        *idleMs = m_info->idle;
        return true;
    }

    // The + 1 keeps the tag non-zero even for descriptor 0, since zero means no watcher.
    uint32_t ConnectionTag() const override { return static_cast<uint32_t>(ConnectionNumber(m_display)) + 1; }

private:
    Display* m_display;
    XScreenSaverInfo* m_info;
};

}  // namespace

std::unique_ptr<IIdleSource> OpenDisplayIdleSource() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    Display* display = XOpenDisplay(name);
    if (!display) return nullptr;
    int eventBase = 0, errorBase = 0;
    XScreenSaverInfo* info = nullptr;
    // The buffer is allocated only after the extension is found, so on either failure just the
    // connection needs closing.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) || !(info = XScreenSaverAllocInfo())) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<CXIdleSource>(display, info);
}

}  // namespace rorarur
