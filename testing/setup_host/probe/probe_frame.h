#pragma once
// The probe's one window: the frame it announces to the host, with the
// preview area, a button for each library-to-host request, the text of the
// last verification reply, and the shared controls: the month calendar, a
// grid list with combo cells and strip-painted check boxes.
#include "common/setup_entry/device_info.h"
#include "common/controls/dvr_check_box.h"
#include "common/controls/grid_list.h"
#include "common/setup_pages/setup_calendar_wnd.h"
#include "common/setup_pages/setup_preview.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

#include <string>

namespace setup_probe {

using namespace win;  // the Win32 scalar types

enum : UINT {
    IDC_PROBE_TITLE = 2000,
    IDC_PROBE_PREVIEW = 2001,
    IDC_PROBE_VERIFY = 2002,
    IDC_PROBE_REBOOT = 2003,
    IDC_PROBE_REPLY = 2004,
    IDC_PROBE_GRID = 2005,
    IDC_PROBE_CHECK = 2010,  // to 2013
};
constexpr UINT_PTR kRedrawTimer = 1;

// The preview area: paints the shared picture.
class CProbePreview : public ui::CWnd {
public:
    setup_pages::CSetupPreview preview;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class CProbeFrame : public ui::CDialog {
public:
    CProbeFrame() = default;

    // The run's description; shown in the title line.
    DEVICE_INFO device{};
    int32_t firmware = 0;
    win::HWND notify = 0;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Asks the host for the preview of `camera`.
    void RequestCamera(int camera);
    void ShowPage(int page);
    int Camera() const { return m_camera; }
    const std::string& LastReply() const { return m_lastReply; }

private:
    void PostVerify();
    void OnVerifyReply(WPARAM block);
    void UpdateTitle();

    ui::CStatic m_title;
    CProbePreview m_preview;
    ui::CButton m_verify;
    ui::CButton m_reboot;
    ui::CStatic m_reply;
    setup_pages::CSetupCalendarWnd m_calendar;
    CExtGridList m_grid;
    CDvrCheckBox m_checks[4];
    int m_camera = 0;
    int m_page = 0;
    std::string m_lastReply;
    // Valid until the next request, as the host expects.
    IPCAM_VERIFY_REQUEST m_request{};
};

}  // namespace setup_probe
