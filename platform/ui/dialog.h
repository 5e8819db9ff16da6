#pragma once
// Dialogs: modal (DoModal returns IDOK, IDCANCEL or the end code) and
// modeless, top-level or as a child page (form views). The dialog's size is
// set in code and its controls are made in OnInitDialog. Resizable dialogs
// move their controls by anchors; no size grip is shown.
#include "platform/ui/wnd.h"

#include <vector>

class QMenuBar;

namespace ui {

class CMenu;

// Share of the size change a control edge follows, in percent.
struct ANCHOR {
    int cx;
    int cy;
};
constexpr ANCHOR TOP_LEFT{0, 0};
constexpr ANCHOR TOP_CENTER{50, 0};
constexpr ANCHOR TOP_RIGHT{100, 0};
constexpr ANCHOR MIDDLE_LEFT{0, 50};
constexpr ANCHOR MIDDLE_CENTER{50, 50};
constexpr ANCHOR MIDDLE_RIGHT{100, 50};
constexpr ANCHOR BOTTOM_LEFT{0, 100};
constexpr ANCHOR BOTTOM_CENTER{50, 100};
constexpr ANCHOR BOTTOM_RIGHT{100, 100};

// What WM_GETMINMAXINFO carries in lParam: the sizes a top-level dialog may
// take (window sizes here are client sizes). The dialog fills it with the
// limits in force; what the handler leaves is applied.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;  // maximized size
    POINT ptMaxPosition;
    POINT ptMinTrackSize;  // smallest size the frame can be dragged to
    POINT ptMaxTrackSize;  // largest size
};

class ZR_EXPORT CDialog : public CWnd {
public:
    explicit CDialog(UINT idTemplate = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // The client size the dialog opens at (before Create/DoModal).
    void SetInitialSize(int width, int height);
    // Resizable with the opening size as the minimum; fixed otherwise.
    void SetResizable(BOOL resizable);
    // Asks the dialog for its size limits (WM_GETMINMAXINFO) and applies
    // them; done once the dialog is initialised, and again whenever the
    // limits change.
    void RefreshTrackSize();
    // A top-level dialog without caption and frame (before Create/DoModal).
    void SetCaptionless(BOOL captionless) { m_bCaptionless = captionless != FALSE; }
    // A top-level dialog whose caption offers maximising (before Create/DoModal).
    void SetMaximizeBox(BOOL maximizeBox) { m_bMaximizeBox = maximizeBox != FALSE; }

    // A menu bar (not owned; it must outlive the dialog or be replaced
    // first) across the top of a top-level dialog, typically set first thing
    // in OnInitDialog. The window grows by the bar's height, which the
    // dialog keeps free of controls (GetMenuBarHeight is where they start).
    BOOL SetMenu(CMenu* menu);
    CMenu* GetMenu() const { return m_pMenu; }
    // Builds the bar again from the menu (after its texts or items changed).
    void DrawMenuBar();
    int GetMenuBarHeight() const;
    QMenuBar* GetMenuBarWidget() const { return m_pBar; }

    // Modeless, top-level, owned by `parent`.
    BOOL Create(UINT idTemplate, CWnd* parent = nullptr);
    // A child page inside `parent` (a form view, a tab page, a host static).
    BOOL CreateChild(CWnd* parent, const RECT& rect, UINT id);
    // Runs through the modal service (tests answer it); from a worker it runs
    // on the GUI thread while the worker waits.
    virtual int DoModal();
    // Modal: ends the loop with `result`. Modeless: hides the dialog.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Anchors of a child control (its current rectangle is the reference).
    BOOL AddAnchor(UINT id, ANCHOR topLeft, ANCHOR bottomRight);
    BOOL AddAnchor(UINT id, ANCHOR topLeft) { return AddAnchor(id, topLeft, topLeft); }
    void SetDefID(UINT id) { m_nDefID = id; }
    UINT GetDefID() const { return m_nDefID; }

    UINT GetTemplateId() const { return m_nIDTemplate; }
    bool IsModal() const { return m_bModal; }
    bool HasEnded() const { return m_bEnded; }
    int GetEndCode() const { return m_nResult; }

    // Used by modal services: make the window (WM_INITDIALOG sent), then run
    // the loop until EndDialog.
    BOOL CreateModalWindow();
    int RunModalLoop();

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    BOOL CreateTopLevel(bool modal);
    void ApplyAnchors(int width, int height);

    struct Anchor {
        UINT id;
        ANCHOR tl;
        ANCHOR br;
        RECT rect;
    };
    std::vector<Anchor> m_anchors;
    QSize m_anchorBase;
    int m_nWidth = 320;
    int m_nHeight = 200;
    bool m_bResizable = false;
    bool m_bCaptionless = false;
    bool m_bMaximizeBox = false;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
    UINT m_nDefID = IDOK;
    class QEventLoop* m_pLoop = nullptr;
    CMenu* m_pMenu = nullptr;
    QMenuBar* m_pBar = nullptr;
};

// A dialog page that fills a frame's client area (CFrameWnd::SetActiveView
// places it). Escape and Return do not end it: the page stays while the
// frame lives.
class ZR_EXPORT CFormView : public CDialog {
public:
    explicit CFormView(UINT idTemplate) : CDialog(idTemplate) {}
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
};

}  // namespace ui
