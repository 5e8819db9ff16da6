#include "platform/ui/wnd.h"

#include "platform/ui/cmd_ui.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/wnd_widget.h"
#include "platform/win/last_error.h"
#include "platform/win/window_timer.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <unordered_map>

namespace ui {

namespace {

const char* const kHandleProperty = "zrHwnd";

std::unordered_map<HWND, CWnd*>& Windows() {
    static std::unordered_map<HWND, CWnd*> windows;
    return windows;
}

CWnd* g_capture = nullptr;

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM w = 0;
    if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
    if (buttons & Qt::RightButton) w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
    if (mods & Qt::ControlModifier) w |= MK_CONTROL;
    return w;
}

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
    const int column = button == Qt::LeftButton     ? 0
                       : button == Qt::RightButton  ? 1
                       : button == Qt::MiddleButton ? 2
                                                    : -1;
    if (column < 0) return 0;
    static const UINT table[3][3] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    const int row = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    return table[column][row];
}

// Keys go through the window chain's PreTranslateMessage before the control.
class KeyRouter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget || (QApplication::focusWidget() && widget != QApplication::focusWidget())) return false;
        if (!QApplication::focusWidget() && !widget->isWindow()) return false;
        CWnd* wnd = WindowOfWidget(widget);
        if (!wnd) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        MSG msg{};
        msg.hwnd = wnd->m_hWnd;
        msg.message =
            event->type() == QEvent::KeyPress ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        msg.wParam = VirtualKeyOf(*key);
        msg.lParam = 1 | (key->isAutoRepeat() ? (1 << 30) : 0);
        if (!msg.wParam) return false;
        // The chain may be destroyed by a handler: walk by handle.
        for (HWND h = wnd->m_hWnd; h;) {
            CWnd* w = CWnd::FromHandle(h);
            if (!w) return true;
            if (w->PreTranslateMessage(&msg)) return true;
            // A window of its own (dialog, popup) ends the chain: the keys
            // typed into it are not its owner's.
            if (w->GetWidget() && w->GetWidget()->isWindow()) break;
            h = w->GetParent() ? w->GetParent()->m_hWnd : 0;
        }
        return false;
    }
};

// Events of a stock-control widget go to its window first. The filter is a
// child of the widget it watches and holds the window's handle, so that an
// event costs one handle look-up (no property found by name).
class ControlEvents : public QObject {
public:
    ControlEvents(QWidget* widget, HWND window) : QObject(widget), m_widget(widget), m_window(window) {}
    // The widget's window from now on (the last to watch it).
    void WatchFor(HWND window) { m_window = window; }
    // The filter of a widget, null before it is watched.
    static ControlEvents* Of(const QWidget* widget) {
        for (QObject* child : widget->children())
            if (auto* filter = dynamic_cast<ControlEvents*>(child)) return filter;
        return nullptr;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_widget) return false;
        CWnd* wnd = CWnd::FromHandle(m_window);
        return wnd ? CallOnWidgetEvent(wnd, m_widget, event) : false;
    }
    static bool CallOnWidgetEvent(CWnd* wnd, QWidget* widget, QEvent* event);

private:
    QWidget* m_widget;
    HWND m_window;
};

void InstallKeyRouter() {
    static KeyRouter* router = nullptr;
    if (router || !qApp) return;
    router = new KeyRouter;
    router->setParent(qApp);
    qApp->installEventFilter(router);
}

}  // namespace

// ---- widget side -------------------------------------------------------

WndWidget::WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_owner(owner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

bool WndWidget::event(QEvent* e) {
    if (m_owner && e->type() != QEvent::Paint && m_owner->HandleWidgetEvent(e)) return true;
    return QWidget::event(e);
}

void WndWidget::paintEvent(QPaintEvent*) {
    if (m_owner) m_owner->PaintFromWidget(this);
}

UINT VirtualKeyOf(const QKeyEvent& e) {
    const int k = e.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<UINT>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<UINT>((e.modifiers() & Qt::KeypadModifier) ? VK_NUMPAD0 + (k - Qt::Key_0)
                                                                      : '0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<UINT>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

CWnd* WindowOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHandleProperty);
        if (v.isValid()) {
            if (CWnd* wnd = CWnd::FromHandle(v.toUInt())) return wnd;
        }
    }
    return nullptr;
}

// ---- window ------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd) DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    auto& map = Windows();
    auto it = map.find(hwnd);
    return it == map.end() ? nullptr : it->second;
}

BOOL CWnd::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (m_hWnd || !qApp) return FALSE;
    const bool child = (style & WS_CHILD) && parent && parent->GetWidget();
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Window;
    if (!child && (style & WS_POPUP) && !(style & WS_CAPTION)) flags |= Qt::FramelessWindowHint;
    auto* widget = new WndWidget(this, child ? parent->GetWidget() : nullptr, flags);
    if (!CreateOn(widget, text, style, rect, parent, id)) return FALSE;
    return TRUE;
}

BOOL CWnd::CreateOn(QWidget* widget, const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (m_hWnd || !widget) {
        delete widget;
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InstallKeyRouter();
    m_hWnd = win::RegisterMessageTarget(this);
    if (!m_hWnd) {
        delete widget;
        return FALSE;
    }
    Windows()[m_hWnd] = this;
    m_widget = widget;
    m_pParent = parent;
    if (parent) parent->m_children.push_back(this);
    m_nID = id;
    m_dwStyle = style;
    widget->setProperty(kHandleProperty, QVariant::fromValue<uint>(m_hWnd));
    if (!widget->parentWidget() && parent && parent->GetWidget() && widget->isWindow()) {
        // An owned top-level window stays with its owner.
        widget->setParent(parent->GetWidget()->window(), widget->windowFlags() | Qt::Window);
    }
    if (widget->isWindow())
        widget->setGeometry(rect.left, rect.top, std::max(0, RectWidth(rect)), std::max(0, RectHeight(rect)));
    else widget->setGeometry(rect.left, rect.top, std::max(0, RectWidth(rect)), std::max(0, RectHeight(rect)));
    widget->setEnabled(!(style & WS_DISABLED));
    SetWindowText(text);
    // Stock controls keep WS_VSCROLL for their lists (combo boxes); windows
    // of their own get the bar.
    if ((style & WS_VSCROLL) && dynamic_cast<WndWidget*>(widget)) MakeWindowScrollBar();

    CREATESTRUCT cs{parent, rect, style, id};
    const HWND self = m_hWnd;
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (FromHandle(self) == this) DestroyWindow();
        return FALSE;
    }
    if (FromHandle(self) != this) return FALSE;
    m_lastSize = widget->size();
    SendMessage(WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(widget->width()), static_cast<WORD>(widget->height())));
    if (style & WS_VISIBLE) widget->show();
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    const HWND self = m_hWnd;
    SendMessage(WM_DESTROY);
    if (FromHandle(self) != this) return TRUE;  // destroyed from its own handler
    std::vector<CWnd*> children = m_children;
    for (CWnd* c : children) {
        if (std::find(m_children.begin(), m_children.end(), c) != m_children.end()) c->DestroyWindow();
    }
    Detach();
    PostNcDestroy();
    return TRUE;
}

void CWnd::Detach() {
    if (g_capture == this) {
        if (m_widget) m_widget->releaseMouse();
        g_capture = nullptr;
    }
    Windows().erase(m_hWnd);
    win::UnregisterMessageTarget(m_hWnd);
    m_hWnd = 0;
    for (CWnd* c : m_children) c->m_pParent = nullptr;
    m_children.clear();
    if (m_pParent) std::erase(m_pParent->m_children, this);
    m_pParent = nullptr;
    if (QWidget* w = m_widget.data()) {
        m_widget = nullptr;
        if (auto* own = dynamic_cast<WndWidget*>(w)) own->Orphan();
        if (m_nEventDepth > 0) {
            // The widget is inside one of its own events: out of view now,
            // deleted once that event has returned.
            w->hide();
            w->deleteLater();
        } else {
            // Deleting takes it out of view without hiding it first, so none
            // of its controls lays itself out again on the way: at the end of
            // a process Qt's font state may already be gone.
            delete w;
        }
    }
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(msg, wParam, lParam); }

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            if (CWnd* top = GetTopLevelParent()) top->PostMessage(WM_CLOSE);
        }
        return 0;
    case WM_SYSCOMMAND:
        if (m_widget && m_widget->isWindow()) {
            if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
                if (m_dwStyle & WS_CAPTION) m_widget->showMaximized();
                else m_widget->showFullScreen();
            } else if ((wParam & 0xFFF0) == SC_RESTORE) {
                m_widget->showNormal();
            }
        }
        return 0;
    default: return 0;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::OnUpdateCmdUI(CCmdUI*) {}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return win::SendMessage(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return win::PostMessage(m_hWnd, msg, wParam, lParam); }

CWnd* CWnd::GetTopLevelParent() {
    CWnd* w = this;
    while (w->m_pParent && w->m_widget && !w->m_widget->isWindow()) w = w->m_pParent;
    return w;
}

bool CWnd::HandleWidgetEvent(QEvent* e) {
    const HWND self = m_hWnd;
    struct Depth {
        CWnd* w;
        explicit Depth(CWnd* x) : w(x) { ++w->m_nEventDepth; }
        ~Depth() { --w->m_nEventDepth; }
    };
    if (!self) return false;
    Depth depth(this);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        const UINT msg = MouseMessage(e->type(), m->button());
        if (!msg) return false;
        const QPoint p = m->position().toPoint();
        SendMessage(msg, MouseKeys(m->buttons(), m->modifiers()), PointParam(p.x(), p.y()));
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPoint p = m->position().toPoint();
        SendMessage(WM_MOUSEMOVE, MouseKeys(m->buttons(), m->modifiers()), PointParam(p.x(), p.y()));
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint g = w->globalPosition().toPoint();
        const int delta = w->angleDelta().y();
        SendMessage(WM_MOUSEWHEEL,
                    MAKEWPARAM(static_cast<WORD>(MouseKeys(w->buttons(), w->modifiers())),
                               static_cast<WORD>(static_cast<SHORT>(delta))),
                    PointParam(g.x(), g.y()));
        return true;
    }
    case QEvent::Leave: SendMessage(WM_MOUSELEAVE); return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        const UINT vk = VirtualKeyOf(*k);
        const bool alt = k->modifiers() & Qt::AltModifier;
        const LPARAM lp = 1 | (k->isAutoRepeat() ? (1 << 30) : 0);
        if (e->type() == QEvent::KeyPress) {
            if (vk) SendMessage(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp);
            if (FromHandle(self) == this && !alt) {
                for (QChar c : k->text())
                    if (c.unicode() >= 0x20 || c.unicode() == '\r' || c.unicode() == 0x1B || c.unicode() == '\b')
                        SendMessage(WM_CHAR, c.unicode(), lp);
            }
        } else if (vk) {
            SendMessage(alt ? WM_SYSKEYUP : WM_KEYUP, vk, lp | (1 << 30) | (1u << 31));
        }
        return vk != 0;
    }
    case QEvent::FocusIn: SendMessage(WM_SETFOCUS); return false;
    case QEvent::FocusOut: SendMessage(WM_KILLFOCUS); return false;
    case QEvent::Resize: {
        const QSize s = static_cast<QResizeEvent*>(e)->size();
        if (s != m_lastSize) {
            m_lastSize = s;
            PlaceWindowScrollBar();
            SendMessage(WM_SIZE, SIZE_RESTORED,
                        MAKELPARAM(static_cast<WORD>(s.width()), static_cast<WORD>(s.height())));
        }
        return false;
    }
    case QEvent::Move: {
        const QPoint p = static_cast<QMoveEvent*>(e)->pos();
        SendMessage(WM_MOVE, 0, PointParam(p.x(), p.y()));
        return false;
    }
    case QEvent::Show:
    case QEvent::Hide: SendMessage(WM_SHOWWINDOW, e->type() == QEvent::Show ? TRUE : FALSE, 0); return false;
    case QEvent::Close:
        e->ignore();
        SendMessage(WM_CLOSE);
        return true;
    case QEvent::ContextMenu: {
        const QPoint g = static_cast<QContextMenuEvent*>(e)->globalPos();
        SendMessage(WM_CONTEXTMENU, m_hWnd, PointParam(g.x(), g.y()));
        return true;
    }
    default: return false;
    }
}

class WndEvents {
public:
    static bool Call(CWnd* wnd, QWidget* widget, QEvent* event) { return wnd->OnWidgetEvent(widget, event); }
};

bool ControlEvents::CallOnWidgetEvent(CWnd* wnd, QWidget* widget, QEvent* event) {
    return WndEvents::Call(wnd, widget, event);
}

void CWnd::WatchWidgetEvents(QWidget* widget) {
    if (!widget || !m_hWnd) return;
    if (ControlEvents* filter = ControlEvents::Of(widget)) filter->WatchFor(m_hWnd);
    else widget->installEventFilter(new ControlEvents(widget, m_hWnd));
}

bool CWnd::OnWidgetEvent(QWidget* widget, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const UINT msg = e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessage(e->type(), m->button());
        if (!msg || !m_widget) return false;
        const QPoint p = widget->mapTo(m_widget->window(), m->position().toPoint()) -
                         m_widget->mapTo(m_widget->window(), QPoint(0, 0));
        ++m_nEventDepth;
        SendMessage(msg, MouseKeys(m->buttons(), m->modifiers()), PointParam(p.x(), p.y()));
        --m_nEventDepth;
        return false;
    }
    default: return false;
    }
}

void CWnd::PaintFromWidget(QWidget* widget) {
    ++m_nEventDepth;
    QPainter painter(widget);
    m_pPainter = &painter;
    SendMessage(WM_PAINT);
    m_pPainter = nullptr;
    --m_nEventDepth;
}

CWnd* CWnd::GetDlgItem(int id) const {
    for (CWnd* c : m_children)
        if (static_cast<int>(c->m_nID) == id) return c;
    win::SetLastError(win::ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

BOOL CWnd::SetDlgItemText(int id, const QString& text) {
    CWnd* c = GetDlgItem(id);
    if (!c) return FALSE;
    c->SetWindowText(text);
    return TRUE;
}

int CWnd::GetDlgItemText(int id, QString& text) const {
    CWnd* c = GetDlgItem(id);
    text = c ? c->GetWindowText() : QString();
    return static_cast<int>(text.size());
}

QString CWnd::GetDlgItemText(int id) const {
    QString s;
    GetDlgItemText(id, s);
    return s;
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    if (translated) *translated = FALSE;
    CWnd* c = GetDlgItem(id);
    if (!c) return 0;
    const QString text = c->GetWindowText().trimmed();
    bool ok = false;
    if (isSigned) {
        const qlonglong v = text.toLongLong(&ok);
        if (!ok || v < INT32_MIN || v > INT32_MAX) return 0;
        if (translated) *translated = TRUE;
        return static_cast<UINT>(static_cast<int32_t>(v));
    }
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v > UINT32_MAX || text.startsWith('-')) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    return SetDlgItemText(id, isSigned ? QString::number(static_cast<int32_t>(value)) : QString::number(value));
}

BOOL CWnd::CheckDlgButton(int id, UINT check) {
    CWnd* c = GetDlgItem(id);
    if (!c) return FALSE;
    c->SendMessage(BM_SETCHECK, check, 0);
    return TRUE;
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    CWnd* c = GetDlgItem(id);
    return c ? static_cast<UINT>(c->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

BOOL CWnd::CheckRadioButton(int first, int last, int check) {
    BOOL any = FALSE;
    for (CWnd* c : m_children) {
        const int id = c->GetDlgCtrlID();
        if (id < first || id > last) continue;
        c->SendMessage(BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        any = TRUE;
    }
    return any;
}

int CWnd::GetCheckedRadioButton(int first, int last) const {
    for (CWnd* c : m_children) {
        const int id = c->GetDlgCtrlID();
        if (id >= first && id <= last && c->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED) return id;
    }
    return 0;
}

void CWnd::SetWindowText(const QString& text) {
    m_strText = text;
    if (m_widget && m_widget->isWindow()) m_widget->setWindowTitle(text);
}

QString CWnd::GetWindowText() const { return m_strText; }

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    const BOOL wasDisabled = !m_widget->isEnabled();
    m_widget->setEnabled(enable != FALSE);
    m_dwStyle = enable ? (m_dwStyle & ~WS_DISABLED) : (m_dwStyle | WS_DISABLED);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled(); }

BOOL CWnd::ShowWindow(int cmd) {
    if (!m_widget) return FALSE;
    const BOOL was = !m_widget->isHidden();
    switch (cmd) {
    case SW_HIDE: m_widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: m_widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: m_widget->showMaximized(); break;
    case SW_RESTORE: m_widget->showNormal(); break;
    default: m_widget->show(); break;
    }
    m_dwStyle = m_widget->isHidden() ? (m_dwStyle & ~WS_VISIBLE) : (m_dwStyle | WS_VISIBLE);
    return was;
}

BOOL CWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (!m_widget) return;
    m_widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    PlaceWindowScrollBar();
    if (repaint) m_widget->update();
}

void CWnd::MoveWindow(const RECT& r, BOOL repaint) { MoveWindow(r.left, r.top, RectWidth(r), RectHeight(r), repaint); }

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect) return;
    const int width = m_widget ? m_widget->width() : 0;
    const int bar = HasShownScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    *rect = RECT{0, 0, std::max(0, width - bar), m_widget ? m_widget->height() : 0};
}

void CWnd::MakeWindowScrollBar() {
    auto bar = std::make_unique<CWindowScrollBar>();
    if (!bar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, RECT{0, 0, 0, 0}, this, 0)) return;
    m_pVertBar = std::move(bar);
    PlaceWindowScrollBar();
}

void CWnd::PlaceWindowScrollBar() {
    if (!m_pVertBar || !m_pVertBar->IsWindow() || !m_widget) return;
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    m_pVertBar->MoveWindow(std::max(0, m_widget->width() - width), 0, width, m_widget->height());
}

bool CWnd::HasShownScrollBar() const {
    return m_pVertBar && m_pVertBar->IsWindow() && !m_pVertBar->GetWidget()->isHidden();
}

CScrollBar* CWnd::GetWindowScrollBar(int bar) const {
    return bar == SB_VERT && m_pVertBar && m_pVertBar->IsWindow() ? m_pVertBar.get() : nullptr;
}

BOOL CWnd::SetScrollInfo(int bar, const SCROLLINFO& info, BOOL redraw) {
    CScrollBar* b = GetWindowScrollBar(bar);
    return b ? b->SetScrollInfo(info, redraw) : FALSE;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    CScrollBar* b = GetWindowScrollBar(bar);
    return b ? b->SetScrollPos(pos, redraw) : 0;
}

int CWnd::GetScrollPos(int bar) const {
    const CScrollBar* b = GetWindowScrollBar(bar);
    return b ? b->GetScrollPos() : 0;
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect) return;
    if (!m_widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    const QPoint tl = m_widget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{tl.x(), tl.y(), tl.x() + m_widget->width(), tl.y() + m_widget->height()};
}

void CWnd::ScreenToClient(POINT* pt) const {
    if (!pt || !m_widget) return;
    const QPoint p = m_widget->mapFromGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(POINT* pt) const {
    if (!pt || !m_widget) return;
    const QPoint p = m_widget->mapToGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(RECT* r) const {
    if (!r) return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(RECT* r) const {
    if (!r) return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    if (!m_widget) return;
    QRect area;
    CWnd* owner = alternateOwner ? alternateOwner : m_pParent;
    // A window of its own is owned by a window of its own: the owner's
    // top-level window, even when a child control was named.
    QWidget* over = owner ? owner->GetWidget() : nullptr;
    if (over && m_widget->isWindow()) over = over->window();
    if (over) area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
    else if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    QRect g = m_widget->frameGeometry();
    g.moveCenter(area.center());
    if (m_widget->isWindow()) {
        // As on the desktop: never off the screen's work area.
        QScreen* s = QGuiApplication::screenAt(area.center());
        if (!s) s = QGuiApplication::primaryScreen();
        if (s) {
            const QRect work = s->availableGeometry();
            g.moveLeft(std::max(work.left(), std::min(g.left(), work.right() + 1 - g.width())));
            g.moveTop(std::max(work.top(), std::min(g.top(), work.bottom() + 1 - g.height())));
        }
    }
    m_widget->move(m_widget->isWindow() ? g.topLeft() : m_widget->parentWidget()->mapFromGlobal(g.topLeft()));
}

void CWnd::ModifyStyle(DWORD remove, DWORD add) {
    m_dwStyle = (m_dwStyle & ~remove) | add;
    if (m_widget && ((remove | add) & WS_DISABLED)) m_widget->setEnabled(!(m_dwStyle & WS_DISABLED));
    if (m_widget && ((remove | add) & WS_VISIBLE)) m_widget->setVisible((m_dwStyle & WS_VISIBLE) != 0);
}

void CWnd::Invalidate(BOOL) {
    if (m_widget) m_widget->update();
}

void CWnd::InvalidateRect(const RECT* r, BOOL erase) {
    if (!m_widget) return;
    if (!r) return Invalidate(erase);
    m_widget->update(QRect(r->left, r->top, RectWidth(*r), RectHeight(*r)));
}

void CWnd::UpdateWindow() {
    if (m_widget) m_widget->repaint();
}

void CWnd::SetFocus() {
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
}

CWnd* CWnd::GetFocus() { return WindowOfWidget(QApplication::focusWidget()); }

CWnd* CWnd::SetCapture() {
    CWnd* previous = g_capture;
    if (previous && previous != this) {
        if (previous->m_widget) previous->m_widget->releaseMouse();
        previous->SendMessage(WM_CAPTURECHANGED, 0, static_cast<LPARAM>(m_hWnd));
    }
    if (m_widget) m_widget->grabMouse();
    g_capture = this;
    return previous;
}

BOOL CWnd::ReleaseCapture() {
    CWnd* previous = g_capture;
    if (!previous) return TRUE;
    g_capture = nullptr;
    if (previous->m_widget) previous->m_widget->releaseMouse();
    previous->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

CWnd* CWnd::GetCapture() { return g_capture; }

void CWnd::SetToolTip(const QString& text) {
    if (m_widget) m_widget->setToolTip(text);
}

void CWnd::SetFont(const QFont& font) {
    if (m_widget) m_widget->setFont(font);
}

void CWnd::BringWindowToTop() {
    if (!m_widget) return;
    m_widget->raise();
    if (m_widget->isWindow()) m_widget->activateWindow();
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, win::TIMERPROC proc) {
    return win::SetTimer(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return win::KillTimer(m_hWnd, id); }

LRESULT CWnd::NotifyParentCommand(WORD code) {
    if (!m_pParent) return 0;
    return m_pParent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nID), code), static_cast<LPARAM>(m_hWnd));
}

LRESULT CWnd::NotifyParent(NMHDR& header) {
    header.hwndFrom = m_hWnd;
    header.idFrom = m_nID;
    const HWND self = m_hWnd;
    LRESULT result = 0;
    if (OnChildNotify(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(&header), &result)) return result;
    if (FromHandle(self) != this || !m_pParent) return 0;
    return m_pParent->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(&header));
}

LRESULT CWnd::NotifyParent(UINT code) {
    NMHDR h{m_hWnd, m_nID, code};
    return NotifyParent(h);
}

}  // namespace ui
