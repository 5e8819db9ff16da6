#include "testing/client_host/status_page_double.h"

#include <cstring>

namespace hosted_doubles {

CStatusPageDouble& StatusPage() {
    static CStatusPageDouble page;
    return page;
}

std::vector<StatusPageRecord> CStatusPageDouble::Of(win::UINT msg) const {
    std::vector<StatusPageRecord> out;
    for (const StatusPageRecord& r : m_messages)
        if (r.msg == msg) out.push_back(r);
    return out;
}

void CStatusPageDouble::Reset() {
    Delete();
    *this = CStatusPageDouble{};
}

int CStatusPageDouble::Create(win::RECT page, win::HWND parentWnd, win::HWND notifyWnd, win::DWORD language) {
    ++creates;
    Delete();
    if (failCreate) return 0;
    ui::CWnd* host = ui::CWnd::FromHandle(parentWnd);
    if (!host) return 0;
    createRect = page;
    parent = parentWnd;
    notify = notifyWnd;
    languageId = language;
    m_window = std::make_unique<CLabelledWindow>("Status page");
    m_window->Create("", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{0, 0, page.right, page.bottom}, host, 7000);
    m_target = std::make_unique<testutil::RecordingTarget>();
    m_target->onMessage = [this](const testutil::RecordingTarget::Message& m) -> win::LRESULT {
        StatusPageRecord r{m.msg, m.wParam, m.lParam, {}, {}, {}};
        if (m.msg == WM_STATUS_CONNECT && m.lParam) r.name = reinterpret_cast<const char*>(m.lParam);
        if (m.msg == WM_STATUS_STORAGE_INFO && m.wParam)
            std::memcpy(&r.storage, reinterpret_cast<const void*>(m.wParam), sizeof r.storage);
        if (m.msg == WM_STATUS_TIME_INFO && m.wParam)
            std::memcpy(&r.time, reinterpret_cast<const void*>(m.wParam), sizeof r.time);
        m_messages.push_back(r);
        return 0;
    };
    return 1;
}

int CStatusPageDouble::Delete() {
    if (m_target || m_window) ++deletes;
    if (m_window) m_window->DestroyWindow();
    m_window.reset();
    m_target.reset();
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
