/*
 * Exported C functions drive one process-wide pane object that records what it is given. Create
 * checks its input, shows the window with a callback that turns each message into a PaneRecord,
 * and then notifies the host. The frame time and property calls append to lists that stay until
 * Reset.
 */
#include "testing/client_host/control_pane_double.h"

#include <cstring>

namespace hosted_doubles {

CControlPaneDouble& ControlPane() {
    static CControlPaneDouble pane;
    return pane;
}

// Delete comes first because the assignment then overwrites the object's whole state.
void CControlPaneDouble::Reset() {
    Delete();
    *this = CControlPaneDouble{};
}

int CControlPaneDouble::Create(const tagPaneCreateInfo& info) {
    if (!BeginCreate()) return 0;
    ui::CWnd* host = ui::CWnd::FromHandle(info.parent);
    if (!host || !info.table) return 0;
    createInfo = info;
    CHANNEL_PLAY_TABLE* table = info.table;
    // The table pointer is captured, not the table's contents, so the host's block must outlive
    // the pane's window.
    Show(*host, "Playback pane", info.rect, 300, [table](const Message& m) {
        PaneRecord r{m.msg, m.wParam, m.lParam, {}, {}};
        if (m.msg == WM_PANE_CAMERA_INFO && m.wParam)
            std::memcpy(&r.camera, reinterpret_cast<const void*>(m.wParam), sizeof r.camera);
        // The month record lies right behind the table, in the host's block.
        if (m.msg == WM_PANE_MONTH_INFO)
            std::memcpy(&r.month, &reinterpret_cast<const CHANNEL_PLAY_BLOCK*>(table)->monthInfo, sizeof r.month);
        return r;
    });
    // Posted rather than sent, so Create does not wait for the notify window's handler.
    win::PostMessage(info.notify, WM_PANE_CREATED, 0, static_cast<win::LPARAM>(Handle()));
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

// Returns 1 even when the mask lacks the enable bit or value is null; nothing is recorded then.
ZR_EXPORT int DLL_SetPanelProperty(int mask, int* value) {
    if ((mask & PANE_PROPERTY_ENABLE) && value) hosted_doubles::ControlPane().panelProperties.push_back(*value);
    return 1;
}

ZR_EXPORT int DLL_GetPanelProperty(void) { return 1; }

}  // extern "C"
