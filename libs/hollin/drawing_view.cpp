/*
 * Turns mouse messages on a picture canvas into selection, icon dragging, panning and a delete
 * menu. WindowProc unpacks each message and hands it to a handler, which branches on the owner
 * type: a map-view canvas posts left presses to its parent, while an editor canvas drives the
 * tracker. The right button serves both panning and the menu, told apart through m_bPressed and
 * m_pressPoint. Mouse capture ties press, move and release together, and losing it ends either
 * gesture.
 */
#include "libs/hollin/drawing_view.h"

#include "libs/hollin/multi_tracker.h"
#include "imports/yarrik/config_file_io.h"
#include "platform/ui/cursor_shape.h"
#include "platform/ui/menu.h"

#include <algorithm>

namespace hollin {

namespace {

ui::POINT PointOf(ui::LPARAM lParam) { return ui::POINT{ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)}; }

// The casts keep the low 16 bits, so a negative screen coordinate survives: -5 becomes 0xFFFB,
// which GET_X_LPARAM reads as -5 again.
ui::LPARAM PointParam(ui::POINT p) { return ui::MAKELPARAM(static_cast<ui::WORD>(p.x), static_cast<ui::WORD>(p.y)); }

}  // namespace

CDrawingView::CDrawingView(int ownerType, int canvasNumber, IDrawingViewOwner* owner, CConfigFileIO* language)
    : m_nOwnerType(ownerType), m_nCanvasNumber(canvasNumber), m_pOwner(owner), m_pLanguage(language) {}

CDrawingView::~CDrawingView() {
    DestroyIconWindows();
    DestroyWindow();
}

ui::BOOL CDrawingView::Create(ui::DWORD style, const ui::RECT& rect, ui::CWnd* parent, ui::UINT id) {
    return ui::CWnd::Create(QString(), style | ui::WS_CHILD, rect, parent, id);
}

// Zoom and scroll carry over from the previous picture; a caller that wants a fresh view sets them
// itself.
void CDrawingView::SetPicture(const QImage& picture, int kind) {
    m_picture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    m_nImageKind = kind;
    Invalidate();
}

void CDrawingView::DeletePicture() {
    m_picture = QImage();
    Invalidate();
}

void CDrawingView::SetScroll(int x, int y) {
    m_nScrollX = x;
    m_nScrollY = y;
}

// Without a map the position is forced to -1, whatever was passed.
void CDrawingView::SetMap(S_HOLLIN_INFO* map, int position) {
    m_pMap = map;
    m_nMapPosition = map ? position : -1;
}

// The canvas owns the window; the returned pointer survives later additions but not
// DestroyIconWindows.
CHollinIconStatic* CDrawingView::AddIconWindow(std::unique_ptr<CHollinIconStatic> window) {
    if (!window) return nullptr;
    m_icons.push_back(std::move(window));
    return m_icons.back().get();
}

void CDrawingView::DestroyIconWindows() {
    for (auto& icon : m_icons) icon->DestroyWindow();
    m_icons.clear();
}

// Cases that break also reach the base class, while those that return 0 end here; an editor's left
// press is passed on inside OnLButtonDown instead.
ui::LRESULT CDrawingView::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case ui::WM_PAINT: OnPaint(); return 0;
    case ui::WM_LBUTTONDOWN: OnLButtonDown(wParam, PointOf(lParam)); return 0;
    case ui::WM_LBUTTONUP: OnLButtonUp(); break;
    case ui::WM_LBUTTONDBLCLK: OnLButtonDblClk(PointOf(lParam)); break;
    case ui::WM_RBUTTONDOWN: OnRButtonDown(PointOf(lParam)); return 0;
    case ui::WM_RBUTTONUP: OnRButtonUp(PointOf(lParam)); return 0;
    case ui::WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case ui::WM_CAPTURECHANGED:
        // Losing the mouse ends a drag where it began.
        if (m_pTracker && m_pTracker->IsTracking()) {
            m_pTracker->CancelTrack();
            Invalidate();
        }
        // With the press forgotten, later moves no longer pan and the button's release opens no
        // menu.
        m_bPressed = false;
        return 0;
    default: break;
    }
    return ui::CWnd::WindowProc(msg, wParam, lParam);
}

// Posted, not sent, so the parent acts on it after this handler has returned. The point goes out
// in screen coordinates because the parent's client origin differs from the canvas's.
void CDrawingView::PostToParent(ui::UINT msg, ui::POINT point) {
    ui::CWnd* parent = GetParent();
    if (!parent) return;
    ClientToScreen(&point);
    parent->PostMessage(msg, HOLLIN_CANVAS_PRESS, PointParam(point));
}

void CDrawingView::OnLButtonDown(ui::WPARAM keys, ui::POINT point) {
    if (m_nOwnerType == HOLLIN_OWNER_VIEW) {
        PostToParent(ui::WM_LBUTTONDOWN, point);
        return;
    }
    if (m_pTracker) {
        ui::RECT client{};
        GetClientRect(&client);
        // Capture is taken only when the tracker reports a hit, so that the drag keeps receiving
        // moves outside the canvas.
        if (m_pTracker->HitAndTrack(point, keys, client.right, client.bottom)) SetCapture();
        Invalidate();
    }
    if (m_pOwner) m_pOwner->OnCanvasSelection(*this);
    ui::CWnd::WindowProc(ui::WM_LBUTTONDOWN, keys, PointParam(point));
}

void CDrawingView::OnLButtonUp() {
    if (!m_pTracker || !m_pTracker->IsTracking()) return;
    // The drag must end before the capture is released: the release brings WM_CAPTURECHANGED,
    // which cancels a drag still in progress.
    m_pTracker->EndTrack();
    if (GetCapture() == this) ReleaseCapture();
    Invalidate();
}

void CDrawingView::OnLButtonDblClk(ui::POINT point) {
    if (m_nOwnerType != HOLLIN_OWNER_VIEW) return;
    // A toggle, so a second double-click restores the earlier state; it flips before the parent is
    // told.
    m_bDoubleClick = !m_bDoubleClick;
    PostToParent(ui::WM_LBUTTONDBLCLK, point);
}

CIconTracker* CDrawingView::IconAt(ui::POINT point) const {
    if (!m_pTracker) return nullptr;
    // Where icons overlap, the first hit in the tracker's list wins.
    for (const auto& t : m_pTracker->GetTrackers())
        if (t->HitTest(point) != CIconTracker::hitNothing) return t.get();
    return nullptr;
}

void CDrawingView::OnRButtonDown(ui::POINT point) {
    if (m_nOwnerType == HOLLIN_OWNER_VIEW && m_pOwner) m_pOwner->OnCanvasRightButton(*this);
    SetCapture();
    m_pressPoint = point;
    m_bPressed = true;
}

bool CDrawingView::CanPan() const {
    return m_bPressed && m_bSelected && (m_nImageKind == HOLLIN_IMAGE_BITMAP || m_nImageKind == HOLLIN_IMAGE_JPEG);
}

void CDrawingView::OnRButtonUp(ui::POINT point) {
    // Both values are read before m_bPressed is cleared, since CanPan depends on it and the
    // release of the capture clears it too.
    const bool panned = CanPan() && m_fZoom != 1.0f;
    const bool pressed = m_bPressed;
    m_bPressed = false;
    if (GetCapture() == this) ReleaseCapture();
    if (panned) {
        ui::SetWindowCursor(this, ui::IDC_ARROW);
        Invalidate();
    }
    // Only a release on the very pixel of the press counts as a click: pressed at (40, 30) and
    // released at (41, 30), no menu opens.
    if (!pressed || point.x != m_pressPoint.x || point.y != m_pressPoint.y) return;
    if (m_nOwnerType == HOLLIN_OWNER_VIEW) {
        if (m_bSelected) ShowDeleteMenu(IDR_HOLLIN_LAYOUT_MENU, ID_HOLLIN_DELETE_LAYOUT, point);
        return;
    }
    CIconTracker* icon = IconAt(point);
    if (!icon) return;
    // The selection is narrowed to the clicked icon first, because the menu's command deletes
    // whatever is selected.
    m_pTracker->ClearSelection();
    m_pTracker->Select(icon);
    Invalidate();
    ShowDeleteMenu(IDR_HOLLIN_ICON_MENU, ID_HOLLIN_DELETE_ICON, point);
}

void CDrawingView::ShowDeleteMenu(ui::UINT menuId, ui::UINT command, ui::POINT point) {
    (void)menuId;  // the menu is made here, with its one entry
    const QString text =
        m_pLanguage ? QString::fromStdU16String(m_pLanguage->IniFileReadStringEx(u"BACKUP", u"ID_DELETE", u"Delete"))
                    : QStringLiteral("Delete");
    ui::CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(ui::MF_STRING, command, text);
    ClientToScreen(&point);
    // The parent is the menu's owner window, so the chosen command arrives there and not at the
    // canvas.
    menu.TrackPopupMenu(ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON, point.x, point.y, GetParent());
}

void CDrawingView::OnMouseMove(ui::POINT point) {
    if (m_pTracker && m_pTracker->IsTracking()) {
        m_pTracker->TrackTo(point);
        Invalidate();
        return;
    }
    // The owner is called after Pan has updated the offsets, so it can place the icons by the new
    // ones.
    if (Pan(point) && m_pOwner) m_pOwner->OnCanvasScrolled(*this);
}

// Returns true whenever panning is allowed, even at zoom 1 or at an edge where the offsets stay
// put. Direction is judged against the press point, not the previous move, so the picture keeps
// scrolling one way until the mouse crosses that point.
bool CDrawingView::Pan(ui::POINT point) {
    if (!CanPan()) return false;
    ui::SetWindowCursor(this, ui::IDC_HAND);
    if (m_fZoom == 1.0f) {
        m_nScrollX = m_nScrollY = 0;
    } else {
        // Three picture pixels a move, never past the picture's edges.
        const int maxX = std::max(0, static_cast<int>(m_picture.width() - m_picture.width() / m_fZoom));
        // The offset stops where the visible part meets the far edge: a height of 600 at zoom 2
        // shows 300, so maxY is 300. A zoom below 1 would give a negative limit, hence the floor
        // of 0.
        const int maxY = std::max(0, static_cast<int>(m_picture.height() - m_picture.height() / m_fZoom));
        if (point.x > m_pressPoint.x && m_nScrollX > 0) m_nScrollX = std::max(0, m_nScrollX - 3);
        else if (point.x < m_pressPoint.x && m_nScrollX <= maxX) m_nScrollX = std::min(maxX, m_nScrollX + 3);
        if (point.y > m_pressPoint.y && m_nScrollY > 0) m_nScrollY = std::max(0, m_nScrollY - 3);
        else if (point.y < m_pressPoint.y && m_nScrollY <= maxY) m_nScrollY = std::min(maxY, m_nScrollY + 3);
    }
    Invalidate();
    // Paints at once, so the picture has moved before the owner places the icons.
    UpdateWindow();
    return true;
}

}  // namespace hollin
