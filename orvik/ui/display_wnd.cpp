/*
 * Paints the video tiles into a back image that WM_PAINT shows, and turns mouse input into tile
 * selection, digital zoom and smart-search areas. New pictures enter through PaintGdi, which draws
 * picture and OSD itself, or PaintOverlay, which hands the picture to the overlay renderer and
 * draws just the OSD. Compose rebuilds the whole view on the GUI thread, and Redraw gets it there
 * from other threads. The GUI thread and the painting worker each have a Composer, while
 * m_stateLock guards the drag, zoom and area rectangles they share.
 */
#include "orvik/ui/display_wnd.h"

#include <QPainter>

#include <algorithm>
#include <thread>

#include "common/tile_draw/osd_paint.h"
#include "common/tile_draw/placeholder_caption.h"
#include "orvik/core/favorite_store.h"
#include "common/media/frame_pool.h"
#include "orvik/ui/display_geometry.h"
#include "platform/media/color_convert.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/ui/dib.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/clock.h"
#include "platform/win/win_messages.h"

namespace orvik {

namespace {

constexpr int kF4 = 0x73;
constexpr int kLButton = 0x0001;

QRect ToQRect(const win::RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
int Width(const win::RECT& r) { return r.right - r.left; }
int Height(const win::RECT& r) { return r.bottom - r.top; }

// An empty or unreadable bitmap gives a null image, which Compose skips. The rest become RGB32,
// the format of the view they are drawn into, so drawing needs no conversion each time.
QImage DibToImage(const std::vector<uint8_t>& dib) {
    QImage image;
    if (dib.empty() || !ui::PackedDibToImage(dib.data(), dib.size(), &image)) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

CDisplayWnd::CDisplayWnd(CTileMap& tiles, ITileMapHost& sites, CFrameFlags& flags, IMainWindow& main, OsdSwitches& osd)
    : m_tiles(tiles), m_sites(sites), m_flags(flags), m_main(main), m_osd(osd) {
    // No local hour equals -1, so no date is marked as repeated until SetRepeatedHour is called.
    for (auto& h : m_repeatedHour) h = -1;
    // Room for the largest 24-bit picture. A 32-bit one takes four bytes a pixel instead of three,
    // so PaintGdi may still enlarge the buffer.
    m_guiComposer.rgb.resize(size_t(kMaxWidth) * kMaxHeight * 3 + 1);
    m_workerComposer.rgb.resize(size_t(kMaxWidth) * kMaxHeight * 3 + 1);
    LoadOsdIcons();
}

void CDisplayWnd::LoadOsdIcons() {
    // The order must match the ICON_ indices by which RenderOsdScene picks an icon.
    constexpr win::UINT ids[ICON_COUNT] = {188, 192, 190, 191};
    for (int i = 0; i < ICON_COUNT; ++i) {
        const QImage icon = ui::LoadBitmapResource(ids[i]);
        m_icons[size_t(i)] = icon.isNull() ? QImage() : tile_draw::BlackTransparent(icon);
    }
}

CDisplayWnd::~CDisplayWnd() { m_back.SetWindow(0); }

void CDisplayWnd::SetPlaceholders(std::vector<uint8_t> displayBack, std::vector<uint8_t> logo,
                                  std::vector<uint8_t> loss) {
    m_displayBack = DibToImage(displayBack);
    m_logo = DibToImage(logo);
    m_loss = DibToImage(loss);
}

// Relabels the loaded images in place, so it has to follow SetPlaceholders, which replaces them. A
// text equal to the built-in default leaves its picture as loaded.
void CDisplayWnd::SetPlaceholderCaptions(const QString& waiting, const QString& loss) {
    using tile_draw::PlaceholderKind;
    const auto relabel = [](QImage& picture, const QString& text, PlaceholderKind kind) {
        if (!picture.isNull() && text != QString::fromUtf16(tile_draw::CaptionOf(kind).defaultText))
            picture = tile_draw::RelabelPlaceholder(picture, text, kind);
    };
    relabel(m_displayBack, waiting, PlaceholderKind::Waiting);
    relabel(m_loss, loss, PlaceholderKind::Loss);
}

void CDisplayWnd::SetRepeatedHour(int channel, int hour) {
    if (channel >= 0 && channel < kChannels) m_repeatedHour[channel] = hour;
}

// Gives each side its own buffers, so painting needs no lock on them. This holds for one painting
// thread besides the GUI thread; two would share the worker's buffers.
CDisplayWnd::Composer& CDisplayWnd::ComposerOfThisThread() {
    return ui::IsGuiThread() ? m_guiComposer : m_workerComposer;
}

// Odd sizes are refused because I420 stores its colour planes at half the width and half the
// height.
bool CDisplayWnd::PictureFits(int channel, const uint8_t* picture, int width, int height) const {
    return channel >= 0 && channel < kChannels && picture && width > 0 && height > 0 && width % 2 == 0 &&
           height % 2 == 0 && width <= kMaxWidth && height <= kMaxHeight;
}

bool CDisplayWnd::MainModeIsRecorded() const {
    const int mode = m_flags.m_nScreenMode;
    return mode == SCREEN_PLAYBACK || mode == SCREEN_BACKUP;
}

bool CDisplayWnd::IsPlaybackShown(int channel) const {
    const PlaybackTileRecord play = m_tiles.GetPlaybackTile();
    return (play.active && play.tile == channel) || MainModeIsRecorded();
}

// Remembers that the tile holds a recorded picture and its time. Compose then fetches the picture
// from the pool instead of leaving the placeholder there, and gives the time to the OSD.
void CDisplayWnd::RecordPlayback(int channel, uint32_t frameTime, int recorded) {
    if (m_main.GetEngineState() != 0 && IsPlaybackShown(channel) && recorded) {
        m_playTime[channel] = frameTime;
        m_playFlag[channel] = 1;
    }
}

win::RECT CDisplayWnd::SingleViewRect() const {
    // During a search the single view is taken from the origin: a view of {10, 20, 714, 500}
    // becomes {0, 0, 704, 480}.
    if (MainModeIsRecorded() && m_flags.m_nSearchKind != 0) {
        const win::RECT v = m_tiles.GetViewRect();
        return win::RECT{0, 0, Width(v), Height(v)};
    }
    return m_tiles.GetViewRect();
}

// The zoom source for a single-tile picture; false without a zoom on it.
bool CDisplayWnd::ZoomSourceFor(int channel, int width, int height, win::RECT* source) {
    if (!m_bZoomed) return false;
    // A zoom belongs to the channel it was dragged on and is dropped as soon as another channel
    // fills the single view.
    if (m_nZoomChannel != channel) {
        ResetDragZoom();
        return false;
    }
    const win::RECT tile = m_tiles.GetTileRect(0);
    std::lock_guard lock(m_stateLock);
    int dy = tile.top;
    // These sizes have half the lines of a full picture, so the vertical offset is halved too: a
    // tile top of 8 adds 4.
    if ((width == 640 || width == 704 || width == 720) && (height == 288 || height == 240)) dy /= 2;
    *source = win::RECT{m_zoom.left + tile.left, m_zoom.top + dy, m_zoom.right + tile.left, m_zoom.bottom + dy};
    return true;
}

// Copies a finished tile into the back image and presents that rectangle. The inner block gives up
// the back buffer's lock before Present is called.
void CDisplayWnd::BlitToBack(const QImage& image, const win::RECT& at) {
    {
        ui::CBackBuffer::Lock lock(m_back);
        const win::RECT view = m_tiles.GetViewRect();
        ui::CBitmap& back = lock.Prepare(std::max(view.right, 1), std::max(view.bottom, 1));
        QPainter painter(&back.GetImage());
        painter.drawImage(at.left, at.top, image);
    }
    ++m_nComposed;
    m_back.Present(&at);
}

// Paints one picture with QPainter: converts the I420 planes to RGB, scales them into a tile
// image, adds frame or search marks and the OSD, and copies the result to the back image. It runs
// for new pictures and, through RepaintFromPool with recorded set to 0, for stored ones.
void CDisplayWnd::PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                           uint32_t) {
    if (!PictureFits(channel, picture, width, height) || !m_tiles.IsTileActive(channel, 1, recorded)) return;
    // While this is set, Compose does not repaint the channel from the pool. Each return below
    // must set it back to -1, or the channel would stay excluded.
    if (recorded) m_lastGdiPlayback = channel;
    m_picWidth[channel] = width;
    m_picHeight[channel] = height;
    Composer& c = ComposerOfThisThread();
    // 32-bit pixels (QImage's RGB32), which QPainter stretches without first
    // converting the whole picture as it must 24-bit ones; the colour
    // adjustment works on 24-bit pixels, so an adjusted picture stays 24-bit.
    const bool adjust = m_flags.m_bAdjustPicture && MainModeIsRecorded();
    const media::PackedFormat format = adjust ? media::PackedFormat::BGR24 : media::PackedFormat::BGR32;
    const QImage::Format imageFormat = adjust ? QImage::Format_BGR888 : QImage::Format_RGB32;
    // Rows are packed without padding, so 1280 pixels take 5120 bytes in 32-bit form and 3840 in
    // 24-bit form. The QImage below must be given this stride, as its default would round rows up
    // to four bytes.
    const int stride = width * media::BytesPerPixel(format);
    if (c.rgb.size() < size_t(stride) * height) c.rgb.resize(size_t(stride) * height);
    const media::PlanarPicture planes = media::I420Planes(const_cast<uint8_t*>(picture), width, height);
    if (!media::ConvertFromPlanar(planes, c.rgb.data(), stride, format, width, height, false)) {
        m_lastGdiPlayback = -1;
        return;
    }
    if (adjust) m_adjust.AdjustRgbPicture(channel, width, height, c.rgb.data());
    // The QImage only refers to c.rgb and copies nothing. It has to be made again when size or
    // format changes, and also when the resize above has moved the buffer.
    if (c.picture.width() != width || c.picture.height() != height || c.picture.format() != imageFormat ||
        c.picture.constBits() != c.rgb.data())
        c.picture = QImage(c.rgb.data(), width, height, stride, imageFormat);

    const bool single = m_tiles.GetSplitCount() == 1;
    const win::RECT dest = single ? SingleViewRect() : TileRectOf(channel);
    const int w = Width(dest), h = Height(dest);
    if (w <= 0 || h <= 0) {
        m_lastGdiPlayback = -1;
        return;
    }
    if (c.tile.width() != w || c.tile.height() != h) c.tile = QImage(w, h, QImage::Format_RGB32);
    QPainter painter(&c.tile);
    win::RECT zoom;
    const bool zoomed = single && ZoomSourceFor(channel, width, height, &zoom);
    win::RECT place = CalcPictureRect(0, 0, w, h, width, height, zoomed ? &zoom : nullptr);
    // Tested after CalcPictureRect because that call may change the zoom rectangle; an empty one
    // leaves the tile black.
    const bool drawn = !zoomed || (Width(zoom) > 0 && Height(zoom) > 0);
    // Black where the picture does not cover the tile (letterbox bars).
    if (drawn) {
        // Each far edge is clamped to at least the near one, so no strip gets a negative size. A
        // place of {0, 37, 400, 262} in a 400 by 300 tile gives bars of 37 and 38 lines and none
        // at the sides.
        const int l = std::clamp<int>(place.left, 0, w), r = std::clamp<int>(place.right, l, w);
        const int t = std::clamp<int>(place.top, 0, h), b = std::clamp<int>(place.bottom, t, h);
        // The tile image is reused, so a bar left unpainted would show remains of the previous
        // picture. Filling just the bars saves clearing the area the picture covers anyway.
        if (t > 0) painter.fillRect(0, 0, w, t, Qt::black);
        if (b < h) painter.fillRect(0, b, w, h - b, Qt::black);
        if (l > 0) painter.fillRect(0, t, l, b - t, Qt::black);
        if (r < w) painter.fillRect(r, t, w - r, b - t, Qt::black);
    } else {
        painter.fillRect(0, 0, w, h, Qt::black);
    }
    if (zoomed && drawn) painter.drawImage(ToQRect(place), c.picture, ToQRect(zoom));
    else if (drawn) painter.drawImage(ToQRect(place), c.picture);
    RecordPlayback(channel, frameTime, recorded);
    // The layout may have changed on another thread during conversion and scaling; a picture whose
    // tile is gone must not reach the back image.
    if (!m_tiles.IsTileActive(channel, 1, recorded)) {
        m_lastGdiPlayback = -1;
        return;
    }
    if (!single) {
        DrawTileFrame(painter, channel, win::RECT{0, 0, w, h});
    } else {
        // In search kind 3 a painted picture is what unlocks area drawing: OnLButtonDown refuses
        // it until this flag is set. Grid and area are drawn in engine states 0 and 1, while the
        // page is told in every state but 0.
        if (MainModeIsRecorded() && m_flags.m_nSearchKind == 3) {
            m_bAreaEditAllowed = 1;
            const int state = m_main.GetEngineState();
            TILE_MAP_ENTRY entry{};
            if ((state == 0 || state == 1) && m_tiles.GetTileEntry(channel, &entry))
                DrawSmartOverlay(painter, entry.site);
            if (m_main.GetEngineState() != 0 && m_main.GetSmartTab()) m_main.GetSmartTab()->EnterAreaEditing();
        }
        if (m_bZoomDrag) {
            // The drag is kept in window coordinates and the tile image starts at 0, so the tile's
            // origin is subtracted.
            const win::RECT band = GetDragRect();
            painter.setPen(QPen(QColor(255, 0, 0), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(band.left - dest.left, band.top - dest.top, Width(band), Height(band));
        }
        m_lastSingleWidth = width;
        m_lastSingleHeight = height;
    }
    if (!single) m_lastSingleWidth = m_lastSingleHeight = 0;
    // Drawn last so that the texts lie above the picture and the search marks.
    DrawOsd(channel, painter, win::RECT{0, 0, w, h}, frameTime, false);
    painter.end();
    BlitToBack(c.tile, dest);
    if (recorded) m_lastGdiPlayback = -1;
}

// Shows one picture through the overlay renderer, which scales it itself. The back image is
// touched only for the OSD of recorded pictures; a live picture returns before that step.
void CDisplayWnd::PaintOverlay(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime,
                               int recorded, uint32_t) {
    if (!PictureFits(channel, picture, width, height) || !m_tiles.IsTileActive(channel, 1, recorded)) return;
    m_picWidth[channel] = width;
    m_picHeight[channel] = height;
    const bool single = m_tiles.GetSplitCount() == 1;
    const win::RECT dest = single ? SingleViewRect() : TileRectOf(channel);
    win::RECT zoom;
    const bool zoomed = single && ZoomSourceFor(channel, width, height, &zoom);
    if (single && !zoomed && MainModeIsRecorded() && m_flags.m_nSearchKind == 3) m_bAreaEditAllowed = 1;
    if (!single) m_lastSingleWidth = m_lastSingleHeight = 0;
    // Stays TRUE without a renderer, so a missing overlay does not trigger a reset.
    win::BOOL ok = TRUE;
    if (m_pOverlay) {
        std::lock_guard lock(m_renderLock);
        ok = m_pOverlay->Render(dest, const_cast<uint8_t*>(picture), width, height, channel, zoomed ? &zoom : nullptr,
                                0);
    }
    // Runs after m_renderLock has been released at the end of the block above.
    if (!ok) m_main.ResetOverlay(1);
    if (single && !m_bOsd) return;
    if (m_main.GetEngineState() == 0 || !IsPlaybackShown(channel)) {
        if (single) m_lastSingleWidth = width, m_lastSingleHeight = height;
        return;
    }
    RecordPlayback(channel, frameTime, recorded);
    if (single && m_flags.m_nSearchKind == 3 && m_main.GetSmartTab()) m_main.GetSmartTab()->EnterAreaEditing();
    // Throttled OSD: the same picture's OSD at most once a second.
    const uint32_t now = win::ClockGetTickCount();
    // The first timed picture after an untimed spell composes the whole view, instead of drawing
    // this tile's OSD alone.
    if (m_osdTime[channel] == 0 && frameTime != 0) {
        m_osdTick[channel] = now;
        m_osdTime[channel] = frameTime;
        Redraw();
    } else if (frameTime == 0) {
        // Without a frame time there is nothing to draw; storing 0 makes the next timed picture
        // take the branch above.
        m_osdTick[channel] = now;
        m_osdTime[channel] = 0;
    } else if (!(frameTime == m_osdTime[channel] && now - m_osdTick[channel] <= 1000)) {
        // Reached for a new frame time, or the same one after more than 1000 ms: last drawn at
        // tick 5000, it is skipped at 5900 and drawn at 6100. The unsigned difference stays right
        // when the tick counter wraps.
        m_osdTick[channel] = now;
        m_osdTime[channel] = frameTime;
        Composer& c = ComposerOfThisThread();
        const int w = Width(dest), h = Height(dest);
        if (w > 0 && h > 0) {
            if (c.tile.width() != w || c.tile.height() != h) c.tile = QImage(w, h, QImage::Format_RGB32);
            // Filled with the overlay's colour key, so the picture shows through wherever the OSD
            // leaves the tile untouched.
            c.tile.fill(QColor(1, 0, 1));
            QPainter painter(&c.tile);
            DrawOsd(channel, painter, win::RECT{0, 0, w, h}, frameTime, true);
            painter.end();
            BlitToBack(c.tile, dest);
        }
    }
    if (single) m_lastSingleWidth = width, m_lastSingleHeight = height;
}

// A one-pixel frame round the tile: white, red on the selected tile.
void CDisplayWnd::DrawTileFrame(QPainter& painter, int channel, const win::RECT& rect) {
    tile_draw::DrawRectFrame(painter, rect, channel == m_tiles.GetSelectedTile());
}

// Returns 1 after asking for a redraw and 0 for a channel that is out of range or not on screen.
int CDisplayWnd::InvalidateChannel(int channel, win::BOOL clearOverlay) {
    if (channel < 0 || channel >= kChannels || !m_tiles.IsTileVisible(channel)) return 0;
    if (clearOverlay) ClearOverlayForChannel(channel);
    Redraw();
    return 1;
}

void CDisplayWnd::ClearOverlayForChannel(int channel) {
    if (!m_pOverlay || m_nGdiMode || channel < 0 || channel >= kChannels) return;
    win::RECT r = TileRectOf(channel);
    // One pixel wider on each side: a tile of {10, 10, 110, 90} clears {9, 9, 111, 91}.
    r = win::RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    std::lock_guard lock(m_renderLock);
    m_pOverlay->ClearOverlay(r);
}

// Changes the records but paints nothing; the tile keeps its picture until the next composition
// puts a placeholder there.
void CDisplayWnd::ClearTile(int channel) {
    if (channel < 0 || channel >= kChannels) return;
    m_playFlag[channel] = 0;
    m_playTime[channel] = 0;
    m_tiles.SetKeyFrameSeen(channel, 0);
}

// Composes at once on the GUI thread, so the view is up to date on return. From other threads the
// work is queued and happens later.
void CDisplayWnd::Redraw() {
    if (ui::IsGuiThread()) {
        Compose();
        return;
    }
    ComposeLater();
}

void CDisplayWnd::ComposeLater(bool onlyIfDue) {
    // The window may be gone by the time the queued call runs, so the handle is captured instead
    // of this and looked up again there. A failed lookup or another window type ends the call
    // quietly.
    const win::HWND self = m_hWnd;
    ui::RunOnGuiThread([self, onlyIfDue] {
        auto* wnd = dynamic_cast<CDisplayWnd*>(ui::CWnd::FromHandle(self));
        if (wnd && (!onlyIfDue || wnd->m_bComposeDue)) wnd->Compose();
    });
}

// Forgets the recorded pictures of all channels. Those that had one go back to state 3 and wait
// for a new key frame. The pool is emptied as well, so no old picture can be fetched again.
void CDisplayWnd::ResetAllTiles() {
    bool any = false;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (m_playFlag[ch] == 1) {
            any = true;
            m_tiles.SetKeyFrameSeen(ch, 0);
            m_tiles.SetTileState(ch, 3);
        }
        m_playFlag[ch] = 0;
        m_playTime[ch] = 0;
    }
    if (m_pOverlay && !m_nGdiMode) {
        std::lock_guard lock(m_renderLock);
        m_pOverlay->ClearOverlay();
    }
    if (m_pPool) m_pPool->ClearAll();
    m_dateCx = m_dateCy = 0;
    // Nothing is composed if no channel held a recorded picture, or while the separate playback
    // tile is active.
    if (any && !m_tiles.GetPlaybackTile().active) Redraw();
}

// The composition of the whole view (GUI thread): placeholders, OSD, frames.
void CDisplayWnd::Compose() {
    // OnLButtonDblClk and OnRButtonDown switch the display off while they change the layout, so a
    // composition asked for in between does nothing.
    if (!m_tiles.IsDisplayEnabled()) return;
    const win::RECT view = m_tiles.GetViewRect();
    const int vw = Width(view), vh = Height(view);
    if (vw <= 0 || vh <= 0) return;
    // Cleared so that the call queued by WM_SIZE finds its work done. The early returns above
    // leave it set, and that call then still composes.
    m_bComposeDue = 0;
    if (m_view.width() != vw || m_view.height() != vh) m_view = QImage(vw, vh, QImage::Format_RGB32);
    QPainter painter(&m_view);
    const win::RECT frame = m_tiles.GetTileAreaFrame();
    painter.fillRect(QRect(0, 0, vw, vh), QColor(83, 83, 83));
    painter.fillRect(ToQRect(frame), Qt::black);
    const int split = m_tiles.GetSplitCount();
    const int first = m_tiles.GetFirstTile();
    const int mode = m_flags.m_nScreenMode;
    const PlaybackTileRecord play = m_tiles.GetPlaybackTile();
    // Channels with a recorded picture are gathered here and painted after the view is copied to
    // the back image; painted earlier, they would be overwritten by that copy.
    std::array<int, kChannels> repaint;
    int repaints = 0;
    for (int i = 0; i < split; ++i) {
        // The tiles wrap round after the last channel: a split of 4 starting at kChannels - 2
        // shows the last two channels and then 0 and 1.
        const int ch = (first + i) % kChannels;
        const win::RECT rect = split == 1 ? SingleViewRect() : TileRectOf(ch);
        TILE_MAP_ENTRY entry{};
        m_tiles.GetTileEntry(ch, &entry);
        const QImage* bitmap = &m_displayBack;
        bool osd = true;
        // States 0 and 2 show the logo without OSD; HitTest treats the same two as not clickable.
        if (entry.state == 0 || entry.state == 2) {
            bitmap = &m_logo;
            osd = false;
        } else if (entry.state == 1 && mode == SCREEN_LIVE) {
            // The loss picture is held back for a camera that the playback tile is showing, even
            // though its live state is 1.
            if (!(play.active && play.site == entry.site && play.camera == entry.camera)) bitmap = &m_loss;
        } else if (mode == SCREEN_PLAYBACK) {
            if (m_sites.CanSearchSite(entry.site)) {
                m_tiles.SetTileState(ch, 3);
            } else {
                // A site that cannot be searched falls to state 0, so later compositions take the
                // logo branch above directly.
                bitmap = &m_logo;
                osd = false;
                m_tiles.SetTileState(ch, 0);
            }
        } else {
            m_tiles.SetTileState(ch, 3);
        }
        if (m_playFlag[ch] == 1 && bitmap == &m_displayBack) {
            // A recorded picture: shown again from the pool, or nothing outside playback.
            if (!MainModeIsRecorded() && !(play.active && play.tile == ch)) continue;
            m_tiles.SetTileState(ch, 3);
            // In GDI mode the channel PaintGdi is working on is left out, as its newer picture is
            // about to arrive.
            if (!m_nGdiMode || ch != m_lastGdiPlayback) repaint[size_t(repaints++)] = ch;
        }
        if (!bitmap->isNull()) painter.drawImage(ToQRect(rect), *bitmap);
        // A time of 0, for a tile without a recorded picture, keeps the date out of the OSD.
        if (osd) DrawOsd(ch, painter, rect, m_playFlag[ch] ? m_playTime[ch].load() : 0, false);
        if (split != 1) DrawTileFrame(painter, ch, rect);
    }
    painter.end();
    {
        // The finished view is copied in one step under the lock, so a half-composed view is never
        // in the back image.
        ui::CBackBuffer::Lock lock(m_back);
        ui::CBitmap& back = lock.Prepare(vw, vh);
        QPainter out(&back.GetImage());
        out.drawImage(0, 0, m_view);
    }
    m_back.SetWindow(m_hWnd);
    for (int i = 0; i < repaints; ++i) RepaintFromPool(repaint[size_t(i)]);
    m_back.Present(nullptr);
}

// Repaints a channel from its stored picture. Each successful Fetch must be matched by the Release
// at the end, also when the size is zero and nothing is painted.
void CDisplayWnd::RepaintFromPool(int channel) {
    if (!m_pPool) return;
    uint32_t width = 0, height = 0, kind = 0, frameTime = 0;
    const uint8_t* picture = m_pPool->Fetch(channel, &width, &height, &kind, &frameTime);
    if (!picture) return;
    // As a new picture, but without recording it as the playback picture again.
    if (width && height) {
        if (m_nGdiMode) PaintGdi(channel, picture, int(width), int(height), frameTime, 0, 0);
        else PaintOverlay(channel, picture, int(width), int(height), frameTime, 0, 0);
    }
    m_pPool->Release(picture);
}

// Returns a copy made under the lock, because a mouse move may change the rectangle while another
// thread paints it.
win::RECT CDisplayWnd::GetDragRect() const {
    std::lock_guard lock(m_stateLock);
    return m_drag;
}
win::RECT CDisplayWnd::GetZoomRect() const {
    std::lock_guard lock(m_stateLock);
    return m_zoom;
}
win::RECT CDisplayWnd::GetAreaRect() const {
    std::lock_guard lock(m_stateLock);
    return m_area;
}

// Drops both a drag in progress and an existing zoom. It takes m_stateLock itself, which is why
// ZoomSourceFor calls it before locking.
void CDisplayWnd::ResetDragZoom() {
    ui::CWnd::ReleaseCapture();
    std::lock_guard lock(m_stateLock);
    m_bOsd = 1;
    // This small rectangle stands for "no drag"; OnLButtonUp compares against it.
    m_drag = win::RECT{1, 1, 2, 2};
    m_bZoomed = m_bZoomDrag = m_bDragMoved = 0;
    m_nZoomChannel = -1;
    m_zoom = win::RECT{0, 0, 0, 0};
}

// Limits the grid so that columns times rows stays within the kAreaCells entries of the mask. Cell
// sizes are rounded up so that the cells cover the view: 704 pixels in 12 columns give 59, not 58.
// The last column is then a little narrower on screen.
void CDisplayWnd::SetGrid(int columns, int rows) {
    const win::RECT view = m_tiles.GetViewRect();
    std::lock_guard lock(m_stateLock);
    m_nColumns = std::clamp(columns, 1, 12);
    m_nRows = std::clamp(rows, 1, kAreaCells / m_nColumns);
    const int vw = Width(view), vh = Height(view);
    m_nCellWidth = std::max(1, vw / m_nColumns + (vw % m_nColumns ? 1 : 0));
    m_nCellHeight = std::max(1, vh / m_nRows + (vh % m_nRows ? 1 : 0));
}

void CDisplayWnd::DrawSmartOverlay(QPainter& painter, int site) {
    uint32_t model = 0, deviceFlags = 0;
    // For an unknown site the grid set before stays in use.
    if (m_sites.GetSiteModel(site, &model, &deviceFlags)) {
        int columns = 0, rows = 0;
        SmartGridSize(model, deviceFlags, &columns, &rows);
        SetGrid(columns, rows);
    }
    const win::RECT view = m_tiles.GetViewRect();
    win::RECT area;
    int columns, rows, cw, chh;
    {
        // Copied in one go, so the drawing below works on matching values without holding the
        // lock.
        std::lock_guard lock(m_stateLock);
        area = m_area;
        columns = m_nColumns, rows = m_nRows, cw = m_nCellWidth, chh = m_nCellHeight;
    }
    ISmartAreaTab* tab = m_main.GetSmartTab();
    if (tab && tab->IsGridShown()) {
        painter.setPen(QPen(QColor(100, 100, 100), 1));
        for (int c = 0; c < columns; ++c) painter.drawLine(c * cw, 0, c * cw, Height(view));
        for (int r = 0; r < rows; ++r) painter.drawLine(0, r * chh, Width(view), r * chh);
    }
    if (Width(area) != 0 && Height(area) != 0) {
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        painter.setBrush(Qt::NoBrush);
        // During a drag towards the left or top the rectangle is inverted, hence the test for
        // nonzero rather than positive sizes and the normalizing here.
        painter.drawRect(ToQRect(area).normalized());
    }
}

// Ends an area drag: puts the rectangle's corners in order and sets the mask entry of each cell it
// covers. Entries are added to those present; OnLButtonDown empties the mask when the drag starts.
void CDisplayWnd::MarkSmartArea() {
    if (m_flags.m_nSearchKind != 3) return;
    const win::RECT view = m_tiles.GetViewRect();
    {
        std::lock_guard lock(m_stateLock);
        win::RECT a = m_area;
        if (a.left > a.right) std::swap(a.left, a.right);
        if (a.top > a.bottom) std::swap(a.top, a.bottom);
        m_area = a;
        const int c0 = a.left / m_nCellWidth, r0 = a.top / m_nCellHeight;
        // OnMouseMove stops the right edge at the view's width less one, which would lose the last
        // column. With a 704-pixel view and 59-pixel cells, 703 / 59 is 11, and the added 1 makes
        // it 12. An edge of 118 gives 2, so columns 0 and 1 are marked from a left edge of 1.
        const int c1 = std::min(m_nColumns, a.right / m_nCellWidth + (a.right == Width(view) - 1 ? 1 : 0));
        const int r1 = std::min(m_nRows, a.bottom / m_nCellHeight + (a.bottom == Height(view) - 1 ? 1 : 0));
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) m_areaMask[size_t(r * m_nColumns + c)] = 1;
        // A click without a move covers no cell and leaves no rectangle behind.
        if (Width(a) == 0 || Height(a) == 0) m_area = win::RECT{0, 0, 0, 0};
    }
    m_bAreaDrag = m_bAreaMoved = 0;
    Redraw();
}

// Mask and grid size are read under one lock so that they belong together: cell (r, c) is out[r *
// columns + c]. The output needs room for kAreaCells bytes, whatever the grid.
void CDisplayWnd::CopyAreaMask(uint8_t out[kAreaCells], int* columns, int* rows) const {
    std::lock_guard lock(m_stateLock);
    std::copy(m_areaMask.begin(), m_areaMask.end(), out);
    *columns = m_nColumns;
    *rows = m_nRows;
}

void CDisplayWnd::SelectWholeSmartArea(int all) {
    const win::RECT view = m_tiles.GetViewRect();
    {
        std::lock_guard lock(m_stateLock);
        m_areaMask.fill(all ? 1 : 0);
        m_area = all ? win::RECT{1, 1, Width(view) - 1, Height(view) - 1} : win::RECT{0, 0, 0, 0};
    }
    Redraw();
}

win::RECT CDisplayWnd::TileRectOf(int channel) const { return m_tiles.GetTileRect(m_tiles.TileToScreenIndex(channel)); }

// Returns the channel under the point, or -1 between tiles and on tiles in state 0 or 2. Right and
// bottom edges belong to the neighbouring tile.
int CDisplayWnd::HitTest(int x, int y) const {
    const int split = m_tiles.GetSplitCount(), first = m_tiles.GetFirstTile();
    for (int i = 0; i < split; ++i) {
        const int ch = (first + i) % kChannels;
        const win::RECT r = TileRectOf(ch);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            const int state = m_tiles.GetTileState(ch);
            return state == 0 || state == 2 ? -1 : ch;
        }
    }
    return -1;
}

// With several tiles a press just selects one. In the single view it starts a smart-search area in
// search kind 3, ends an existing zoom, or begins a zoom drag; the other searches on recorded
// video ignore it.
void CDisplayWnd::OnLButtonDown(int x, int y) {
    const int ch = HitTest(x, y);
    if (ch < 0) return;
    if (m_tiles.GetSplitCount() != 1) {
        m_main.SelectTile(ch, 1, 0);
        return;
    }
    if (MainModeIsRecorded() && m_flags.m_nSearchKind == 3) {
        ISmartAreaTab* tab = m_main.GetSmartTab();
        const int state = m_main.GetEngineState();
        if ((tab && tab->IsBusy()) || !m_bAreaEditAllowed || (state != 0 && state != 1)) return;
        // The page's area controls follow the drawing.
        if (tab) tab->EnterAreaEditing();
        std::lock_guard lock(m_stateLock);
        m_bAreaDrag = 1;
        m_areaMask.fill(0);
        // Snaps the start to its cell's corner: with 59-pixel cells, x = 130 gives 118. A corner
        // at 0 moves to 1, which still divides to cell 0.
        int left = (x / m_nCellWidth) * m_nCellWidth, top = (y / m_nCellHeight) * m_nCellHeight;
        if (left == 0) left = 1;
        if (top == 0) top = 1;
        m_area = win::RECT{left, top, left, top};
        return;
    }
    if (MainModeIsRecorded() && m_flags.m_nSearchKind != 0) return;
    m_main.SelectTile(ch, 1, 0);
    if (m_bZoomed) {
        ResetDragZoom();
        Redraw();
        return;
    }
    const win::RECT t = m_tiles.GetTileRect(0);
    if (x >= t.left && x < t.left + Width(t) && y >= t.top && y < t.top + Height(t)) {
        std::lock_guard lock(m_stateLock);
        m_nZoomChannel = m_tiles.GetSelectedTile();
        m_drag = win::RECT{x, y, x, y};
        m_bZoomDrag = 1;
        // With the capture the release arrives here even when the button is let go outside the
        // window.
        SetCapture();
    }
}

void CDisplayWnd::OnMouseMove(int keys, int x, int y) {
    if (m_tiles.GetSplitCount() != 1) return;
    const win::RECT t = m_tiles.GetTileRect(0);
    const win::RECT test{t.left, t.top, Width(t), Height(t)};
    auto inTest = [&](int px, int py) {
        return px >= test.left && px < test.right && py >= test.top && py < test.bottom;
    };
    if (m_bZoomDrag && keys == kLButton) {
        if (!inTest(x, y)) return;
        std::lock_guard lock(m_stateLock);
        if (x > m_drag.left && y > m_drag.top) {
            // The zoom band keeps a 4:3 shape, its width following from its height: from (100,
            // 100) to y = 190 the right edge is 100 + 90 * 4 / 3 = 220. The mouse's x just has to
            // lie right of the start.
            const int right = m_drag.left + (y - m_drag.top) * 4 / 3;
            // A band that would cross the tile's edge is not taken over; the last fitting one
            // stays.
            if (inTest(right, y)) {
                m_drag.right = right;
                m_drag.bottom = y;
                m_bDragMoved = 1;
            }
        }
        return;
    }
    if (m_flags.m_nSearchKind == 3 && m_bAreaDrag && keys == kLButton) {
        const win::RECT view = m_tiles.GetViewRect();
        {
            std::lock_guard lock(m_stateLock);
            // The moving edge goes to the far side of the cell under the mouse: with 59-pixel
            // cells and left at 59, x = 130 gives 177, while x = 30 gives 0.
            m_area.right = x >= m_area.left ? (x / m_nCellWidth + 1) * m_nCellWidth : (x / m_nCellWidth) * m_nCellWidth;
            m_area.bottom =
                y >= m_area.top ? (y / m_nCellHeight + 1) * m_nCellHeight : (y / m_nCellHeight) * m_nCellHeight;
            m_area.right = std::min<int>(m_area.right, Width(view) - 1);
            m_area.bottom = std::min<int>(m_area.bottom, Height(view) - 1);
        }
        m_bAreaMoved = 1;
        Redraw();
    }
}

void CDisplayWnd::OnLButtonUp(int x, int y) {
    // The capture taken at the press ends with the release, whether the
    // mouse moved or not: a plain click leaves no zoom drag behind.
    if (ui::CWnd::GetCapture() == this) ui::CWnd::ReleaseCapture();
    if (m_tiles.GetSplitCount() != 1) {
        Redraw();
        return;
    }
    if (m_bZoomDrag && !m_bDragMoved) {
        std::lock_guard lock(m_stateLock);
        m_drag = win::RECT{1, 1, 2, 2};
        m_bZoomDrag = 0;
        m_nZoomChannel = -1;
    }
    if (m_bZoomDrag && m_bDragMoved) {
        const win::RECT t = m_tiles.GetTileRect(0);
        const int ch = m_nZoomChannel;
        std::lock_guard lock(m_stateLock);
        m_bOsd = 1;
        const win::RECT d = m_drag;
        // A drag reset to its placeholder while the button was down ends without a zoom.
        if (d.left == 1 && d.top == 1 && d.right == 2 && d.bottom == 2) {
            m_bZoomed = m_bZoomDrag = m_bDragMoved = 0;
            m_nZoomChannel = -1;
        } else if (Width(d) > 1 && Height(d) > 1 && !(d.left >= x || d.top >= y) && ch >= 0 && Width(t) > 0 &&
                   Height(t) > 0) {
            // Converts window pixels to picture pixels: a 704-pixel picture in a 352-pixel tile
            // doubles them, so a band from 50 to 150 becomes 100 to 300.
            const double sx = double(m_picWidth[ch]) / Width(t), sy = double(m_picHeight[ch]) / Height(t);
            m_zoom = win::RECT{int(d.left * sx), int(d.top * sy), int(d.right * sx), int(d.bottom * sy)};
            m_bZoomed = 1;
            m_bZoomDrag = m_bDragMoved = 0;
        } else {
            // A band of one pixel or less, or a release left of or above the start, cancels the
            // zoom.
            m_bZoomed = m_bZoomDrag = m_bDragMoved = 0;
            m_nZoomChannel = -1;
        }
    }
    if (m_flags.m_nSearchKind == 3) {
        const int sel = m_tiles.GetSelectedTile();
        // An odd resolution code sets m_bPal to 0, an even one, including 0 for an unsupported
        // size, sets it to 1.
        if (sel >= 0 && sel < kChannels) m_bPal = (ResolutionCode(m_picWidth[sel], m_picHeight[sel]) & 1) ? 0 : 1;
        if (m_bAreaDrag) MarkSmartArea();
    }
}

// Switches between the split view and the clicked channel alone. The display is off throughout, so
// no composition sees a half-changed layout, and the view is redrawn once it is on again.
void CDisplayWnd::OnLButtonDblClk(int x, int y) {
    if (m_flags.m_bInputLocked) return;
    if (m_nZoomChannel != -1) ResetDragZoom();
    const int ch = HitTest(x, y);
    if (ch < 0) return;
    if (m_pOverlay && !m_nGdiMode) m_pOverlay->ClearOverlay();
    m_tiles.SetDisplayEnabled(0);
    m_tiles.SelectTile(ch);
    const int split = m_tiles.GetSplitCount();
    int next;
    if (split != 1) {
        // Remembers the split to return to: from 9 tiles the first double click shows one, the
        // next goes back to 9.
        m_nPrevSplit = split;
        next = 1;
    } else {
        next = m_nPrevSplit;
        m_nPrevSplit = 1;
    }
    m_tiles.NormalizeSplit(next);
    // Read back because NormalizeSplit may settle on another count than the one asked for; command
    // and page must fit the real one.
    const int n = m_tiles.GetSplitCount();
    m_main.SetSplitCommand(CFavoriteStore::SplitCommandOf(n));
    // Pages count from 1: channel 5 in a split of 4 is on page 5 / 4 + 1 = 2.
    m_tiles.SetPage(ch / n + 1);
    m_tiles.CalcTileLayout();
    m_tiles.UpdateVisibleTiles();
    m_main.ApplySplitLayout();
    if (m_flags.m_nScreenMode == SCREEN_LIVE) {
        m_tiles.ClearVisibleTileFlags();
        m_main.RequestLiveVideoAll();
    }
    if (m_main.GetEngineState() > 1) ResetAllTiles();
    if (m_pOverlay && !m_nGdiMode) m_pOverlay->ClearOverlay();
    m_tiles.SetDisplayEnabled(1);
    Redraw();
}

void CDisplayWnd::OnRButtonDown() {
    // A zoom is ended first, even while input is locked; leaving full screen then takes another
    // click.
    if (m_bZoomed) {
        m_tiles.SetDisplayEnabled(0);
        ResetDragZoom();
        m_tiles.SetDisplayEnabled(1);
        Redraw();
        return;
    }
    if (m_flags.m_bInputLocked || !m_main.IsFullScreen()) return;
    m_tiles.SetDisplayEnabled(0);
    m_main.ApplyFullScreen(0);
    m_tiles.SetDisplayEnabled(1);
    Redraw();
}

win::BOOL CDisplayWnd::PreTranslateMessage(win::MSG* msg) {
    if (msg && msg->message == win::WM_SYSKEYDOWN) {
        if (msg->wParam == kF4) {
            // Alt+F4 closes the main frame, not this child window. The message is posted, so it is
            // handled after this call returns. Other system keys are swallowed as well.
            if (ui::CWnd* frame = ui::CWnd::FromHandle(m_flags.m_hMainFrame)) frame->PostMessage(win::WM_CLOSE);
        }
        return TRUE;
    }
    return ui::CWnd::PreTranslateMessage(msg);
}

win::LRESULT CDisplayWnd::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Sign-extended because a captured mouse can be left of or above the window: 0xFFF6 is -10,
    // not 65526.
    const int x = static_cast<short>(lParam & 0xFFFF), y = static_cast<short>((lParam >> 16) & 0xFFFF);
    switch (msg) {
    case win::WM_PAINT:
        if (QPainter* painter = CurrentPainter()) m_back.PaintTo(*painter);
        return 0;
    // The background is not erased; WM_PAINT draws from the back image, and erasing first would
    // flicker.
    case win::WM_ERASEBKGND: return 0;
    case win::WM_SIZE:
        // A window of another size gets a new back image, in which the
        // painters only draw the tiles whose pictures come in: the whole view
        // (placeholders and their OSD too) is composed again once the layout
        // change that moved the window is through, unless a composition of
        // the new layout came first.
        m_bComposeDue = 1;
        // Queued rather than run at once, as the tile layout may still be changing while the
        // window is being sized.
        ComposeLater(true);
        break;
    case win::WM_LBUTTONDOWN: OnLButtonDown(x, y); break;
    case win::WM_LBUTTONUP: OnLButtonUp(x, y); break;
    case win::WM_MOUSEMOVE: OnMouseMove(int(wParam), x, y); break;
    case win::WM_LBUTTONDBLCLK: OnLButtonDblClk(x, y); return 0;
    case win::WM_RBUTTONDOWN: OnRButtonDown(); break;
    default: break;
    }
    return ui::CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
