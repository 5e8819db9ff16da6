/*
 * Builds the controls of one dialog, posts its requests to the host window and handles the host's
 * answers in WindowProc. The requested camera links the two directions: RequestCamera stores it,
 * and a ready message for another camera is ignored. A timer repaints the preview as well,
 * independently of those messages. The public device, firmware and notify fields should be set
 * before the window is created, because the first title is built during initialisation.
 */
#include "testing/setup_host/probe/probe_frame.h"

#include "common/setup_pages/ipcam_verify.h"
#include "platform/ui/dc.h"

namespace setup_probe {

namespace {
// 352 x 288 pixels, ending at y = 328, which leaves 16 pixels above the buttons.
constexpr win::RECT kPreviewRect{16, 40, 16 + 352, 40 + 288};
}

LRESULT CProbePreview::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == win::WM_PAINT) {
        ui::CPaintDC dc(this);
        RECT rc;
        GetClientRect(&rc);
        // Black goes down first, so whatever Draw leaves unpainted shows black.
        dc.FillSolidRect(rc, RGB(0, 0, 0));
        preview.Draw(dc, rc);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CProbeFrame::OnInitDialog() {
    CDialog::OnInitDialog();
    m_title.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_LEFT, RECT{16, 12, 700, 32}, this, IDC_PROBE_TITLE);
    m_preview.Create("", ui::WS_CHILD | ui::WS_VISIBLE, kPreviewRect, this, IDC_PROBE_PREVIEW);
    m_preview.preview.Open();
    m_verify.Create("Verify IP camera", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_PUSHBUTTON, RECT{16, 344, 176, 372},
                    this, IDC_PROBE_VERIFY);
    m_reboot.Create("Reboot recorder", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_PUSHBUTTON, RECT{192, 344, 352, 372},
                    this, IDC_PROBE_REBOOT);
    m_reply.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_LEFT, RECT{16, 384, 700, 460}, this, IDC_PROBE_REPLY);
    m_calendar.Create(this, 392, 40, 392 + 185, 40 + 180, {"S", "M", "T", "W", "T", "F", "S"});
    m_grid.Create(ui::WS_VISIBLE, RECT{392, 236, 392 + 300, 236 + 110}, this, IDC_PROBE_GRID);
    m_grid.InitListStyle(20, 13, FALSE, 18);
    static const tagGridColumn kColumns[] = {{u"Camera", 80, 1}, {u"Frame rate", 110, 1}, {u"Quality", 100, 1}};
    m_grid.AddColumn(kColumns, 3);
    m_grid.SetRowCount(4);
    static const QString kRates[] = {"30", "15", "7.5", "1"};
    // The codes are whole numbers, so the 7.5 entry carries 8.
    static const uint32_t kRateCodes[] = {30, 15, 8, 1};
    static const QString kQualities[] = {"Highest", "High", "Normal", "Low"};
    for (int r = 0; r < 4; ++r) {
        m_grid.SetCellTextEx(QString("CH%1").arg(r + 1), 0, r, TRUE, FALSE);
        m_grid.SetComboCellWithData(kRates, kRateCodes, 1, r, 4, r);
        m_grid.SetComboCell(kQualities, 2, r, 4, 1, r == 3);  // the last row greyed
    }
    static const char* kChecks[] = {"Record", "Motion", "Sensor (disabled)", "Plain box"};
    for (int i = 0; i < 4; ++i) {
        // Boxes are 24 pixels apart with consecutive ids: box 3 spans y = 432 to 452 and has id
        // 2013.
        m_checks[i].Create(kChecks[i], ui::WS_VISIBLE, RECT{392, 360 + 24 * i, 392 + 200, 380 + 24 * i}, this,
                           IDC_PROBE_CHECK + i);
        m_checks[i].SetCheck(i == 1 ? ui::BST_UNCHECKED : ui::BST_CHECKED);
    }
    m_checks[2].EnableWindow(FALSE);
    m_checks[3].box_bitmap_id = 0;
    UpdateTitle();
    // Every 100 ms, so the preview is repainted about ten times a second even when no ready
    // message arrives.
    SetTimer(kRedrawTimer, 100);
    return TRUE;
}

void CProbeFrame::UpdateTitle() {
    m_title.SetWindowText(QString("Probe: %1 channels, model %2, firmware %3, page %4, camera %5")
                              .arg(device.wChannelCount)
                              .arg(device.dwModelIndex)
                              .arg(firmware)
                              .arg(m_page)
                              .arg(m_camera));
}

void CProbeFrame::RequestCamera(int camera) {
    m_camera = camera;
    m_preview.preview.OnCameraRequested();
    // The host gets a bit mask, not an index: camera 5 is sent as 0x20. The index must therefore
    // be non-negative and smaller than the bit width of WPARAM; SwitchPage admits only 0 to 31.
    win::PostMessage(notify, WM_SETUP_PREVIEW_CHANNEL, win::WPARAM{1} << camera, 0);
    UpdateTitle();
}

void CProbeFrame::ShowPage(int page) {
    m_page = page;
    UpdateTitle();
}

void CProbeFrame::PostVerify() {
    // The message is posted, so this method returns before the host reads the block. That is why
    // the request lives in a member and not on the stack. Nothing is posted when the request
    // cannot be built.
    if (setup_pages::BuildIpCamVerifyRequest({1, "192.168.0.64", "80", "admin", "probe"}, &m_request))
        win::PostMessage(notify, WM_SETUP_IPCAM_VERIFY, reinterpret_cast<WPARAM>(&m_request), sizeof m_request);
}

void CProbeFrame::OnVerifyReply(WPARAM block) {
    std::string text;
    // A reply that cannot be read leaves the previous text in place, both on screen and in
    // m_lastReply.
    if (!setup_pages::ReadIpCamVerifyReply(reinterpret_cast<const void*>(block), &text)) return;
    m_lastReply = text;
    // Only the displayed text is trimmed; LastReply returns it as it was read.
    m_reply.SetWindowText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).trimmed());
}

LRESULT CProbeFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETUP_PREVIEW_READY:
        // After a quick switch from camera 1 to camera 2, a late answer for camera 1 must not
        // change the state shown for camera 2. It is still consumed.
        if (static_cast<int>(wParam) == m_camera) {
            m_preview.preview.SetState(static_cast<int32_t>(lParam));
            m_preview.Invalidate(FALSE);
        }
        return 0;
    case WM_SETUP_IPCAM_VERIFY_REPLY: OnVerifyReply(wParam); return 0;
    case win::WM_TIMER:
        if (wParam == kRedrawTimer) {
            m_preview.Invalidate(FALSE);
            return 0;
        }
        // Other timers go on to the base class, as do commands from controls other than the two
        // buttons.
        break;
    case win::WM_COMMAND:
        if (LOWORD(wParam) == IDC_PROBE_VERIFY) {
            PostVerify();
            return 0;
        }
        if (LOWORD(wParam) == IDC_PROBE_REBOOT) {
            win::PostMessage(notify, WM_SETUP_REBOOT_RECORDER, 0, 0);
            return 0;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace setup_probe
