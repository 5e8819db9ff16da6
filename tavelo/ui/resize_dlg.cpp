/*
 * Keeps the child controls of a dialog in place against its edges while the frame is resized.
 * Initialisation records the client area and takes the window's size as the minimum; controls are
 * then registered with the rectangles they have at that moment. On WM_SIZE the client area is
 * compared with the recorded one, the dragged edges are judged by the cursor, and the controls are
 * moved by the difference. The rectangles stored in the anchors advance by the same steps, so
 * they, not the controls' real positions, are the base of the next resize and of the erase
 * clipping.
 */
#include "tavelo/ui/resize_dlg.h"

#include "platform/ui/bitmap_resource.h"
#include "platform/ui/cursor_pos.h"
#include "platform/ui/dc.h"
#include "tavelo/ui/viewer_ids.h"

#include <QPalette>
#include <QWidget>

namespace tavelo {

CResizeDlg::CResizeDlg(win::UINT idTemplate, ui::CWnd* parent) : ui::CDialog(idTemplate, parent) { SetResizable(TRUE); }

CResizeDlg::~CResizeDlg() = default;

void CResizeDlg::SetGrowth(win::BOOL horizontal, win::BOOL vertical) {
    m_bHorizontalGrowth = horizontal ? 1 : 0;
    m_bVerticalGrowth = vertical ? 1 : 0;
    // OnGetMinMaxInfo is where the two flags take effect, hence the refresh after they change.
    RefreshTrackSize();
}

win::BOOL CResizeDlg::OnInitDialog() {
    const win::BOOL result = ui::CDialog::OnInitDialog();
    GetClientRect(&m_rcFirst);
    m_rcCurrent = m_rcFirst;
    // ClientToScreen converts in place, so the copy comes first: m_rcFirst stays in client
    // coordinates for placing the grip, and m_rcCurrent becomes the screen baseline for the first
    // OnSize.
    ClientToScreen(&m_rcCurrent);

    // The size grip: its bottom-right corner on the client area's, on top.
    m_gripBitmap.FromImage(ui::LoadBitmapResource(IDB_SIZE_GRIP, QString::fromLatin1(kViewerBitmapPrefix)));
    const win::SIZE grip = m_gripBitmap.GetSize();
    const win::RECT place{m_rcFirst.right - grip.cx, m_rcFirst.bottom - grip.cy, m_rcFirst.right, m_rcFirst.bottom};
    if (m_sizeGrip.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_BITMAP, place, this, IDC_SIZE_GRIP)) {
        m_sizeGrip.SetBitmap(&m_gripBitmap);
        m_sizeGrip.BringWindowToTop();
    }
    // MoveAnchoredControl reads the mode of the edge that moved, so all four are set to keep the
    // grip in the corner whichever edge is dragged.
    AddAnchor(IDC_SIZE_GRIP, ANCHOR_MOVE, ANCHOR_MOVE, ANCHOR_MOVE, ANCHOR_MOVE, 0);

    win::RECT window;
    GetWindowRect(&window);
    // The minimum is the whole window with its frame, because track sizes in MINMAXINFO count the
    // frame too.
    m_nMinTrackWidth = ui::RectWidth(window);
    m_nMinTrackHeight = ui::RectHeight(window);
    RefreshTrackSize();
    return result;
}

// The control must exist, or the call does nothing. Its present rectangle becomes the base for
// later moves, so code that moves an anchored control by itself has to register it again.
void CResizeDlg::AddAnchor(int id, int left, int right, int top, int bottom, int flags, double ratio1, double ratio2,
                           double ratio3, double ratio4) {
    ui::CWnd* control = GetDlgItem(id);
    if (!control) return;
    RESIZE_ANCHOR anchor{};
    anchor.nID = id;
    anchor.nLeft = static_cast<unsigned>(left) & 0xF;
    anchor.nRight = static_cast<unsigned>(right) & 0xF;
    anchor.nTop = static_cast<unsigned>(top) & 0xF;
    anchor.nBottom = static_cast<unsigned>(bottom) & 0xF;
    anchor.nFlags = static_cast<unsigned>(flags) & 0x3;
    control->GetWindowRect(&anchor.rect);
    ScreenToClient(&anchor.rect);
    anchor.dRatio1 = ratio1;
    anchor.dRatio2 = ratio2;
    anchor.dRatio3 = ratio3;
    anchor.dRatio4 = ratio4;
    // A centred control gets its share measured here, and the caller's ratio1 is overwritten. A
    // control from 40 to 80 in a client area 200 wide gets (40 + 80) * 0.5 / 200 = 0.3. Width 0
    // gives 0.0 instead of a division by zero.
    if (anchor.nLeft == ANCHOR_CENTER || anchor.nRight == ANCHOR_CENTER) {
        win::RECT client;
        GetClientRect(&client);
        const int width = ui::RectWidth(client);
        anchor.dRatio1 = width > 0 ? (anchor.rect.left + anchor.rect.right) * 0.5 / width : 0.0;
    }
    // Replacing in place keeps one entry per id, so one resize cannot apply its step to a control
    // twice.
    for (RESIZE_ANCHOR& existing : m_anchors) {
        if (existing.nID == id) {
            existing = anchor;
            return;
        }
    }
    m_anchors.push_back(anchor);
}

void CResizeDlg::OnSize(ui::UINT, int, int) {
    // With nothing registered, as before OnInitDialog, there is no control to move and m_rcCurrent
    // is left alone.
    if (m_anchors.empty()) return;
    win::RECT now;
    GetClientRect(&now);
    ClientToScreen(&now);
    const int dW = ui::RectWidth(now) - ui::RectWidth(m_rcCurrent);
    const int dH = ui::RectHeight(now) - ui::RectHeight(m_rcCurrent);

    // Which edges moved, by where the cursor is against the new centre.
    const win::DWORD pos = ui::GetMessagePos();
    const win::LPARAM packed = static_cast<win::LPARAM>(pos);
    int mask = 0;
    // Both the cursor and the rectangle are in screen coordinates. If the width grows from 400 to
    // 450 with the cursor at x = 900 and the new centre at 700, dW is 50 and the right edge counts
    // as moved. A dimension that did not change sets no edge, so the mask holds at most one edge
    // per axis.
    if (dW != 0) mask |= ui::GET_X_LPARAM(packed) < (now.left + now.right) / 2 ? EDGE_LEFT : EDGE_RIGHT;
    if (dH != 0) mask |= ui::GET_Y_LPARAM(packed) < (now.top + now.bottom) / 2 ? EDGE_TOP : EDGE_BOTTOM;

    if (mask != 0) {
        std::vector<Move> moves;
        moves.reserve(m_anchors.size());
        // New rectangles are collected first and applied in a second pass, with FALSE so that
        // MoveWindow does not repaint.
        for (RESIZE_ANCHOR& anchor : m_anchors) MoveAnchoredControl(anchor, mask, dW, dH, ui::RectWidth(now), moves);
        for (const Move& m : moves) m.control->MoveWindow(m.rect, FALSE);
    }
    // Must follow the moves: the next WM_SIZE then measures just its own step, which is what the
    // advanced anchor rectangles expect.
    m_rcCurrent = now;
}

// Picks one mode per axis from the moved edge and applies the step to a copy of the stored
// rectangle. With dW = 50 a control from 10 to 110 becomes 10 to 160 when stretched and 60 to 160
// when moved. The centre mode has no vertical case and leaves the height and top as they are.
void CResizeDlg::MoveAnchoredControl(RESIZE_ANCHOR& anchor, int mask, int dW, int dH, int clientWidth,
                                     std::vector<Move>& moves) {
    int horizontal = 0;
    if ((mask & EDGE_LEFT) && anchor.nLeft) horizontal = static_cast<int>(anchor.nLeft);
    else if ((mask & EDGE_RIGHT) && anchor.nRight) horizontal = static_cast<int>(anchor.nRight);
    int vertical = 0;
    if ((mask & EDGE_TOP) && anchor.nTop) vertical = static_cast<int>(anchor.nTop);
    else if ((mask & EDGE_BOTTOM) && anchor.nBottom) vertical = static_cast<int>(anchor.nBottom);

    win::RECT r = anchor.rect;
    switch (horizontal) {
    case ANCHOR_STRETCH: r.right += dW; break;
    case ANCHOR_MOVE:
        r.left += dW;
        r.right += dW;
        break;
    case ANCHOR_CENTER: {
        const int width = r.right - r.left;
        // Worked out from the full width instead of dW, so rounding does not add up over many
        // steps. A share of 0.3 in a width of 250 puts the centre at 75, and a control 40 wide
        // goes from 55 to 95.
        r.left = static_cast<int>(clientWidth * anchor.dRatio1 - width * 0.5);
        r.right = r.left + width;
        break;
    }
    default: break;
    }
    switch (vertical) {
    case ANCHOR_STRETCH: r.bottom += dH; break;
    case ANCHOR_MOVE:
        r.top += dH;
        r.bottom += dH;
        break;
    default: break;
    }
    if (r.left == anchor.rect.left && r.top == anchor.rect.top && r.right == anchor.rect.right &&
        r.bottom == anchor.rect.bottom)
        return;
    if (ui::CWnd* control = GetDlgItem(anchor.nID)) moves.push_back(Move{control, r});
    anchor.rect = r;
}

void CResizeDlg::OnGetMinMaxInfo(ui::MINMAXINFO* info) {
    // The grip's window is the sign that initialisation has come this far; before that the
    // system's own limits stand.
    if (!info || !m_sizeGrip.IsWindow()) return;
    info->ptMinTrackSize = win::POINT{m_nMinTrackWidth, m_nMinTrackHeight};
    // A maximum equal to the minimum fixes that dimension. A dimension that may grow keeps the
    // maximum already in the structure.
    if (!m_bHorizontalGrowth) info->ptMaxSize.x = info->ptMaxTrackSize.x = m_nMinTrackWidth;
    if (!m_bVerticalGrowth) info->ptMaxSize.y = info->ptMaxTrackSize.y = m_nMinTrackHeight;
}

win::BOOL CResizeDlg::OnEraseBkgnd(ui::CDC* dc) {
    if (!dc || !dc->IsValid()) return 0;
    // With WS_CLIPCHILDREN the child windows are already outside the drawing region, so the
    // exclusion is needed just without it.
    if (!(GetStyle() & ui::WS_CLIPCHILDREN)) {
        for (const RESIZE_ANCHOR& anchor : m_anchors) {
            if (!(anchor.nFlags & kAnchorClipErase)) continue;
            ui::CWnd* control = GetDlgItem(anchor.nID);
            if (control && control->IsWindowVisible()) dc->ExcludeClipRect(anchor.rect);
        }
    }
    win::RECT client;
    GetClientRect(&client);
    const QColor ground = GetWidget() ? GetWidget()->palette().color(QPalette::Window) : QColor(Qt::lightGray);
    dc->FillSolidRect(client, ui::FromQColor(ground));
    return 0;
}

ui::LRESULT CResizeDlg::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case win::WM_SIZE: {
        // The base class handles the new size before the controls are moved, and its result is
        // what the caller gets.
        const ui::LRESULT r = ui::CDialog::WindowProc(msg, wParam, lParam);
        OnSize(static_cast<ui::UINT>(wParam), ui::LOWORD(static_cast<uintptr_t>(lParam)),
               ui::HIWORD(static_cast<uintptr_t>(lParam)));
        return r;
    }
    case ui::WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<ui::MINMAXINFO*>(lParam)); return 0;
    // Here wParam carries a pointer to the CDC object, not a device context handle.
    case win::WM_ERASEBKGND: return OnEraseBkgnd(reinterpret_cast<ui::CDC*>(wParam));
    default: return ui::CDialog::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace tavelo
