#include "testing/client_host/control_pane_double.h"

#include <cstring>

namespace hosted_doubles {

CControlPaneDouble& ControlPane() {
    static CControlPaneDouble pane;
    return pane;
}

std::vector<PaneRecord> CControlPaneDouble::Of(win::UINT msg) const {
    std::vector<PaneRecord> out;
    for (const PaneRecord& r : m_messages)
        if (r.msg == msg) out.push_back(r);
    return out;
}

void CControlPaneDouble::Reset() {
    Delete();
    *this = CControlPaneDouble{};
}

int CControlPaneDouble::Create(const tagPaneCreateInfo& info) {
    ++creates;
    Delete();
    if (failCreate) return 0;
    ui::CWnd* host = ui::CWnd::FromHandle(info.parent);
    if (!host || !info.table) return 0;
    createInfo = info;
    m_window = std::make_unique<CLabelledWindow>("Playback pane");
    m_window->Create("", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{0, 0, info.rect.right, info.rect.bottom}, host, 300);
    m_target = std::make_unique<testutil::RecordingTarget>();
    CHANNEL_PLAY_TABLE* table = info.table;
    m_target->onMessage = [this, table](const testutil::RecordingTarget::Message& m) -> win::LRESULT {
        PaneRecord r{m.msg, m.wParam, m.lParam, {}, {}};
        if (m.msg == WM_PANE_CAMERA_INFO && m.wParam)
            std::memcpy(&r.camera, reinterpret_cast<const void*>(m.wParam), sizeof r.camera);
        // The month record lies right behind the table, in the host's block.
        if (m.msg == WM_PANE_MONTH_INFO)
            std::memcpy(&r.month, &reinterpret_cast<const CHANNEL_PLAY_BLOCK*>(table)->monthInfo, sizeof r.month);
        m_messages.push_back(r);
        return 0;
    };
    win::PostMessage(info.notify, WM_PANE_CREATED, 0, static_cast<win::LPARAM>(m_target->GetSafeHwnd()));
    return 1;
}

int CControlPaneDouble::Delete() {
    if (m_target || m_window) ++deletes;
    if (m_window) m_window->DestroyWindow();
    m_window.reset();
    m_target.reset();
    return 1;
}

}  // namespace hosted_doubles

extern "C" {

ZR_EXPORT int DLL_CreateControlPane(tagPaneCreateInfo info) { return hosted_doubles::ControlPane().Create(info); }

ZR_EXPORT int DLL_DeleteControlPane(void) { return hosted_doubles::ControlPane().Delete(); }

ZR_EXPORT int DLL_SetFrameTime(win::SYSTEMTIME time) {
    hosted_doubles::ControlPane().frameTimes.push_back(time);
    return 1;
}

ZR_EXPORT int DLL_SetPanelProperty(int mask, int* value) {
    if ((mask & PANE_PROPERTY_ENABLE) && value) hosted_doubles::ControlPane().panelProperties.push_back(*value);
    return 1;
}

ZR_EXPORT int DLL_GetPanelProperty(void) { return 1; }

}  // extern "C"
