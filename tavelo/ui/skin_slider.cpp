/*
 * Draws a slider from bitmaps and turns mouse drags into positions. The loaded skins set the sizes
 * of channel and thumb; together with the margins and the draw width these let PixelOfPosition and
 * PositionOfPixel convert between a value and the thumb's centre on either axis. A press takes the
 * capture and starts a drag, moves change the position and notify the parent, and the release ends
 * the drag. Painting is separate: OnPaint builds the whole picture in a memory context from the
 * current fields, so code that changes them has to invalidate the window.
 */
#include "tavelo/ui/skin_slider.h"

#include "common/controls/busy_window.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/ui/dc.h"
#include "tavelo/ui/memory_dc.h"
#include "tavelo/ui/viewer_ids.h"

#include <algorithm>

namespace tavelo {

namespace {

// Ends of a stretched channel that keep their size.
constexpr int kStretchEnd = 12;

// A memory context showing `bitmap`, for blits out of it.
class SourceDC : public ui::CDC {
public:
    explicit SourceDC(ui::CBitmap& bitmap) {
        CreateCompatibleDC(nullptr);
        SelectObject(&bitmap);
    }
    // Deselects the bitmap before the context goes, since a bitmap still selected into a context
    // can be neither deleted nor selected elsewhere.
    ~SourceDC() override { SelectObject(static_cast<ui::CBitmap*>(nullptr)); }
};

}  // namespace

void CSkinSlider::Skin::Drop() {
    image.DeleteObject();
    mask.DeleteObject();
    masked = false;
}

CSkinSlider::CSkinSlider() = default;

// The window is destroyed here because WM_DESTROY can still reach this class's WindowProc; from
// the base class's destructor the override would no longer be called.
CSkinSlider::~CSkinSlider() { DestroyWindow(); }

void CSkinSlider::SetRange(int minimum, int maximum, win::BOOL redraw) {
    m_nMin = minimum;
    m_nMax = maximum;
    // std::clamp needs its bounds in order, while a range may run backwards, such as 100 to 0. The
    // conversions between pixel and position work for such a range too.
    m_nPos = std::clamp(m_nPos, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
    if (redraw) Invalidate(FALSE);
}

void CSkinSlider::SetPos(int position) {
    m_nPos = std::clamp(position, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
    Invalidate(FALSE);
}

void CSkinSlider::SetStretchChannel(win::BOOL stretch) {
    m_bStretchChannel = stretch != FALSE;
    UpdateDrawWidth();
    Invalidate(FALSE);
}

void CSkinSlider::UpdateDrawWidth() {
    win::RECT client;
    GetClientRect(&client);
    // A stretched channel is not drawn shorter than its bitmap. The width matters for horizontal
    // sliders; the conversions use m_nHeight for vertical ones.
    m_nDrawWidth = m_bStretchChannel ? std::max<int>(ui::RectWidth(client), m_nWidth) : m_nWidth;
}

void CSkinSlider::SetMargins(int left, int top, int right, int bottom) {
    m_nMarginLeft = left;
    m_nMarginTop = top;
    m_nMarginRight = right;
    m_nMarginBottom = bottom;
    Invalidate(FALSE);
}

win::BOOL CSkinSlider::LoadSkin(Skin& skin, win::UINT id, win::BOOL transparent, win::COLORREF colour, int x, int y) {
    skin.Drop();
    QImage image = ui::LoadBitmapResource(id, QString::fromLatin1(kViewerBitmapPrefix));
    if (image.isNull()) return FALSE;
    skin.image.FromImage(image);
    if (!transparent) return TRUE;
    // The key and the pixels compared with it both get alpha 0xFF, so just red, green and blue
    // decide. If kColourOfPixel comes with a point outside the bitmap, the key stays at the
    // constant's own colour, black.
    QRgb key = qRgb(win::GetRValue(colour), win::GetGValue(colour), win::GetBValue(colour));
    if (colour == kColourOfPixel && image.valid(x, y)) key = image.pixel(x, y) | 0xFF000000u;
    QImage mask(image.size(), QImage::Format_RGB32);
    QImage& shown = skin.image.GetImage();
    for (int row = 0; row < image.height(); ++row) {
        // Reading the rows as QRgb requires the image held by the skin to have 32 bits per pixel.
        auto* in = reinterpret_cast<QRgb*>(shown.scanLine(row));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(row));
        for (int col = 0; col < image.width(); ++col) {
            const bool clear = (in[col] | 0xFF000000u) == key;
            out[col] = clear ? 0xFFFFFFFFu : 0xFF000000u;
            if (clear) in[col] = 0xFF000000u;
        }
    }
    skin.mask.FromImage(mask);
    skin.masked = true;
    return TRUE;
}

void CSkinSlider::DrawSkin(ui::CDC& dc, Skin& skin, int x, int y, int width, int height) {
    if (skin.IsNull()) return;
    const win::SIZE size = skin.image.GetSize();
    if (skin.masked) {
        SourceDC mask(skin.mask);
        // The mask has to go first. Where it is white, AND keeps the ground and OR with the
        // blackened image adds nothing; where it is black, AND clears the ground to 0 and OR puts
        // in the image's colour.
        dc.StretchBlt(x, y, width, height, &mask, 0, 0, size.cx, size.cy, ui::SRCAND);
        SourceDC image(skin.image);
        dc.StretchBlt(x, y, width, height, &image, 0, 0, size.cx, size.cy, ui::SRCPAINT);
        return;
    }
    SourceDC image(skin.image);
    dc.StretchBlt(x, y, width, height, &image, 0, 0, size.cx, size.cy, ui::SRCCOPY);
}

bool CSkinSlider::LoadSkins(Skin& normal, Skin& active, win::UINT id, win::UINT activeId, win::BOOL transparent,
                            win::COLORREF colour, int x, int y) {
    normal.Drop();
    active.Drop();
    // An activeId of 0 counts as success and leaves the active skin empty. If the second image
    // fails, the first one is dropped again below.
    if (LoadSkin(normal, id, transparent, colour, x, y) &&
        (!activeId || LoadSkin(active, activeId, transparent, colour, x, y)))
        return true;
    normal.Drop();
    active.Drop();
    return false;
}

win::BOOL CSkinSlider::SetBitmapChannel(win::UINT id, win::UINT activeId, win::BOOL transparent, win::COLORREF colour,
                                        int x, int y) {
    // The flags OnPaint tests go down before loading, so after a failure no channel is drawn. The
    // size fields change on success alone; after a failure or id 0 they keep the previous
    // channel's size.
    m_bChannel = m_bChannelActive = false;
    m_bTransparentChannel = transparent != FALSE;
    if (!id) {
        m_channel.Drop();
        m_channelActive.Drop();
        return TRUE;
    }
    if (!LoadSkins(m_channel, m_channelActive, id, activeId, transparent, colour, x, y)) return FALSE;
    m_bChannel = true;
    m_bChannelActive = activeId != 0;
    const win::SIZE size = m_channel.image.GetSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    m_rect = win::RECT{0, 0, m_nWidth, m_nHeight};
    // The window keeps its corner and shrinks or grows to the bitmap, so a channel meant to be
    // stretched needs the window widened after this call.
    if (GetWidget()) {
        const QRect g = GetWidget()->geometry();
        MoveWindow(g.left(), g.top(), m_nWidth, m_nHeight);
    }
    UpdateDrawWidth();
    return TRUE;
}

win::BOOL CSkinSlider::SetBitmapThumb(win::UINT id, win::UINT activeId, win::BOOL transparent, win::COLORREF colour,
                                      int x, int y) {
    m_bThumb = m_bThumbActive = false;
    m_bTransparentThumb = transparent != FALSE;
    if (!id) {
        m_thumb.Drop();
        m_thumbActive.Drop();
        return TRUE;
    }
    if (!LoadSkins(m_thumb, m_thumbActive, id, activeId, transparent, colour, x, y)) return FALSE;
    m_bThumb = true;
    m_bThumbActive = activeId != 0;
    const win::SIZE size = m_thumb.image.GetSize();
    // The thumb's size enters both conversions, so another thumb can shift the drawn centre
    // although m_nPos stays the same.
    m_nThumbWidth = size.cx;
    m_nThumbHeight = size.cy;
    Invalidate(FALSE);
    return TRUE;
}

// The centre travels the length less margins and one thumb. With range 0 to 100, length 200, no
// margins and a thumb of 20, start is 10 and travel 180, so position 50 gives 10 + 90 = 100. An
// empty range gives start and avoids dividing by zero.
int CSkinSlider::PixelOfPosition(int position) const {
    const int length = m_bVertical ? m_nHeight : m_nDrawWidth;
    const int start = StartMargin() + ThumbLength() / 2;
    if (m_nMax == m_nMin) return start;
    const double travel = length - EndMargin() - StartMargin() - ThumbLength();
    return start + static_cast<int>(static_cast<double>(position - m_nMin) / (m_nMax - m_nMin) * travel);
}

// The inverse, with the same numbers: pixel 100 gives (100 - 10) / 180 = 0.5 and so position 50;
// pixel 101 gives 50.55, cut to 50. Pixels beyond the travel give positions outside the range,
// which SetPos clamps.
int CSkinSlider::PositionOfPixel(int pixel) const {
    const int length = m_bVertical ? m_nHeight : m_nDrawWidth;
    const int travel = length - EndMargin() - StartMargin() - ThumbLength();
    if (travel <= 0) return m_nMin;
    const double share = static_cast<double>(pixel - StartMargin() - ThumbLength() / 2) / travel;
    return m_nMin + static_cast<int>(share * (m_nMax - m_nMin));
}

bool CSkinSlider::IgnoresMouse() const { return !m_bEnable || !IsWindowEnabled() || IBusyWindow::IsParentBusy(this); }

void CSkinSlider::OnLButtonDown(int x, int y) {
    if (IgnoresMouse()) return;
    // With the capture, moves and the release arrive even when the mouse leaves the slider.
    SetCapture();
    SetFocus();
    m_bDragging = true;
    const int mouse = Along(x, y);
    const int centre = PixelOfPosition(m_nPos);
    // A press on the thumb keeps its distance from the centre so that the thumb does not jump:
    // centre 100, thumb 20 and a press at 106 store 6. A press farther away stores 0, which brings
    // the centre to the mouse.
    m_nMouseOffset = std::abs(mouse - centre) <= ThumbLength() / 2 ? mouse - centre : 0;
    // Needs m_bDragging and the offset set above. A press on the bare channel moves the thumb at
    // once and tells the parent; a press on the thumb finds the centre unchanged.
    OnMouseMove(x, y);
    Invalidate(FALSE);
}

void CSkinSlider::OnMouseMove(int x, int y) {
    // A parent that turns busy during a drag freezes the thumb, but the drag lasts until the
    // button goes up.
    if (!m_bDragging || IgnoresMouse()) return;
    const int length = m_bVertical ? m_nHeight : m_nDrawWidth;
    const int low = StartMargin() + ThumbLength() / 2;
    const int high = length - EndMargin() - ThumbLength() / 2;
    // When thumb and margins leave no room, high falls below low; std::max keeps the bounds in
    // order for std::clamp.
    const int centre = std::clamp(Along(x, y) - m_nMouseOffset, low, std::max(low, high));
    if (centre == PixelOfPosition(m_nPos)) return;
    SetPos(PositionOfPixel(centre));
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_SLIDER_MOVING, static_cast<win::WPARAM>(GetDlgCtrlID()), m_nPos);
}

void CSkinSlider::OnLButtonUp() {
    if (!m_bDragging) return;
    // The capture always goes, so that a busy parent cannot strand it; the
    // parent hears of the release only when it is not busy.
    const bool ignored = IgnoresMouse();
    ReleaseCapture();
    m_bDragging = false;
    // Brings back the normal thumb image in place of the one shown while dragging.
    Invalidate(FALSE);
    if (ignored) return;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_SLIDER_MOVED, static_cast<win::WPARAM>(GetDlgCtrlID()), m_nPos);
}

void CSkinSlider::DrawChannel(ui::CDC& dc, Skin& skin, int length) {
    const win::SIZE size = skin.image.GetSize();
    // Drawn at its own size when not stretched, vertical, already of the right length, or too
    // narrow to have a middle between its two ends.
    if (!m_bStretchChannel || m_bVertical || length == size.cx || size.cx <= 2 * kStretchEnd) {
        DrawSkin(dc, skin, 0, 0, size.cx, size.cy);
        return;
    }
    // Both ends as they are, the middle stretched.
    SourceDC image(skin.image);
    // A bitmap 100 wide shown 300 long has its middle 76 pixels stretched to 276. The pieces cover
    // 0 to 12, 12 to 288 and 288 to 300, without gap or overlap.
    const int middle = size.cx - 2 * kStretchEnd;
    const int shownMiddle = length - 2 * kStretchEnd;
    auto blit = [&](int x, int w, int sx, int sw) {
        if (skin.masked) {
            SourceDC mask(skin.mask);
            dc.StretchBlt(x, 0, w, size.cy, &mask, sx, 0, sw, size.cy, ui::SRCAND);
            dc.StretchBlt(x, 0, w, size.cy, &image, sx, 0, sw, size.cy, ui::SRCPAINT);
        } else {
            dc.StretchBlt(x, 0, w, size.cy, &image, sx, 0, sw, size.cy, ui::SRCCOPY);
        }
    };
    blit(0, kStretchEnd, 0, kStretchEnd);
    blit(kStretchEnd, shownMiddle, kStretchEnd, middle);
    blit(length - kStretchEnd, kStretchEnd, size.cx - kStretchEnd, kStretchEnd);
}

void CSkinSlider::OnPaint() {
    ui::CPaintDC paint(this);
    if (!paint.IsValid()) return;
    win::RECT client;
    GetClientRect(&client);
    CMemoryDC dc(&paint, &client);
    if (!dc.IsValid()) return;
    // Must come before the centre is worked out, because PixelOfPosition uses m_nDrawWidth.
    UpdateDrawWidth();
    const int centre = PixelOfPosition(m_nPos);
    if (m_bChannel) {
        DrawChannel(dc, m_channel, m_nDrawWidth);
        if (m_bChannelActive) {
            // The passed part, from the start to the thumb centre.
            QPainter* p = dc.GetPainter();
            p->save();
            // The active channel is drawn at full length and cut by the clip, so its picture lines
            // up with the channel below. The restore lifts the clip before the thumb is drawn.
            p->setClipRect(m_bVertical ? QRect(0, 0, m_nWidth, centre) : QRect(0, 0, centre, m_nHeight));
            DrawChannel(dc, m_channelActive, m_nDrawWidth);
            p->restore();
        }
    }
    if (m_bThumb) {
        // The whole channel is drawn anew in each paint, so the ground under
        // the previous thumb needs no keeping.
        const int x = m_bVertical ? (m_nWidth - m_nThumbWidth) / 2 : centre - m_nThumbWidth / 2;
        const int y = m_bVertical ? centre - m_nThumbHeight / 2 : (m_nHeight - m_nThumbHeight) / 2;
        Skin& thumb = m_bDragging && m_bThumbActive ? m_thumbActive : m_thumb;
        DrawSkin(dc, thumb, x, y, m_nThumbWidth, m_nThumbHeight);
        m_nThumbBgX = x;
        m_nThumbBgY = y;
    }
    m_bFocusRect = m_bFocus && m_bDrawFocusRect;
    if (m_bFocusRect) {
        ui::CPen dotted(ui::PS_DOT, 1, win::RGB(255, 255, 255));
        ui::CPen* oldPen = dc.SelectObject(&dotted);
        // The empty brush leaves the picture inside the frame visible. The old pen goes back
        // before the dotted one is destroyed at the end of the block.
        dc.SelectStockObject(ui::NULL_BRUSH);
        dc.Rectangle(client);
        dc.SelectObject(oldPen);
    }
}

ui::LRESULT CSkinSlider::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    // Reports the ground as erased, so no separate erase flickers before OnPaint.
    case win::WM_ERASEBKGND: return TRUE;
    case win::WM_SIZE: UpdateDrawWidth(); break;
    case win::WM_PAINT: OnPaint(); return 0;
    case win::WM_LBUTTONDOWN: OnLButtonDown(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)); return 0;
    case win::WM_MOUSEMOVE: OnMouseMove(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)); return 0;
    case win::WM_LBUTTONUP: OnLButtonUp(); return 0;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
        m_bFocus = msg == win::WM_SETFOCUS;
        Invalidate(FALSE);
        return 0;
    case win::WM_DESTROY:
        m_channel.Drop();
        m_channelActive.Drop();
        m_thumb.Drop();
        m_thumbActive.Drop();
        // A paint after this finds no skin to draw, and a window created again needs its bitmaps
        // set again.
        m_bChannel = m_bChannelActive = m_bThumb = m_bThumbActive = false;
        break;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace tavelo
