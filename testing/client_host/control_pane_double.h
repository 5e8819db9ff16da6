#pragma once
// The recording double of the playback pane library: the exports of
// libs/playback. The pane shows a labelled child window in the host's
// static; its window handle is a recording message target, which keeps every
// message with a copy of the record it points at (taken while it is
// handled). Creating it posts WM_PANE_CREATED to the notify window.
#include <vector>

#include "libs/playback/playback.h"
#include "testing/client_host/recorded_page_double.h"

namespace hosted_doubles {

struct PaneRecord {
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
    tagPaneCameraInfo camera{};  // WM_PANE_CAMERA_INFO
    tagMonthInfo month{};        // WM_PANE_MONTH_INFO: the record behind the table then
};

class CControlPaneDouble : public CRecordedPageDouble<PaneRecord> {
public:
    tagPaneCreateInfo createInfo{};
    std::vector<win::SYSTEMTIME> frameTimes;
    std::vector<int> panelProperties;

    void Reset();

    int Create(const tagPaneCreateInfo& info);
};

CControlPaneDouble& ControlPane();

}  // namespace hosted_doubles
