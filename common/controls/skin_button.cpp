/*
 * Gives a stock button a skin of five images and its own checked, hover and repeat state.
 * SetBitmaps switches the skin on; from then on the check messages are answered from the kept
 * state and DrawItem paints the image ChooseImage picks. Mouse messages arrive in WindowProc,
 * which updates the hover flag and calls the virtual press and release handlers before the base
 * class sees the message. A press in the auto-repeat style starts a timer whose ticks send clicks
 * to the parent until StopRepeat ends it.
 */
#include "common/controls/skin_button.h"

#include "common/controls/busy_window.h"
#include "platform/win/last_error.h"

#include <QEvent>

using namespace ui;

int SkinFromStateBlocks(CSkinButton& button, const CDibImage& strip, int column, int columns, int size) {
    if (!strip.IsLoaded()) return 0;
    SKIN_STRIP s{{}, &strip, 0, 0, size, size};
    // Each state block is `columns` cells long, so column 2 of 4 takes cells 2, 6, 10, 14 and 18.
    for (int state = 0; state < SKIN_STATE_COUNT; ++state) s.index[state] = state * columns + column;
    return button.SetBitmaps(s);
}

CSkinButton::~CSkinButton() {
    StopRepeat();
    for (CDibImage& image : m_images) image.Free();
}

int CSkinButton::SetBitmaps(const SKIN_STRIP& s) {
    if (!s.strip) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Cut into fresh holders, so that a failure leaves the button as it was.
    CDibImage cut[SKIN_STATE_COUNT];
    for (int k = 0; k < SKIN_STATE_COUNT; ++k) {
        if (!cut[k].CopyRect(*s.strip, s.index[k] * s.width + s.xOrigin, s.yOrigin, s.width, s.height)) return 0;
    }
    if (m_hWnd) {
        if (!IsWindow()) return 0;
        // Without a window this step is skipped; WM_SIZE sets the owner-draw style later for a
        // button skinned before its creation.
        SendMessage(BM_SETSTYLE, BS_OWNERDRAW, TRUE);
    }
    for (int k = 0; k < SKIN_STATE_COUNT; ++k) {
        m_images[k].Free();
        m_images[k].CopyRect(cut[k], 0, 0, 0, 0);
    }
    m_bSkinned = 1;
    Invalidate();
    return 1;
}

void CSkinButton::SetCheckStyle(int style) {
    m_nCheckStyle = style;
    if (m_bSkinned) Invalidate();
}

int CSkinButton::GetCheck() const { return m_bSkinned ? m_bChecked : CButton::GetCheck(); }

void CSkinButton::SetCheck(int state) {
    if (!m_bSkinned) {
        CButton::SetCheck(state);
        return;
    }
    // Only checking clears the group; unchecking a radio button leaves the others alone. Null
    // entries in the group are skipped.
    if (m_nCheckStyle == SKIN_STYLE_RADIO && state) {
        for (CSkinButton* other : m_group) {
            if (other && other != this && other->m_bChecked) {
                other->m_bChecked = 0;
                other->Invalidate();
            }
        }
    }
    const int checked = state ? 1 : 0;
    if (checked != m_bChecked) {
        m_bChecked = checked;
        Invalidate();
    }
}

// The order of the tests is the priority: disabled, held, checked, hover, focus. A checked button
// under the pointer therefore keeps its pressed look. This is no pure query: asking for a disabled
// button's image also clears its check when the disabled image is in use.
int CSkinButton::ChooseImage(UINT state) {
    if (state & ODS_DISABLED) {
        if (m_bDisabledImage) {
            m_bChecked = 0;
            return SKIN_DISABLED;
        }
        return m_bChecked ? SKIN_PRESSED : SKIN_NORMAL;
    }
    if (state & ODS_SELECTED) return SKIN_PRESSED;
    if ((m_nCheckStyle == SKIN_STYLE_CHECK || m_nCheckStyle == SKIN_STYLE_RADIO) && m_bChecked) return SKIN_PRESSED;
    if (m_bHover) return SKIN_HOVER;
    if (state & ODS_FOCUS) return SKIN_FOCUSED;
    return SKIN_NORMAL;
}

void CSkinButton::DrawItem(DRAWITEMSTRUCT* item) {
    if (!item || !item->hDC) return;
    const CDibImage& image = m_images[ChooseImage(item->itemState)];
    const RECT& r = item->rcItem;
    image.Draw(item->hDC, r.left, r.top, RectWidth(r), RectHeight(r), 0, 0, 0, 0, SRCCOPY);
}

// Can be called when no repeat is running: the timer is killed only if one was started and the
// window still exists.
void CSkinButton::StopRepeat() {
    if (m_bRepeating && m_hWnd) KillTimer(kRepeatTimer);
    m_bRepeating = 0;
    m_bFirstRepeat = 0;
}

// Sends no click itself; the first one comes when the timer fires, so a shorter press produces
// none from here.
void CSkinButton::OnLButtonDown(POINT) {
    if (m_nCheckStyle == SKIN_STYLE_AUTOREPEAT) {
        SetTimer(kRepeatTimer, kFirstRepeatMs);
        m_bRepeating = 1;
        m_bFirstRepeat = 1;
    }
}

// The check changes only if the release falls inside the client area, whose right and bottom edges
// are exclusive. The repeat stops wherever the pointer is.
void CSkinButton::OnLButtonUp(POINT point) {
    RECT client;
    GetClientRect(&client);
    const bool inside =
        point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
    if (inside && m_bSkinned) {
        if (m_nCheckStyle == SKIN_STYLE_CHECK) {
            m_bChecked = !m_bChecked;
            Invalidate();
        } else if (m_nCheckStyle == SKIN_STYLE_RADIO) {
            SetCheck(1);
        }
    }
    StopRepeat();
}

bool CSkinButton::OnWidgetEvent(QWidget* widget, QEvent* event) {
    if (m_bIgnoreWhileBusy && IBusyWindow::IsParentBusy(this)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return true;  // the stock button never sees it
        default: break;
        }
    }
    // Stock buttons tell nothing of the pointer leaving; hover needs it.
    if (event->type() == QEvent::Leave && widget == GetWidget()) SendMessage(WM_MOUSELEAVE);
    return CButton::OnWidgetEvent(widget, event);
}

LRESULT CSkinButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool mouse = msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK;
    // The same busy test as in OnWidgetEvent, for mouse messages that reach the window procedure.
    if (mouse && m_bIgnoreWhileBusy && IBusyWindow::IsParentBusy(this)) return 0;
    switch (msg) {
    case WM_MOUSEMOVE:
        // Repaints on the first move only; later moves over the button change nothing.
        if (!m_bHover) {
            m_bHover = 1;
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
        m_bHover = 0;
        Invalidate();
        // Dragging off a held button ends its repeat, and coming back does not resume it: only a
        // new press starts the timer.
        StopRepeat();
        return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    case WM_LBUTTONUP: OnLButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    case WM_TIMER:
        if (wParam == kRepeatTimer && m_bRepeating) {
            if (m_bFirstRepeat) {
                m_bFirstRepeat = 0;
                // Setting the same timer id again replaces the long first period, so clicks come
                // at about 1000, 1200 and 1400 ms.
                SetTimer(kRepeatTimer, kRepeatMs);
            }
            // The parent sees an ordinary button click. Its handler may do anything to this
            // button, so return without touching members afterwards.
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                                    static_cast<LPARAM>(m_hWnd));
            return 0;
        }
        break;
    case WM_SIZE:
        if (m_bSkinned) SendMessage(BM_SETSTYLE, BS_OWNERDRAW, TRUE);
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids a flash before the image is drawn.
        if (m_bSkinned) return TRUE;
        break;
    default: break;
    }
    return CButton::WindowProc(msg, wParam, lParam);
}

// Answers check messages from the kept state, so that code using plain button messages agrees with
// GetCheck and SetCheck.
LRESULT CSkinButton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_bSkinned && msg == BM_GETCHECK) return m_bChecked;
    if (m_bSkinned && msg == BM_SETCHECK) {
        SetCheck(static_cast<int>(wParam));
        return 0;
    }
    return CButton::DefWindowProc(msg, wParam, lParam);
}
