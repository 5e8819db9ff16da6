/*
 * Opens a host window with one static child inset by a fixed margin, and reports that child's
 * client rectangle as the setup area.
 */
#include "testing/setup_host/setup_host_window.h"

namespace setup_host {

namespace {
constexpr win::UINT IDC_SETUP_AREA = 1001;
constexpr int kMargin = 8;
}  // namespace

CSetupHostWindow::~CSetupHostWindow() { DestroyWindow(); }

bool CSetupHostWindow::Build(int areaWidth, int areaHeight) {
    // The margin counts on both sides: an area 640 wide asks for 656.
    SetInitialSize(areaWidth + 2 * kMargin, areaHeight + 2 * kMargin);
    if (!Create(0)) return false;
    SetWindowText("Setup host");
    const win::RECT rc{kMargin, kMargin, kMargin + areaWidth, kMargin + areaHeight};
    if (!m_area.Create("", ui::WS_CHILD | ui::WS_VISIBLE, rc, this, IDC_SETUP_AREA)) return false;
    ShowWindow(ui::SW_SHOW);
    return true;
}

win::RECT CSetupHostWindow::AreaRect() const {
    win::RECT rc{0, 0, 0, 0};
    m_area.GetClientRect(&rc);
    return rc;
}

}  // namespace setup_host
