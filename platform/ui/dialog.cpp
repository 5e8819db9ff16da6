/*
 * Runs dialogs on top of CWnd and Qt widgets, from building the window to reporting how it ended.
 * Top-level dialogs, modal or not, are built by one shared routine, while child pages take a
 * shorter path of their own. Both create the widget, send WM_INITDIALOG so that controls can be
 * made, and then fix the size that anchors are measured against. A modal run adds a nested event
 * loop, which EndDialog stops after storing the result. Button clicks, Escape, Return and closing
 * the window end up as IDOK or IDCANCEL commands, so overriding OnOK or OnCancel covers them
 * together.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/gui_thread.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd_widget.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace ui {

CDialog::CDialog(UINT idTemplate, CWnd* parent) : m_nIDTemplate(idTemplate), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_pLoop) m_pLoop->quit();
}

void CDialog::SetInitialSize(int width, int height) {
    m_nWidth = std::max(1, width);
    m_nHeight = std::max(1, height);
}

// Before the window exists this only stores the flag; CreateTopLevel calls it again to apply it. A
// fixed dialog is pinned at whatever size it has at the time of the call.
void CDialog::SetResizable(BOOL resizable) {
    m_bResizable = resizable != FALSE;
    if (QWidget* w = GetWidget(); w && w->isWindow()) {
        if (m_bResizable) {
            w->setMinimumSize(m_nWidth, m_nHeight);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            w->setFixedSize(w->size());
        }
    }
}

BOOL CDialog::CreateTopLevel(bool modal) {
    if (m_hWnd) return FALSE;
    // The end state is reset so that the same object can be shown again after an earlier run.
    m_bModal = modal;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    CWnd* owner = m_pParentWnd && m_pParentWnd->GetWidget() ? m_pParentWnd : nullptr;
    Qt::WindowFlags flags = Qt::Dialog;
    if (m_bCaptionless) flags |= Qt::FramelessWindowHint;
    // These flags replace Qt::Dialog instead of adding to it. A captionless dialog ignores the
    // maximise box.
    if (m_bMaximizeBox && !m_bCaptionless)
        flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                Qt::WindowCloseButtonHint;
    auto* widget = new WndWidget(this, owner ? owner->GetWidget()->window() : nullptr, flags);
    widget->setAutoFillBackground(true);
    const RECT rect{0, 0, m_nWidth, m_nHeight};
    const DWORD frame = m_bCaptionless ? 0
                                       : WS_CAPTION | WS_SYSMENU | (m_bResizable ? WS_THICKFRAME : 0) |
                                             (m_bMaximizeBox ? WS_MAXIMIZEBOX : 0);
    if (!CreateOn(widget, QString(), WS_POPUP | frame, rect, owner, m_nIDTemplate)) return FALSE;
    // The WM_INITDIALOG handler may destroy the window, so the handle is kept in a local and
    // looked up afterwards, before any member is touched.
    const HWND self = m_hWnd;
    SendMessage(WM_INITDIALOG, 0, 0);
    if (FromHandle(self) != this) return FALSE;
    // Set only after WM_INITDIALOG, because SetMenu may have raised m_nHeight there. The limits
    // follow in this order since RefreshTrackSize starts from those SetResizable has set.
    m_anchorBase = QSize(m_nWidth, m_nHeight);
    SetResizable(m_bResizable);
    RefreshTrackSize();
    return TRUE;
}

void CDialog::RefreshTrackSize() {
    QWidget* w = GetWidget();
    if (!w || !w->isWindow()) return;
    const QSize min = w->minimumSize(), max = w->maximumSize();
    MINMAXINFO info{};
    info.ptMinTrackSize = POINT{min.width(), min.height()};
    info.ptMaxTrackSize = POINT{max.width(), max.height()};
    // Both maximums start out equal, so a handler may lower either one; the smaller wins below.
    info.ptMaxSize = info.ptMaxTrackSize;
    SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const int maxWidth = std::min(info.ptMaxTrackSize.x, info.ptMaxSize.x);
    const int maxHeight = std::min(info.ptMaxTrackSize.y, info.ptMaxSize.y);
    // The minimum goes first because the clamp reads it back: with a minimum width of 400 and a
    // maximum of 300, the maximum becomes 400.
    w->setMinimumSize(std::max(0, info.ptMinTrackSize.x), std::max(0, info.ptMinTrackSize.y));
    w->setMaximumSize(std::clamp(maxWidth, w->minimumWidth(), QWIDGETSIZE_MAX),
                      std::clamp(maxHeight, w->minimumHeight(), QWIDGETSIZE_MAX));
}

BOOL CDialog::SetMenu(CMenu* menu) {
    QWidget* w = GetWidget();
    if (!w || !w->isWindow()) return FALSE;
    // Measured with the old menu, so that only the difference is added. A first bar 22 high turns
    // a height of 200 into 222, and replacing the menu with null takes the 22 off again.
    const int before = GetMenuBarHeight();
    m_pMenu = menu;
    if (!m_pBar && menu) m_pBar = CreateMenuBar(w);
    DrawMenuBar();
    const int grow = GetMenuBarHeight() - before;
    if (grow != 0) {
        m_nHeight = std::max(1, m_nHeight + grow);
        w->setMinimumHeight(std::max(0, w->minimumHeight() + grow));
        w->resize(w->width(), w->height() + grow);
    }
    return TRUE;
}

void CDialog::DrawMenuBar() { FillMenuBar(m_pBar, m_pMenu, this); }

int CDialog::GetMenuBarHeight() const { return m_pBar && m_pMenu ? m_pBar->sizeHint().height() : 0; }

BOOL CDialog::Create(UINT idTemplate, CWnd* parent) {
    // A zero template or null parent keeps the value given to the constructor.
    if (idTemplate) m_nIDTemplate = idTemplate;
    if (parent) m_pParentWnd = parent;
    if (!CreateTopLevel(false)) return FALSE;
    CenterWindow();
    GetWidget()->show();
    return TRUE;
}

BOOL CDialog::CreateChild(CWnd* parent, const RECT& rect, UINT id) {
    if (m_hWnd || !parent || !parent->GetWidget()) return FALSE;
    m_bModal = false;
    auto* widget = new WndWidget(this, parent->GetWidget(), Qt::Widget);
    widget->setAutoFillBackground(true);
    if (!CreateOn(widget, QString(), WS_CHILD, rect, parent, id)) return FALSE;
    const HWND self = m_hWnd;
    SendMessage(WM_INITDIALOG, 0, 0);
    if (FromHandle(self) != this) return FALSE;
    // The base is the page's size now, so the call below sees no change and puts anchored controls
    // at their recorded rectangles.
    m_anchorBase = widget->size();
    ApplyAnchors(widget->width(), widget->height());
    widget->show();
    return TRUE;
}

BOOL CDialog::CreateModalWindow() { return CreateTopLevel(true); }

int CDialog::RunModalLoop() {
    QWidget* w = GetWidget();
    if (!w) return -1;
    // OnInitDialog may already have called EndDialog; the window is then never shown and the
    // stored result is returned.
    if (!m_bEnded) {
        w->setWindowModality(Qt::ApplicationModal);
        CenterWindow();
        w->show();
        QEventLoop loop;
        m_pLoop = &loop;
        // Showing the window can run handlers that end the dialog, and a quit made before exec is
        // lost, hence the second check.
        if (!m_bEnded) loop.exec();
        m_pLoop = nullptr;
    }
    return m_nResult;
}

int CDialog::DoModal() {
    if (!IsGuiThread()) return CallOnGuiThread<int>([this] { return DoModal(); }, -1);
    if (m_hWnd) return -1;
    const int result = GetModalService().RunModal(*this);
    // EndDialog only hides the window, so it is destroyed here, once the result has been taken.
    if (m_hWnd) DestroyWindow();
    return result;
}

// Works before the loop runs too: the flag alone then keeps RunModalLoop from starting it.
void CDialog::EndDialog(int result) {
    m_nResult = result;
    m_bEnded = true;
    if (m_bModal) {
        if (GetWidget()) GetWidget()->hide();
        if (m_pLoop) m_pLoop->quit();
    } else {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK) OnOK();
            else if (LOWORD(wParam) == IDCANCEL) OnCancel();
        }
        return 0;
    // Going through WM_COMMAND lets a class that handles commands itself see the close as a Cancel
    // click.
    case WM_CLOSE:
        // Closing a dialog is cancelling it.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_SIZE:
        ApplyAnchors(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN) return FALSE;
    if (msg->wParam == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    if (msg->wParam == VK_RETURN) {
        QWidget* focus = QApplication::focusWidget();
        if (qobject_cast<QPlainTextEdit*>(focus)) return FALSE;  // multi-line edits take Return
        // Return presses a focused push button; on a check box or a radio
        // button it goes to the default button and leaves the check alone.
        if (auto* button = qobject_cast<QPushButton*>(focus); button && !button->isCheckable()) {
            button->click();
            return TRUE;
        }
        CWnd* def = GetDlgItem(static_cast<int>(m_nDefID));
        // A disabled default button swallows Return. If no control has the default id, the command
        // is still sent, with a zero lParam.
        if (def && !def->IsWindowEnabled()) return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nDefID), BN_CLICKED),
                    def ? static_cast<LPARAM>(def->m_hWnd) : 0);
        return TRUE;
    }
    return FALSE;
}

BOOL CFormView::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CDialog::AddAnchor(UINT id, ANCHOR topLeft, ANCHOR bottomRight) {
    CWnd* c = GetDlgItem(static_cast<int>(id));
    if (!c || !c->GetWidget()) return FALSE;
    const QRect g = c->GetWidget()->geometry();
    // A provisional base for anchors added during OnInitDialog; the creating routine overwrites it
    // afterwards.
    if (m_anchorBase.isEmpty() && GetWidget()) m_anchorBase = GetWidget()->size();
    // Adding an id again replaces its anchor, with the control's present rectangle as the new
    // reference.
    std::erase_if(m_anchors, [&](const Anchor& a) { return a.id == id; });
    // Right and bottom are exclusive here, whereas QRect::right() is one less: left 10 and width
    // 80 give 90, not 89.
    m_anchors.push_back(
        Anchor{id, topLeft, bottomRight, RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}});
    return TRUE;
}

// Positions are worked out from the recorded rectangles, not the current ones, so rounding does
// not build up over many resizes. With a base width of 320 and a new width of 420, dx is 100: a
// left edge at 10 with 50 percent moves to 60, and a right edge at 90 with 100 percent moves to
// 190.
void CDialog::ApplyAnchors(int width, int height) {
    if (m_anchors.empty() || m_anchorBase.isEmpty()) return;
    const int dx = width - m_anchorBase.width();
    const int dy = height - m_anchorBase.height();
    for (const Anchor& a : m_anchors) {
        CWnd* c = GetDlgItem(static_cast<int>(a.id));
        // A control that no longer exists is skipped, and its anchor stays in the list.
        if (!c) continue;
        const int l = a.rect.left + dx * a.tl.cx / 100;
        const int t = a.rect.top + dy * a.tl.cy / 100;
        const int r = a.rect.right + dx * a.br.cx / 100;
        const int b = a.rect.bottom + dy * a.br.cy / 100;
        c->MoveWindow(l, t, std::max(0, r - l), std::max(0, b - t));
    }
}

}  // namespace ui
