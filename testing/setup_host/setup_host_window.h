#pragma once
// The host's window for a setup run: a top-level window whose setup area (a
// child window) becomes the plug-in's parent, as the main program's view
// hands its setup area to the plug-ins.
#include "platform/ui/dialog.h"

namespace setup_host {

class CSetupHostWindow : public ui::CDialog {
public:
    CSetupHostWindow() = default;
    ~CSetupHostWindow() override;

    // Makes the window with a setup area of `areaWidth` x `areaHeight`.
    bool Build(int areaWidth = 760, int areaHeight = 700);
    ui::CWnd& Area() { return m_area; }
    win::HWND AreaHwnd() const { return m_area.GetSafeHwnd(); }
    // The area's client rectangle (left and top 0), as the host passes it.
    win::RECT AreaRect() const;

private:
    ui::CWnd m_area;
};

}  // namespace setup_host
