/*
 * Funnels text lines from several threads into one output callback, and turns posted window
 * messages into such lines, with a name in place of the number where the switch knows it.
 */
#include "tools/orvik-probe/probe_printer.h"

#include <cstdio>

#include "orvik/core/view_messages.h"

namespace probe {

void CProbePrinter::Line(const std::string& text) {
    // The lock stays held while the callback runs, so lines do not interleave; a callback that
    // called Line again would deadlock.
    std::lock_guard<std::mutex> g(m_lock);
    m_out(text);
}

std::string CProbePrinter::MessageName(win::UINT message) {
    using namespace orvik;
    switch (message) {
    case WM_SERVER_EVENT: return "WM_SERVER_EVENT";
    case WM_DISCONNECT_SITE: return "WM_DISCONNECT_SITE";
    case WM_SHOW_RESULT: return "WM_SHOW_RESULT";
    case WM_PTZ_NOTICE: return "WM_PTZ_NOTICE";
    case WM_SITE_DISCONNECTED: return "WM_SITE_DISCONNECTED";
    case WM_LOGIN_FAILED: return "WM_LOGIN_FAILED";
    case WM_HDD_CONFIG_CHANGED: return "WM_HDD_CONFIG_CHANGED";
    case WM_FAVORITE_CALLUP: return "WM_FAVORITE_CALLUP";
    case WM_HDD_DAMAGED: return "WM_HDD_DAMAGED";
    case WM_SW_UPDATE_FAILED: return "WM_SW_UPDATE_FAILED";
    case WM_PLAYBACK_TIME: return "WM_PLAYBACK_TIME";
    case WM_TIME_SEARCH_REPLY: return "WM_TIME_SEARCH_REPLY";
    case WM_AUTO_CONNECT_DONE: return "WM_AUTO_CONNECT_DONE";
    default: return "message " + std::to_string(message);
    }
}

void CProbePrinter::Posted(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    char text[160];
    // The casts match %llx and %lld whatever width the parameter types have.
    std::snprintf(text, sizeof text, "posted %s 0x%llx %lld", MessageName(message).c_str(),
                  static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
    Line(text);
}

}  // namespace probe
