#include "testing/lib_standins/status_page_standin.h"

#include <cstring>

namespace lib_standins {

CStatusPageStandIn& StatusPage() {
    static CStatusPageStandIn page;
    return page;
}

std::vector<StatusPageRecord> CStatusPageStandIn::Of(win::UINT msg) const {
    std::vector<StatusPageRecord> out;
    for (const StatusPageRecord& r : m_messages)
        if (r.msg == msg) out.push_back(r);
    return out;
}

void CStatusPageStandIn::Reset() {
    Delete();
    *this = CStatusPageStandIn{};
}

int CStatusPageStandIn::Create(win::RECT page, win::HWND parentWnd, win::HWND notifyWnd, win::DWORD language) {
    ++creates;
    Delete();
    if (failCreate) return 0;
    ui::CWnd* host = ui::CWnd::FromHandle(parentWnd);
    if (!host) return 0;
    createRect = page;
    parent = parentWnd;
    notify = notifyWnd;
    languageId = language;
    m_window = std::make_unique<CStandInWindow>("Status page");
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

int CStatusPageStandIn::Delete() {
    if (m_target || m_window) ++deletes;
    if (m_window) m_window->DestroyWindow();
    m_window.reset();
    m_target.reset();
    return 1;
}

}  // namespace lib_standins

extern "C" {

ZR_EXPORT int32_t DLL_CreateStatusPage(win::RECT page, win::HWND parent, win::HWND notify, win::DWORD languageId) {
    return lib_standins::StatusPage().Create(page, parent, notify, languageId);
}

ZR_EXPORT win::HWND DLL_GetStatusHwnd() { return lib_standins::StatusPage().Handle(); }

ZR_EXPORT int32_t DLL_DeleteStatusPage() { return lib_standins::StatusPage().Delete(); }

}  // extern "C"
