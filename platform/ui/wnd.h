#pragma once
// The window base: every window is a message target with a 32-bit handle and
// one handler, WindowProc(msg, wParam, lParam), which gets WM_CREATE,
// WM_SIZE, WM_PAINT, WM_TIMER, WM_CLOSE, WM_DESTROY, mouse, key and focus
// messages with Win32 parameter packing. Widgets live on the GUI thread only.
#include "platform/ui/ui_defs.h"
#include "platform/win/message_target.h"
#include "platform/win/zr_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

namespace ui {

class CMenu;
class CScrollBar;
struct CCmdUI;
struct SCROLLINFO;

// What WM_CREATE carries in lParam.
struct CREATESTRUCT {
    class CWnd* pParent;
    RECT rect;
    DWORD style;
    UINT id;
};

class ZR_EXPORT CWnd : public win::IMessageHandler {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A window painted by its own WM_PAINT: a child of `parent` (WS_CHILD) or
    // a top-level window. `rect` is in the parent's client coordinates.
    BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Sends WM_DESTROY (this window first, then its children), then removes
    // the window. Safe to call twice.
    BOOL DestroyWindow();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // What happens to a message the handler does not take.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Keys reach the window's chain (innermost first) before the focused
    // control; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Update of menu items and tool bar buttons before they are shown.
    virtual void OnUpdateCmdUI(CCmdUI* cmdUI);
    // After the window is gone (for objects that delete themselves).
    virtual void PostNcDestroy() {}
    // A notification this control sends, offered to the control itself
    // before its parent sees it (reflection). TRUE takes it: the parent is
    // not told and *result is the answer.
    virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The window object of a handle (GUI thread), null for any other handle.
    static CWnd* FromHandle(HWND hwnd);
    QWidget* GetWidget() const { return m_widget.data(); }
    CWnd* GetParent() const { return m_pParent; }
    CWnd* GetTopLevelParent();
    const std::vector<CWnd*>& GetChildren() const { return m_children; }

    // Children by control id; null (and the helpers 0) for an unknown id.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
    void SetDlgCtrlID(int id) { m_nID = static_cast<UINT>(id); }
    BOOL SetDlgItemText(int id, const QString& text);
    int GetDlgItemText(int id, QString& text) const;
    QString GetDlgItemText(int id) const;
    // Decimal value of a child's text; *translated FALSE (and 0) when it is none.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    BOOL SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    BOOL CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks `check` and clears the other radio buttons first..last.
    BOOL CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;

    virtual void SetWindowText(const QString& text);
    virtual QString GetWindowText() const;
    int GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

    BOOL EnableWindow(BOOL enable = TRUE);  // previous state: TRUE if it was disabled
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int cmd);  // TRUE if it was visible
    BOOL IsWindowVisible() const;
    BOOL IsWindow() const { return m_hWnd != 0 && m_widget; }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    void GetClientRect(RECT* rect) const;
    // In screen coordinates.
    void GetWindowRect(RECT* rect) const;
    void ScreenToClient(POINT* pt) const;
    void ClientToScreen(POINT* pt) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(RECT* rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    DWORD GetStyle() const { return m_dwStyle; }
    void ModifyStyle(DWORD remove, DWORD add);

    // The window's own vertical bar (style WS_VSCROLL), bar SB_VERT of
    // scroll_bar.h; without one they do nothing and give FALSE, 0 or null.
    // The user's actions arrive as WM_VSCROLL with lParam 0.
    BOOL SetScrollInfo(int bar, const SCROLLINFO& info, BOOL redraw = TRUE);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    CScrollBar* GetWindowScrollBar(int bar) const;

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    // Paints now what is invalid.
    void UpdateWindow();
    void SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static BOOL ReleaseCapture();
    static CWnd* GetCapture();
    void SetToolTip(const QString& text);
    void SetFont(const QFont& font);
    void BringWindowToTop();

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, win::TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // A WM_COMMAND / WM_NOTIFY from this control to its parent.
    LRESULT NotifyParentCommand(WORD code);
    LRESULT NotifyParent(NMHDR& header);
    LRESULT NotifyParent(UINT code);

    // The painter of the WM_PAINT now running (CPaintDC takes it).
    QPainter* CurrentPainter() const { return m_pPainter; }

    HWND m_hWnd = 0;

protected:
    // Makes the window on `widget` (taken over; deleted with the window).
    BOOL CreateOn(QWidget* widget, const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Widget event hooks for windows that are not stock controls.
    friend class WndWidget;
    friend class WndEvents;
    bool HandleWidgetEvent(QEvent* event);
    void PaintFromWidget(QWidget* widget);
    // Stock-control widgets: their events pass OnWidgetEvent first (mouse
    // messages reach the handler by default; return true to swallow).
    void WatchWidgetEvents(QWidget* widget);
    virtual bool OnWidgetEvent(QWidget* widget, QEvent* event);
    // Changes made by code, not the user, send no notification.
    bool m_bSilent = false;
    struct Silence {
        CWnd* w;
        bool was;
        explicit Silence(CWnd* x) : w(x), was(x->m_bSilent) { w->m_bSilent = true; }
        ~Silence() { w->m_bSilent = was; }
    };
    // Keeps the widget alive (its deletion deferred) while a notification
    // sent from inside one of its own Qt handlers runs.
    struct InEvent {
        CWnd* w;
        explicit InEvent(CWnd* x) : w(x) { ++w->m_nEventDepth; }
        ~InEvent() { --w->m_nEventDepth; }
    };

    QPointer<QWidget> m_widget;
    CWnd* m_pParent = nullptr;
    std::vector<CWnd*> m_children;
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    QString m_strText;  // text of windows whose widget shows none
    int m_nEventDepth = 0;
    QPainter* m_pPainter = nullptr;
    QSize m_lastSize{-1, -1};

private:
    void Detach();
    void MakeWindowScrollBar();
    void PlaceWindowScrollBar();
    bool HasShownScrollBar() const;
    std::unique_ptr<CScrollBar> m_pVertBar;
};

// Rect helpers on RECT.
inline int RectWidth(const RECT& r) { return r.right - r.left; }
inline int RectHeight(const RECT& r) { return r.bottom - r.top; }
inline RECT MakeRect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

}  // namespace ui
