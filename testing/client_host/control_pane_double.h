#pragma once
// The recording double of the playback pane library: the exports of
// libs/playback. The pane shows a labelled child window in the host's
// static; its window handle is a recording message target, which keeps every
// message with a copy of the record it points at (taken while it is
// handled). Creating it posts WM_PANE_CREATED to the notify window.
#include <memory>
#include <vector>

#include "libs/playback/playback.h"
#include "testing/client_host/labelled_window.h"
#include "testing/support/recording_target.h"

namespace hosted_doubles {

struct PaneRecord {
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
    tagPaneCameraInfo camera{};  // WM_PANE_CAMERA_INFO
    tagMonthInfo month{};        // WM_PANE_MONTH_INFO: the record behind the table then
};

class CControlPaneDouble {
public:
    bool failCreate = false;
    int creates = 0, deletes = 0;
    tagPaneCreateInfo createInfo{};
    std::vector<win::SYSTEMTIME> frameTimes;
    std::vector<int> panelProperties;

    bool Exists() const { return m_target != nullptr; }
    win::HWND Handle() const { return m_target ? m_target->GetSafeHwnd() : 0; }
    const std::vector<PaneRecord>& Messages() const { return m_messages; }
    std::vector<PaneRecord> Of(win::UINT msg) const;
    void ClearMessages() { m_messages.clear(); }
    void Reset();

    int Create(const tagPaneCreateInfo& info);
    int Delete();

private:
    std::unique_ptr<testutil::RecordingTarget> m_target;
    std::unique_ptr<CLabelledWindow> m_window;
    std::vector<PaneRecord> m_messages;
};

CControlPaneDouble& ControlPane();

}  // namespace hosted_doubles
