// How a canvas paints itself.
#include "libs/hollin/drawing_view.h"

#include "libs/hollin/multi_tracker.h"
#include "platform/ui/dc.h"

namespace hollin {

namespace {

// The fill and text of an empty canvas. The red serves both the selection frame and the canvas
// number.
const ui::COLORREF kEmptyFill = ui::RGB(149, 173, 206);
const ui::COLORREF kEmptyText = ui::RGB(112, 136, 160);
const ui::COLORREF kRed = ui::RGB(255, 0, 0);

// The hint of an empty canvas, in Tahoma a seventh of its height.
void PaintEmpty(ui::CDC& dc, const ui::RECT& client, int ownerType) {
    dc.FillSolidRect(client, kEmptyFill);
    ui::CFont font;
    const int h = client.bottom;
    // The height follows the canvas, so a canvas 510 high gets text 510 / 7 = 72 high.
    const bool sized = font.CreateFont(h / 7, 0, 0, 0, h / 5, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    // The former font is remembered because `font` ends with this function and must be out of the
    // dc by then. Null means the font could not be made and the hint is drawn in whatever font the
    // dc has.
    ui::CFont* old = sized ? dc.SelectObject(&font) : nullptr;
    dc.SetTextColor(kEmptyText);
    dc.SetBkMode(ui::TRANSPARENT);
    ui::RECT text = client;
    dc.DrawText(ownerType == HOLLIN_OWNER_EDITOR ? "No Image" : "Drag Image", &text,
                ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    if (sized) dc.SelectObject(old);
    // The pen draws the frame and the null brush leaves its inside unfilled, so the hint drawn
    // before stays visible.
    dc.SelectStockObject(ui::BLACK_PEN);
    dc.SelectStockObject(ui::NULL_BRUSH);
    dc.Rectangle(1, 1, client.right - 1, client.bottom - 1);
}

}  // namespace

// Paints in layers, each over the one before: the hint or the picture, the selection frame, the
// canvas number, the trackers, and last the rectangle of a running drag. A bitmap or JPEG kind
// without a loaded picture gets no background here, and neither does a CAD drawing.
void CDrawingView::OnPaint() {
    ui::CPaintDC dc(this);
    ui::RECT client{};
    GetClientRect(&client);
    const bool picture = m_nImageKind == HOLLIN_IMAGE_BITMAP || m_nImageKind == HOLLIN_IMAGE_JPEG;
    if (m_nImageKind == HOLLIN_IMAGE_NONE) {
        PaintEmpty(dc, client, m_nOwnerType);
    } else if (picture && HasPicture()) {
        // The part of the picture the zoom and scroll show, over the whole canvas.
        dc.SetStretchBltMode(ui::HALFTONE);
        // Zoom is a divisor below, so zero or less counts as 1.
        const float zoom = m_fZoom > 0 ? m_fZoom : 1.0f;
        // The source part shrinks as the zoom grows: a picture 800 wide at zoom 2 gives 400 source
        // pixels from the scroll offset on, stretched over the client width.
        dc.DrawImage(0, 0, client.right, client.bottom, m_picture, m_nScrollX, m_nScrollY,
                     static_cast<int>(m_picture.width() / zoom), static_cast<int>(m_picture.height() / zoom));
        if (m_bSelected) {
            ui::CPen red(ui::PS_SOLID, 2, kRed);
            ui::CPen* old = dc.SelectObject(&red);
            dc.SelectStockObject(ui::NULL_BRUSH);
            dc.Rectangle(1, 1, client.right - 1, client.bottom - 1);
            dc.SelectObject(old);
        }
    }
    // Canvas numbers count from 0 and are shown from 1. A negative number, such as the editor's
    // -1, shows nothing.
    if (m_nImageKind != HOLLIN_IMAGE_CAD && m_nCanvasNumber >= 0) {
        dc.SetTextColor(kRed);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.TextOut(1, 1, QString::number(m_nCanvasNumber + 1));
    }
    if (!m_pTracker) return;
    for (const auto& t : m_pTracker->GetTrackers()) t->Draw(&dc);
    if (m_pTracker->IsTracking()) {
        // Where the dragged icons will go.
        ui::CPen dotted(ui::PS_DOT, 1, ui::RGB(0, 0, 0));
        // `dotted` is local to this block, so the former pen goes back before it ends.
        ui::CPen* old = dc.SelectObject(&dotted);
        dc.SelectStockObject(ui::NULL_BRUSH);
        dc.Rectangle(m_pTracker->GetTrackRect());
        dc.SelectObject(old);
    }
}

}  // namespace hollin
