/*
 * Shows a status text over a picture and holds the mouse while it is up. Create must come first,
 * since it makes the text item that Popup fills; Popup and Dismiss then show and hide the same
 * window repeatedly. The text item borrows the dialog's picture bytes by pointer, and m_bCapture
 * tells the paint and activation handlers whether the mouse is to be taken back.
 */
#include "orvik/ui/splash_dlg.h"

#include "common/tile_draw/dib_file.h"
#include "imports/pelmet/dib_painter.h"
#include "platform/ui/dc.h"
#include "platform/win/clock.h"

namespace orvik {

using namespace ui;

namespace {
constexpr int kWidth = 360, kHeight = 72;
constexpr DWORD kBusyWaitMs = 100;
}  // namespace

LRESULT CSplashText::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == win::WM_PAINT) {
        CPaintDC dc(this);
        RECT rc;
        GetClientRect(&rc);
        // Without a picture, or when it cannot be painted, a dark fill takes its place so that the
        // light text stays readable.
        if (!m_pDib || m_pDib->empty() || !PaintDib(&dc, &rc, m_pDib->data(), static_cast<uint32_t>(m_pDib->size())))
            dc.FillSolidRect(rc, RGB(36, 42, 52));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(236, 240, 246));
        dc.DrawText(GetWindowText(), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return 0;
    }
    // Painting covers the whole item, so erasing first would only cause flicker.
    if (msg == win::WM_ERASEBKGND) return 1;
    return CWnd::WindowProc(msg, wParam, lParam);
}

CSplashDlg::CSplashDlg() : CDialog(IDD, nullptr) {
    SetInitialSize(kWidth, kHeight);
    SetCaptionless(TRUE);
}

BOOL CSplashDlg::Create(CWnd* owner) {
    if (!CDialog::Create(IDD, owner)) return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dib = tile_draw::LoadDibFile("msgback.bmp");
    m_bCapture = false;
    m_text.SetPicture(&m_dib);
    m_text.Create(QString(), WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, this, IDC_TEXT);
    return TRUE;
}

void CSplashDlg::KeepCapture() {
    if (m_bCapture && !CWnd::GetCapture()) SetCapture();
}

LRESULT CSplashDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case win::WM_PAINT: {
        const LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
        KeepCapture();
        return r;
    }
    case win::WM_ACTIVATE: {
        const LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
        KeepCapture();
        return r;
    }
    case win::WM_CLOSE:
        // The text item points into m_dib, so the pointer is dropped before the bytes are freed.
        m_text.SetPicture(nullptr);
        m_dib.clear();
        m_dib.shrink_to_fit();
        break;
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

BOOL CSplashDlg::PreTranslateMessage(win::MSG* msg) {
    if (msg && msg->message == win::WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CSplashDlg::Popup(const QString& text) {
    BringWindowToTop();
    ShowWindow(SW_SHOW);
    SetDlgItemText(IDC_TEXT, text);
    m_text.Invalidate();
    m_bCapture = true;
    SetCapture();
    m_bShown = true;
}

// IsShown turns false before the wait, while the window is still visible. m_bCapture is cleared
// before the release; otherwise a later paint would capture the mouse again.
void CSplashDlg::Dismiss() {
    m_bShown = false;
    win::ClockSleep(kBusyWaitMs);
    m_bCapture = false;
    if (CWnd::GetCapture() == this) ReleaseCapture();
    ShowWindow(SW_HIDE);
}

}  // namespace orvik
