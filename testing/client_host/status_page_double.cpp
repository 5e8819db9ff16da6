/*
 * Keeps one status page for the whole process and exposes it through three exported C functions
 * that forward to it. Create notes its arguments and shows the page in the parent window, giving
 * Show a callback that turns each message into a record. Reset deletes the page before it clears
 * those notes.
 */
#include "testing/client_host/status_page_double.h"

#include <cstring>

namespace hosted_doubles {

CStatusPageDouble& StatusPage() {
    static CStatusPageDouble page;
    return page;
}

void CStatusPageDouble::Reset() {
    Delete();
    *this = CStatusPageDouble{};
}

int CStatusPageDouble::Create(win::RECT page, win::HWND parentWnd, win::HWND notifyWnd, win::DWORD language) {
    if (!BeginCreate()) return 0;
    ui::CWnd* host = ui::CWnd::FromHandle(parentWnd);
    if (!host) return 0;
    createRect = page;
    parent = parentWnd;
    notify = notifyWnd;
    languageId = language;
    Show(*host, "Status page", page, 7000, [](const Message& m) {
        StatusPageRecord r{m.msg, m.wParam, m.lParam, {}, {}, {}};
        // The connect message brings its pointer in lParam, the two info messages in wParam; a
        // null pointer leaves the record's field empty or zeroed.
        if (m.msg == WM_STATUS_CONNECT && m.lParam) r.name = reinterpret_cast<const char*>(m.lParam);
        if (m.msg == WM_STATUS_STORAGE_INFO && m.wParam)
            std::memcpy(&r.storage, reinterpret_cast<const void*>(m.wParam), sizeof r.storage);
        if (m.msg == WM_STATUS_TIME_INFO && m.wParam)
            std::memcpy(&r.time, reinterpret_cast<const void*>(m.wParam), sizeof r.time);
        return r;
    });
    return 1;
}

}  // namespace hosted_doubles

extern "C" {

ZR_EXPORT int32_t DLL_CreateStatusPage(win::RECT page, win::HWND parent, win::HWND notify, win::DWORD languageId) {
    return hosted_doubles::StatusPage().Create(page, parent, notify, languageId);
}

ZR_EXPORT win::HWND DLL_GetStatusHwnd() { return hosted_doubles::StatusPage().Handle(); }

ZR_EXPORT int32_t DLL_DeleteStatusPage() { return hosted_doubles::StatusPage().Delete(); }

}  // extern "C"
