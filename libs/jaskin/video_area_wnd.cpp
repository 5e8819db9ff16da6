/*
 * Paints the video area through one back buffer that the window's paint message copies out. A new
 * picture goes through DrawPicture, which snapshots the layout, converts the I420 data, composes
 * it with frame and display text on the pane's own canvas, and copies that to the back buffer if
 * the slot is still the same. Repaint rebuilds the whole area from the layout, with background
 * bitmaps and the last recorded picture, which is kept so that it can be drawn again without its
 * source. The layout, zoom state, kept picture, canvases and back buffer each have their own lock.
 * Where locks nest, the layout's comes before the back buffer's and the kept picture's before the
 * zoom's.
 */
#include "libs/jaskin/video_area_wnd.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/tile_draw/dib_file.h"
#include "common/tile_draw/osd_paint.h"
#include "common/tile_draw/picture_size.h"
#include "imports/pelmet/dib_painter.h"
#include "libs/jaskin/jaskin_art.h"
#include "libs/jaskin/osd_fields.h"
#include "platform/media/color_convert.h"
#include "platform/ui/dc.h"
#include "platform/ui/gui_thread.h"

namespace jaskin {

namespace {

// Shows only where the area reaches beyond m_rcBounds, which Repaint fills with black afterwards.
const QColor kAreaStrip(184, 209, 243);

QRect ToQRect(const win::RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
int Width(const win::RECT& r) { return r.right - r.left; }
int Height(const win::RECT& r) { return r.bottom - r.top; }
bool SameRect(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// I420 has one chroma sample for each 2 x 2 pixels, hence the even sizes. The upper limits also
// protect Keep, which copies into a buffer of the maximum size without a check of its own.
bool PictureFits(const uint8_t* picture, int width, int height) {
    return picture && width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0 &&
           width <= CVideoAreaWnd::kMaxWidth && height <= CVideoAreaWnd::kMaxHeight;
}

// 704 x 480, 704 x 576, 360 x 240 and 360 x 288 keep their aspect in a band
// of the slot's width; every other size fills the slot.
bool IsBandPicture(int width, int height) {
    const uint32_t code = tile_draw::ResolutionCode(width, height);
    return code == 17 || code == 18 || code == 129 || code == 130;
}

// The picture in 32-bit BGR (QImage's own RGB32, which QPainter stretches
// without first converting the whole picture, as it must a 24-bit one), in
// a buffer of the drawing thread that the next picture reuses (each pane
// keeps only its composed slot); null when it cannot be converted.
const QImage* ConvertPicture(const uint8_t* i420, int width, int height) {
    struct Converted {
        std::vector<uint8_t> rgb;
        QImage image;
    };
    // One buffer for each thread, so a live picture and a repaint on different threads don't
    // overwrite each other's pixels. The returned pointer holds only until the same thread
    // converts again.
    thread_local Converted c;
    const size_t bytes = size_t(width) * height * 4;
    if (c.rgb.size() < bytes) {
        c.rgb.resize(bytes);
        // Growing the vector may move its storage, and the image only wraps the old address.
        // Emptying it forces a new wrapper below, even when the picture size is unchanged.
        c.image = QImage();
    }
    if (c.image.width() != width || c.image.height() != height)
        c.image = QImage(c.rgb.data(), width, height, width * 4, QImage::Format_RGB32);
    const media::PlanarPicture planes = media::I420Planes(const_cast<uint8_t*>(i420), width, height);
    if (!media::ConvertFromPlanar(planes, c.rgb.data(), width * 4, media::PackedFormat::BGR32, width, height, false))
        return nullptr;
    return &c.image;
}

// The picture (or its zoom part, in picture pixels) fitted into `dest`.
void DrawFitted(QPainter& p, const QImage& picture, const win::RECT& dest, const win::RECT* zoom) {
    const int w = picture.width(), h = picture.height();
    // Judged by the full picture size, so zooming in doesn't change how the picture is fitted.
    const bool band = IsBandPicture(w, h);
    // The canvas is reused, so the strips the band leaves free must be blackened or older pixels
    // would show there.
    if (band) p.fillRect(ToQRect(dest), Qt::black);
    win::RECT source = zoom ? *zoom : win::RECT{0, 0, w, h};
    const win::RECT place =
        band ? tile_draw::LetterboxRect(dest.left, dest.top, Width(dest), Height(dest), w, h, zoom ? &source : nullptr)
             : dest;
    if (Width(place) <= 0 || Height(place) <= 0 || Width(source) <= 0 || Height(source) <= 0) return;
    p.drawImage(ToQRect(place), picture, ToQRect(source));
}

}  // namespace

CVideoAreaWnd::CVideoAreaWnd(SharedLayout& shared, IVideoAreaOwner& owner) : m_shared(shared), m_owner(owner) {
    m_noSignal = tile_draw::LoadDibFile("Nosignal.bmp");
    m_logo = tile_draw::LoadDibFile("logo.bmp");
    m_loss = tile_draw::LoadDibFile("loss.bmp");
    // The order matters: DrawOsd takes 0 and 1 for the coloured speaker and dome, and 2 and 3 for
    // the grey ones.
    const win::UINT icons[] = {IDB_SPEAKER, IDB_DOME, IDB_SPEAKER_GREY, IDB_DOME_GREY};
    for (size_t i = 0; i < m_icons.size(); ++i) {
        const QImage icon = LoadJaskinBitmap(icons[i]);
        if (!icon.isNull()) m_icons[i] = tile_draw::BlackTransparent(icon);
    }
    // I420 takes one and a half bytes a pixel, so 704 x 576 needs 608256. The largest size is
    // allocated once, and Keep never has to resize.
    m_kept.copy.resize(size_t(kMaxWidth) * kMaxHeight * 3 / 2);
}

CVideoAreaWnd::~CVideoAreaWnd() { m_back.SetWindow(0); }

// ---- the layout as a pane sees it ----

CVideoAreaWnd::PaneView CVideoAreaWnd::ViewOf(int pane) const {
    // The caller holds m_shared.lock. The result is a copy, so composing can go on after the lock
    // is released while the layout changes.
    const CDivisionLayout& l = m_shared.layout;
    PaneView v;
    v.pane = pane;
    v.channel = l.m_paneMap[pane].channel;
    v.state = l.m_paneMap[pane].state;
    v.division = l.m_nDivision;
    v.slot = SlotOfPaneLocked(pane);
    // Moved to the origin, as the canvas and the back buffer start at 0,0 whatever the area's
    // place in its parent.
    v.area = win::RECT{0, 0, l.m_nAreaRight - l.m_nAreaLeft, l.m_nAreaBottom - l.m_nAreaTop};
    v.selected = l.m_nSelectedPane == pane;
    v.hasPicture = l.m_bHasPicture[pane] != 0;
    v.drawingEnabled = l.m_bDrawingEnabled != 0;
    v.osd = l.m_osd[pane];
    return v;
}

win::RECT CVideoAreaWnd::SlotOfPaneLocked(int pane) const {
    const CDivisionLayout& l = m_shared.layout;
    // SlotOfPane's result is used as an index, so a pane off the page is turned away first.
    // Callers see it as an empty rectangle.
    if (!l.IsVisible(pane)) return win::RECT{0, 0, 0, 0};
    return l.m_rcSlots[l.SlotOfPane(pane)];
}

// Tells whether a snapshot still matches the layout; the caller holds m_shared.lock.
bool CVideoAreaWnd::SameSlot(const PaneView& view) const {
    const CDivisionLayout& l = m_shared.layout;
    return l.m_nDivision == view.division && SameRect(SlotOfPaneLocked(view.pane), view.slot);
}

// ---- pictures ----

void CVideoAreaWnd::Compose(PaneCanvas& c, const QImage& picture, const PaneView& v, long time, const win::RECT* zoom,
                            bool dragBand) {
    // The caller holds the lock that guards this canvas, but not m_zoomLock, which GetDragRect
    // takes below.
    const bool single = v.division == 1;
    // Single view composes the whole area, the other divisions the slot.
    const win::RECT canvas = single ? v.area : win::RECT{0, 0, Width(v.slot), Height(v.slot)};
    // In canvas coordinates: a slot at 320,240,640,480 gets a canvas of 320 x 240 and is drawn at
    // 0,0, while single view keeps the slot's place within the area.
    const win::RECT pane = single ? v.slot : canvas;
    if (Width(canvas) <= 0 || Height(canvas) <= 0) return;
    if (c.image.width() != Width(canvas) || c.image.height() != Height(canvas))
        c.image = QImage(Width(canvas), Height(canvas), QImage::Format_RGB32);
    QPainter p(&c.image);
    if (single) p.fillRect(ToQRect(canvas), Qt::black);
    DrawFitted(p, picture, pane, zoom);
    if (single) {
        if (dragBand) {
            // The band is in area coordinates, and the single-view canvas covers the whole area,
            // so no offset is needed.
            const win::RECT d = GetDragRect();
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, 1));
            p.drawRect(d.left, d.top, Width(d), Height(d));
        }
    } else {
        tile_draw::DrawRectFrame(p, pane, false);
        if (v.selected) tile_draw::DrawRectFrame(p, pane, true);
    }
    // Last, so that the picture and the frame don't cover the text and icons.
    DrawOsd(p, pane, v, time);
}

// Fills `zoom` only when it returns true. The zoom belongs to one pane, so asking for another
// pane, as after a page change in single view, ends it and puts the drag state back to idle.
bool CVideoAreaWnd::ZoomFor(int pane, win::RECT* zoom) {
    std::lock_guard lock(m_zoomLock);
    if (!m_bZoomOn) return false;
    if (m_nZoomedPane != pane) {
        m_bZoomOn = false;
        m_rcDrag = win::RECT{1, 1, 2, 2};
        m_bDragActive = m_bDragValid = false;
        m_bZoomArmed = true;
        m_nZoomedPane = -1;
        return false;
    }
    *zoom = m_rcZoomSource;
    return true;
}

// The size must have passed PictureFits. Pixels and sizes change under one lock, so ComposeKept
// can't read one picture with the measures of another.
void CVideoAreaWnd::Keep(int pane, const uint8_t* i420, int width, int height, long time, uint8_t refed) {
    std::lock_guard lock(m_keptLock);
    std::memcpy(m_kept.copy.data(), i420, size_t(width) * height * 3 / 2);
    m_kept.kept = true;
    m_kept.pane = pane;
    m_kept.width = width;
    m_kept.height = height;
    m_kept.time = time;
    m_kept.refed = refed;
}

void CVideoAreaWnd::DrawPicture(int pane, const uint8_t* i420, int width, int height, long time, bool playback) {
    if (pane < 0 || pane >= kPanes || !PictureFits(i420, width, height)) return;
    PaneView view;
    {
        std::lock_guard lock(m_shared.lock);
        // Checked here to spare the conversion of a picture that can't be shown, and again before
        // the copy, because the layout lock is not held in between.
        if (!m_shared.layout.IsDrawable(pane, true, playback)) return;
        if (playback) m_shared.layout.SetPaneState(pane, TILE_STATE_VIDEO);
        view = ViewOf(pane);
    }
    // OnLButtonUp needs these to turn a band on the screen into picture pixels.
    m_picWidth[pane] = width;
    m_picHeight[pane] = height;
    const bool single = view.division == 1;
    if (!single) m_nSingleWidth = m_nSingleHeight = 0;
    win::RECT zoom;
    bool zoomed = false, dragBand = false;
    if (single) {
        {
            std::lock_guard lock(m_zoomLock);
            // Not armed means a new drag is in progress, so the picture is measured but not drawn.
            if (m_bZoomOn && !m_bZoomArmed) {
                m_nSingleWidth = width;
                m_nSingleHeight = height;
                return;
            }
            dragBand = m_bDragValid;
        }
        // Outside the block above, since ZoomFor locks m_zoomLock itself.
        zoomed = ZoomFor(pane, &zoom);
    }
    PaneCanvas& c = m_canvas[size_t(pane)];
    // Held to the end, so two pictures for the same pane can't mix on its canvas; other panes draw
    // at the same time.
    std::lock_guard canvasLock(c.lock);
    const QImage* picture = ConvertPicture(i420, width, height);
    if (!picture) return;
    // Kept before the late check below, so a picture that misses its slot can still be drawn by
    // the next Repaint.
    if (playback && OsdByteOf(view.osd, OSD_PLAYBACK))
        Keep(pane, i420, width, height, time, OsdByteOf(view.osd, OSD_REFED));
    Compose(c, *picture, view, time, zoomed ? &zoom : nullptr, dragBand);
    const win::RECT at = single ? view.area : view.slot;
    {
        // The check and the copy share one lock, so the layout can't move the slot between them.
        std::lock_guard lock(m_shared.lock);
        // A slot changed meanwhile, or the pane left the page: the picture is late.
        if (!m_shared.layout.IsDrawable(pane, true, playback) || !SameSlot(view)) return;
        BlitToBack(c.image, at);
    }
    m_back.Present(&at);
    if (single) {
        m_nSingleWidth = width;
        m_nSingleHeight = height;
    }
}

// The caller holds m_shared.lock, and the back buffer is locked inside it. Code holding the back
// buffer must therefore not ask for the layout lock, or the two threads could wait for each other.
void CVideoAreaWnd::BlitToBack(const QImage& image, const win::RECT& at) {
    ui::CBackBuffer::Lock lock(m_back);
    const CDivisionLayout& l = m_shared.layout;
    // At least 1 x 1, so an area without size doesn't ask for an empty bitmap.
    const int w = std::max(1, l.m_nAreaRight - l.m_nAreaLeft), h = std::max(1, l.m_nAreaBottom - l.m_nAreaTop);
    ui::CBitmap& back = lock.Prepare(w, h);
    if (back.IsNull()) return;
    QPainter painter(&back.GetImage());
    painter.drawImage(at.left, at.top, image);
}

// ---- the kept recorded picture ----

void CVideoAreaWnd::DropKeptPicture(bool invalidate) {
    // Stays -1 when nothing was kept, and then the layout is left alone.
    int pane = -1;
    {
        std::lock_guard lock(m_keptLock);
        if (m_kept.kept) {
            pane = m_kept.pane;
            // Clears just the part in use, so it has to run before the sizes are zeroed.
            std::memset(m_kept.copy.data(), 0, size_t(m_kept.width) * m_kept.height * 3 / 2);
            m_kept.kept = false;
            m_kept.pane = -1;
            m_kept.width = m_kept.height = 0;
            m_kept.time = 0;
            m_kept.refed = 0;
        }
    }
    m_nDateCx = m_nDateCy = 0;
    if (pane < 0) return;
    win::RECT slot;
    {
        // Taken only after m_keptLock is released, so the two are not held together here.
        std::lock_guard lock(m_shared.lock);
        m_shared.layout.m_bHasPicture[pane] = 0;
        m_shared.layout.SetPaneState(pane, TILE_STATE_VIDEO);
        slot = SlotOfPaneLocked(pane);
    }
    // A pane off the page has an empty slot and nothing to repaint.
    if (invalidate && Width(slot) > 0) {
        // One pixel more on each side; Repaint cuts off what falls outside the area, so
        // -1,-1,321,241 becomes 0,0,321,241 in a larger one.
        const win::RECT grown{slot.left - 1, slot.top - 1, slot.right + 1, slot.bottom + 1};
        RequestRepaint(&grown);
    }
}

// Draws the kept picture afresh for the current slot, zoom and band. It returns false, leaving
// `out` untouched, if the picture belongs to another pane or the pane is no longer marked as
// playback.
bool CVideoAreaWnd::ComposeKept(const PaneView& view, QImage* out) {
    std::lock_guard lock(m_keptLock);
    if (!m_kept.kept || m_kept.pane != view.pane || !OsdByteOf(view.osd, OSD_PLAYBACK)) return false;
    const QImage* picture = ConvertPicture(m_kept.copy.data(), m_kept.width, m_kept.height);
    if (!picture) return false;
    win::RECT zoom;
    bool dragBand = false;
    if (view.division == 1) {
        std::lock_guard zoomLock(m_zoomLock);
        dragBand = m_bDragValid;
    }
    const bool zoomed = view.division == 1 && ZoomFor(view.pane, &zoom);
    // m_keptCanvas is guarded by m_keptLock. The image handed out shares its pixels only until the
    // canvas is painted again, when QImage makes its own copy.
    Compose(m_keptCanvas, *picture, view, m_kept.time, zoomed ? &zoom : nullptr, dragBand);
    *out = m_keptCanvas.image;
    return true;
}

bool CVideoAreaWnd::HasKeptPicture() const {
    std::lock_guard lock(m_keptLock);
    return m_kept.kept;
}

int CVideoAreaWnd::GetKeptPane() const {
    std::lock_guard lock(m_keptLock);
    return m_kept.kept ? m_kept.pane : -1;
}

// Zero after DropKeptPicture.
long CVideoAreaWnd::GetKeptTime() const {
    std::lock_guard lock(m_keptLock);
    return m_kept.time;
}

// ---- painting the area ----

void CVideoAreaWnd::Repaint(const win::RECT* rect) {
    // Repaint always composes the whole area in m_view; `rect` only limits what is copied and
    // presented. m_view has no lock, so other threads come through RequestRepaint.
    if (!m_hWnd || !m_owner.IsInitialised()) return;
    std::vector<PaneView> views;
    win::RECT bounds, area;
    {
        std::lock_guard lock(m_shared.lock);
        CDivisionLayout& l = m_shared.layout;
        if (!l.m_bDrawingEnabled) return;
        bounds = l.m_rcBounds;
        area = win::RECT{0, 0, l.m_nAreaRight - l.m_nAreaLeft, l.m_nAreaBottom - l.m_nAreaTop};
        const int count = std::clamp(l.m_nDivision, 0, kPanes);
        views.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const int pane = (l.m_nStart + i) % kPanes;
            const int state = l.m_paneMap[pane].state;
            // Each other state becomes plain video here, before the snapshot, so the pane gets the
            // no-signal background until a picture is drawn over it.
            if (state != TILE_STATE_EMPTY && state != TILE_STATE_CAMERA_OFF && state != TILE_STATE_COVERT)
                l.SetPaneState(pane, TILE_STATE_VIDEO);
            views.push_back(ViewOf(pane));
        }
    }
    if (Width(area) <= 0 || Height(area) <= 0) return;
    if (m_view.width() != Width(area) || m_view.height() != Height(area))
        m_view = QImage(Width(area), Height(area), QImage::Format_RGB32);
    QPainter p(&m_view);
    p.fillRect(ToQRect(area), kAreaStrip);
    p.fillRect(ToQRect(bounds), Qt::black);
    ui::CDC dc;
    // PaintDib wants a device context, so the same painter is wrapped in one and both draw into
    // m_view.
    dc.AttachPainter(&p);
    for (const PaneView& v : views) {
        const std::vector<uint8_t>& dib = (v.state == TILE_STATE_EMPTY || v.state == TILE_STATE_COVERT) ? m_logo
                                          : v.state == TILE_STATE_CAMERA_OFF                            ? m_loss
                                                                                                        : m_noSignal;
        PaintDib(&dc, &v.slot, dib.empty() ? nullptr : dib.data(), uint32_t(dib.size()));
        // Time 0 lies in 1970, and DrawOsd shows only dates after 2000, so a recorded pane gets no
        // date here. The kept picture brings its own.
        if (v.state == TILE_STATE_CAMERA_OFF || v.state == TILE_STATE_VIDEO) DrawOsd(p, v.slot, v, 0);
        tile_draw::DrawRectFrame(p, v.slot, false);
        if (v.selected) tile_draw::DrawRectFrame(p, v.slot, true);
        QImage kept;
        // Drawn last in the loop, over background and frame, as it already contains its own frame
        // and text.
        if (ComposeKept(v, &kept)) {
            const win::RECT at = v.division == 1 ? v.area : v.slot;
            p.drawImage(at.left, at.top, kept);
        }
    }
    // Painting must be finished before m_view is read as a source below.
    p.end();
    const win::RECT whole = area;
    const win::RECT part =
        rect ? win::RECT{std::max<int>(rect->left, 0), std::max<int>(rect->top, 0),
                         std::min<int>(rect->right, whole.right), std::min<int>(rect->bottom, whole.bottom)}
             : whole;
    if (Width(part) <= 0 || Height(part) <= 0) return;
    {
        ui::CBackBuffer::Lock lock(m_back);
        ui::CBitmap& back = lock.Prepare(Width(whole), Height(whole));
        if (back.IsNull()) return;
        QPainter out(&back.GetImage());
        // Only this part is replaced; pictures already in the back buffer outside it stay as they
        // are.
        out.drawImage(ToQRect(part), m_view, ToQRect(part));
    }
    m_back.SetWindow(m_hWnd);
    m_back.Present(rect ? &part : nullptr);
}

void CVideoAreaWnd::RequestRepaint(const win::RECT* rect) {
    if (ui::IsGuiThread()) {
        Repaint(rect);
        return;
    }
    // The handle and a copy of the rectangle are captured, since the caller's rectangle may be
    // gone when the call runs.
    const win::HWND self = m_hWnd;
    const bool whole = rect == nullptr;
    const win::RECT r = rect ? *rect : win::RECT{0, 0, 0, 0};
    ui::RunOnGuiThread([self, whole, r] {
        // Looked up again by handle: if the window has been destroyed meanwhile, the cast gives
        // null and the request lapses.
        if (auto* wnd = dynamic_cast<CVideoAreaWnd*>(ui::CWnd::FromHandle(self))) wnd->Repaint(whole ? nullptr : &r);
    });
}

// Repaints directly, so it belongs on the GUI thread, unlike RequestRepaint.
void CVideoAreaWnd::InvalidatePane(int pane) {
    win::RECT slot;
    {
        std::lock_guard lock(m_shared.lock);
        if (!m_shared.layout.IsVisible(pane)) return;
        slot = SlotOfPaneLocked(pane);
    }
    const win::RECT grown{slot.left - 1, slot.top - 1, slot.right + 1, slot.bottom + 1};
    Repaint(&grown);
}

// Draws the frame straight into the back buffer, so a changed selection doesn't wipe the live
// picture as Repaint would. A pane of -1, one off the page, and single view, which has no frames,
// are ignored.
void CVideoAreaWnd::RedrawFrame(int pane) {
    win::RECT slot;
    bool selected;
    {
        std::lock_guard lock(m_shared.lock);
        const CDivisionLayout& l = m_shared.layout;
        if (pane < 0 || l.m_nDivision == 1 || !l.IsVisible(pane)) return;
        slot = SlotOfPaneLocked(pane);
        selected = l.m_nSelectedPane == pane;
    }
    {
        // The layout lock is already released here, which keeps to the order BlitToBack needs.
        ui::CBackBuffer::Lock lock(m_back);
        ui::CBitmap& back = lock.Bitmap();
        if (back.IsNull()) return;
        QPainter p(&back.GetImage());
        tile_draw::DrawRectFrame(p, slot, false);
        if (selected) tile_draw::DrawRectFrame(p, slot, true);
    }
    m_back.Present(&slot);
}

QImage CVideoAreaWnd::GetPicture() {
    ui::CBackBuffer::Lock lock(m_back);
    // A deep copy, so later drawing in the back buffer doesn't change the caller's image; an empty
    // image when there is no bitmap.
    return lock.Bitmap().IsNull() ? QImage() : lock.Bitmap().GetImage().copy();
}

// ---- zoom state ----

void CVideoAreaWnd::ResetZoom() {
    // m_rcZoomSource keeps its old value, which counts only while m_bZoomOn is set.
    std::lock_guard lock(m_zoomLock);
    m_bZoomOn = false;
    m_rcDrag = win::RECT{1, 1, 2, 2};
    m_bDragActive = m_bDragValid = false;
    m_bZoomArmed = true;
    m_nZoomedPane = -1;
}

bool CVideoAreaWnd::IsZoomed() const {
    std::lock_guard lock(m_zoomLock);
    return m_bZoomOn;
}

win::RECT CVideoAreaWnd::GetZoomSource() const {
    std::lock_guard lock(m_zoomLock);
    return m_rcZoomSource;
}

win::RECT CVideoAreaWnd::GetDragRect() const {
    std::lock_guard lock(m_zoomLock);
    return m_rcDrag;
}

int CVideoAreaWnd::GetZoomedPane() const {
    std::lock_guard lock(m_zoomLock);
    return m_nZoomedPane;
}

// ---- messages ----

win::BOOL CVideoAreaWnd::PreTranslateMessage(win::MSG* msg) {
    // TRUE ends the handling here, so F10 and keys pressed with Alt go no further.
    if (msg && msg->message == win::WM_SYSKEYDOWN) return TRUE;
    return ui::CWnd::PreTranslateMessage(msg);
}

win::LRESULT CVideoAreaWnd::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // The halves are signed: with the mouse captured, a pointer left of or above the window gives
    // negative values, so 0xFFFF must read as -1, not 65535.
    const int x = static_cast<short>(lParam & 0xFFFF), y = static_cast<short>((lParam >> 16) & 0xFFFF);
    switch (msg) {
    case win::WM_CREATE: m_back.SetWindow(m_hWnd); break;
    case win::WM_PAINT:
        // Only copies the finished back buffer; nothing is composed during a paint message.
        if (QPainter* painter = CurrentPainter()) m_back.PaintTo(*painter);
        return 0;
    // Says the background is erased, which avoids a flash before the back buffer covers it all.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_LBUTTONDOWN: OnLButtonDown(x, y); return 0;
    case win::WM_MOUSEMOVE: OnMouseMove(wParam, x, y); return 0;
    case win::WM_LBUTTONUP: OnLButtonUp(x, y); return 0;
    case win::WM_LBUTTONDBLCLK: OnLButtonDblClk(x, y); return 0;
    case win::WM_RBUTTONDOWN: OnRButtonDown(); return 0;
    // Detaches the back buffer from the window before the base class handles the message.
    case win::WM_DESTROY: m_back.SetWindow(0); break;
    default: break;
    }
    return ui::CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace jaskin
