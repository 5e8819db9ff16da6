/*
 * Draws the e-map's maps as pictures with their names below and lets the user drag one out of the
 * list. Each item holds the name as its string and a plain pointer to the map as its data, which
 * drawing and GetMap read back, so a map must outlive its item. A left press raises the shared
 * drag flag, moves show a hand while it is up, and the release is posted to the target window. The
 * flag is never lowered here; that is left to its owner.
 */
#include "libs/hollin/zro_draw_lbox.h"

#include "libs/hollin/hollin_art.h"
#include "platform/ui/cursor_pos.h"
#include "platform/ui/cursor_shape.h"
#include "platform/ui/dc.h"

namespace hollin {

namespace {

// With items 157 high the picture takes 157 - 40 = 117, exactly where the first line of the name
// begins.
constexpr int kNameBand = 40;  // below the picture
constexpr int kPictureInset = 5;
constexpr int kFirstLineTop = 117;
constexpr int kSecondLineTop = 130;

// `top` counts from the item's top edge. A text 57 wide in an item of 97 starts (97 - 57) / 2 = 20
// from the left.
void CentredText(ui::CDC& dc, const ui::RECT& item, int top, const QString& text) {
    const ui::SIZE extent = dc.GetTextExtent(text);
    dc.TextOut(item.left + (item.right - item.left - extent.cx) / 2, item.top + top, text);
}

}  // namespace

CZRODrawLBox::CZRODrawLBox() : m_drawingPlaceholder(LoadHollinBitmap(IDB_HOLLIN_DRAWING_MAP)) {
    // The size is in tenths of a point, so this is 8 point.
    m_font.CreatePointFont(80, "Tahoma");
}

ui::BOOL CZRODrawLBox::Create(const ui::RECT& rect, ui::CWnd* parent, ui::UINT id) {
    using namespace ui;
    // The variable owner-draw style makes the list ask MeasureItem for sizes. LBS_HASSTRINGS keeps
    // the names in the list; without it DrawItem could not get them back through GetText.
    return COwnerDrawListBox::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                                         LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY,
                                     rect, parent, id);
}

// Both are kept, not copied, so the flag must live as long as the list can receive mouse messages.
// Either may be null, which switches off its part of the drag.
void CZRODrawLBox::SetDragTarget(ui::HWND window, bool* dragFlag) {
    m_hDragTarget = window;
    m_pDragFlag = dragFlag;
}

int CZRODrawLBox::AddMap(S_HOLLIN_INFO* map) {
    if (!map) return ui::LB_ERR;
    // Inserting at the count appends, so the items keep the order in which they were added.
    const int index = InsertString(GetCount(), QString::fromStdU16String(map->strName));
    if (index != ui::LB_ERR) SetItemData(index, reinterpret_cast<ui::DWORD_PTR>(map));
    return index;
}

S_HOLLIN_INFO* CZRODrawLBox::GetMap(int index) const {
    // The range is checked first because a failed GetItemData returns an error value, which the
    // cast would turn into a bad pointer.
    if (index < 0 || index >= GetCount()) return nullptr;
    return reinterpret_cast<S_HOLLIN_INFO*>(GetItemData(index));
}

void CZRODrawLBox::MeasureItem(ui::MEASUREITEMSTRUCT* item) {
    item->itemWidth = kItemWidth;
    item->itemHeight = kItemHeight;
}

void CZRODrawLBox::DrawItem(ui::DRAWITEMSTRUCT* item) {
    // An item number of -1 means that the list is empty and there is nothing to draw.
    if (!item || !item->hDC || item->itemID == static_cast<ui::UINT>(-1)) return;
    ui::CDC& dc = *item->hDC;
    const ui::RECT& r = item->rcItem;
    const ui::RECT picture{r.left, r.top, r.right, r.bottom - kNameBand};
    const bool selected = (item->itemState & ui::ODS_SELECTED) != 0;
    dc.FillSolidRect(picture, ui::GetSysColor(selected ? ui::COLOR_HIGHLIGHT : ui::COLOR_WINDOW));
    if (selected && (item->itemState & ui::ODS_FOCUS)) {
        ui::CPen dotted(ui::PS_DOT, 1, ui::RGB(0, 0, 0));
        ui::CPen* old = dc.SelectObject(&dotted);
        // The null brush keeps the rectangle from painting over the highlight just filled in.
        dc.SelectStockObject(ui::NULL_BRUSH);
        dc.Rectangle(picture);
        // The dotted pen is destroyed at the end of this block and must not still be selected
        // then.
        dc.SelectObject(old);
    }

    const auto* map = reinterpret_cast<const S_HOLLIN_INFO*>(item->itemData);
    const QImage* thumbnail = nullptr;
    if (map) thumbnail = map->strType == u"dxf" ? &m_drawingPlaceholder : &map->thumbnail;
    if (thumbnail && !thumbnail->isNull()) {
        dc.SetStretchBltMode(ui::COLORONCOLOR);
        // The image is stretched to the area inside the inset, 87 x 107 for an item of 97 x 157,
        // whatever its own proportions.
        dc.DrawImage(picture.left + kPictureInset, picture.top + kPictureInset,
                     picture.right - picture.left - 2 * kPictureInset, picture.bottom - picture.top - 2 * kPictureInset,
                     *thumbnail, 0, 0, thumbnail->width(), thumbnail->height());
    }

    const QString name = GetText(static_cast<int>(item->itemID));
    ui::CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetTextColor(ui::RGB(0, 0, 0));
    dc.SetBkColor(ui::RGB(255, 255, 255));
    // The fill above covers the picture only; the opaque white behind the text keeps the name
    // readable, selected or not.
    dc.SetBkMode(ui::OPAQUE);
    // The width decides whether to split, but the cut is at a fixed number of characters, even
    // within a word.
    if (dc.GetTextExtent(name).cx > r.right - r.left) {
        CentredText(dc, r, kFirstLineTop, name.left(kNameFirstLine));
        CentredText(dc, r, kSecondLineTop, name.mid(kNameFirstLine));
    } else {
        CentredText(dc, r, kFirstLineTop, name);
    }
    dc.SelectObject(oldFont);
}

ui::LRESULT CZRODrawLBox::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    // The flag is raised before the base class handles the press, so code that runs on the
    // selection change already sees the drag.
    case ui::WM_LBUTTONDOWN:
        if (m_pDragFlag) *m_pDragFlag = true;
        break;
    case ui::WM_MOUSEMOVE:
        // The flag is read anew on each move, so the hand is no longer set once the owner has
        // ended the drag.
        if (m_pDragFlag && *m_pDragFlag) ui::SetWindowCursor(this, ui::IDC_HAND);
        break;
    case ui::WM_LBUTTONUP: {
        ui::SetWindowCursor(this, ui::IDC_ARROW);
        ui::POINT cursor{};
        // These are screen coordinates, unlike those a normal WM_LBUTTONUP carries, so the target
        // has to convert them to its own.
        ui::GetCursorPos(&cursor);
        if (m_hDragTarget)
            win::PostMessage(m_hDragTarget, ui::WM_LBUTTONUP, wParam,
                             ui::MAKELPARAM(static_cast<ui::WORD>(cursor.x), static_cast<ui::WORD>(cursor.y)));
        break;
    }
    default: break;
    }
    // Each message still goes to the base class, which does the selecting and the drawing calls.
    return COwnerDrawListBox::WindowProc(msg, wParam, lParam);
}

}  // namespace hollin
