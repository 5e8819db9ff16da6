#pragma once
// Frame windows: a top-level window with a menu bar built from a CMenu, tool
// bars stacked under it and one view (a form view, usually) filling the rest.
// Menu commands arrive as WM_COMMAND at the frame; what the frame's handler
// does not take goes on to the view. Before a drop-down shows, its items are
// updated through WM_INITMENUPOPUP and OnUpdateCmdUI (the frame's, which asks
// the view by default).
#include "platform/ui/wnd.h"

class QMenuBar;

namespace ui {

class CMenu;

// The control id of the frame's main view.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class ZR_EXPORT CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // A top-level window; `menu` (not owned, may be null) becomes the menu bar.
    BOOL Create(const QString& title, DWORD style, const RECT& rect, CWnd* parent = nullptr, CMenu* menu = nullptr);
    // The menu (not owned; it must outlive the frame or be replaced first).
    BOOL SetMenu(CMenu* menu);
    CMenu* GetMenu() const { return m_pMenu; }
    // Builds the bar again from the menu (after its texts or items changed).
    void DrawMenuBar();
    QMenuBar* GetMenuBarWidget() const { return m_pBar; }

    // The view (a child of this frame) that fills the client area.
    void SetActiveView(CWnd* view);
    CWnd* GetActiveView() const;
    // Places the bars and the view; after WM_SIZE and on demand.
    void RecalcLayout();
    // What is left for the view under the menu bar and the tool bars.
    void GetViewRect(RECT* rect) const;

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnUpdateCmdUI(CCmdUI* cmdUI) override;

private:
    CMenu* m_pMenu = nullptr;
    QMenuBar* m_pBar = nullptr;
    HWND m_hView = 0;
};

}  // namespace ui
