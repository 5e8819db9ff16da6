/*
 * Draws I420 pictures into tiles of a YUY2 overlay surface, which DirectDraw shows wherever the
 * primary surface holds the colour key. InitDirectDraw builds the surfaces and SetOverlayRect says
 * where on the screen they appear; until then nothing is shown. Render fits the picture, clears
 * the tile where needed, converts straight into the overlay or by way of the off-screen surface,
 * and ends in UpdateOverlay. A DirectDraw error in Render goes to Fail, which releases everything
 * and rebuilds it only after a lost surface. Objects share the remembered tiles and the time of
 * the last full clear.
 */
#include "libs/umbrik/overlay.h"

#include "libs/umbrik/color_match.h"
#include "libs/umbrik/dd_error_text.h"
#include "libs/umbrik/letterbox.h"
#include "platform/media/color_convert.h"
#include "platform/ui/modal_service.h"
#include "platform/win/clock.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

using namespace media;

namespace {

constexpr DWORD kMinUpdateGap = 20;
constexpr DWORD kHideAfter = 30000;
constexpr DWORD kNoBlitAfterClear = 500;
constexpr uint32_t kFullClearWord = 0x80008000u;  // bytes 00 80 00 80: Y 0, U and V 128
constexpr uint32_t kTileClearWord = 0x7F127F12u;  // bytes 12 7F 12 7F: Y 18, U and V 127
constexpr int kClearRows = 240;
constexpr RECT kClearArea{0, 0, 352, 240};

// Shared by every object of the library: the tile last drawn per channel
// and the tick of the last full clear.
struct SharedTiles {
    // Held just for short reads and writes, not across drawing. It is not recursive, so
    // ClearOverlay must not be called while holding it.
    std::mutex mutex;
    // These start as empty rectangles, which no drawable tile equals, so the first render on a
    // channel clears its tile.
    std::array<RECT, COverlay::kChannels> tiles{};
    DWORD lastFullClear = 0;
};
SharedTiles& Shared() {
    static SharedTiles shared;
    return shared;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool HasAll(DWORD bits, DWORD wanted) { return (bits & wanted) == wanted; }

// Writes the word's lowest byte first, whatever the machine's byte order. Up to three bytes left
// over at the end stay as they were.
void FillWords(BYTE* p, size_t bytes, uint32_t word) {
    const BYTE b[4] = {static_cast<BYTE>(word), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word >> 16),
                       static_cast<BYTE>(word >> 24)};
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        p[i] = b[0];
        p[i + 1] = b[1];
        p[i + 2] = b[2];
        p[i + 3] = b[3];
    }
}

}  // namespace

COverlay::COverlay() : m_dwLastUpdate(win::ClockGetTickCount()) {}

COverlay::~COverlay() {
    // The clear needs the surfaces, so it comes before the release. Its time stamp is shared, so
    // it also holds back the blits of other objects for kNoBlitAfterClear.
    ClearOverlay();
    ReleaseDirectDraw();
}

// The size only grows, and takes effect when CreateObjects next makes the surfaces; existing ones
// keep theirs.
void COverlay::SetOverlaySize(int width, int height) {
    if (width > m_nOverlayWidth) m_nOverlayWidth = width;
    if (height > m_nOverlayHeight) m_nOverlayHeight = height;
}

// Either source alignment limit rules the device out; the destination limits do so only when both
// are reported.
bool COverlay::CapabilitiesFit() const {
    DDCAPS caps{};
    if (m_pDD->GetCaps(&caps, nullptr) != DD_OK) return false;
    const DWORD wanted = DDCAPS_BLT | DDCAPS_BLTFOURCC | DDCAPS_BLTSTRETCH | DDCAPS_OVERLAY | DDCAPS_OVERLAYFOURCC |
                         DDCAPS_OVERLAYSTRETCH;
    return HasAll(caps.dwCaps, wanted) && (caps.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY) &&
           !(caps.dwCaps & (DDCAPS_ALIGNBOUNDARYSRC | DDCAPS_ALIGNSIZESRC)) &&
           !HasAll(caps.dwCaps, DDCAPS_ALIGNBOUNDARYDEST | DDCAPS_ALIGNSIZEDEST);
}

// On failure this may leave some objects made; InitDirectDraw releases them.
bool COverlay::CreateObjects() {
    if (DirectDrawCreateEx(&m_pDD) != DD_OK) return false;
    if (m_pDD->SetCooperativeLevel(0, DDSCL_NORMAL) != DD_OK) return false;

    DDSURFACEDESC2 primary{};
    primary.kind = SurfaceKind::Primary;
    if (m_pDD->CreateSurface(primary, &m_pPrimary) != DD_OK) return false;
    DDSURFACEDESC2 overlay{};
    overlay.kind = SurfaceKind::Overlay;
    overlay.dwWidth = static_cast<DWORD>(m_nOverlayWidth);
    overlay.dwHeight = static_cast<DWORD>(m_nOverlayHeight);
    overlay.dwFourCC = FOURCC_YUY2;
    if (m_pDD->CreateSurface(overlay, &m_pOverlay) != DD_OK) return false;

    if (!CapabilitiesFit()) return false;

    // The key must be in the primary surface's own pixel format, so it is read back from that
    // surface instead of being computed.
    m_dwColorKey = umbrik::ColorMatch(m_pPrimary.get(), kColorKeyColor, DDLOCK_WAIT);
    const DDCOLORKEY key{m_dwColorKey, m_dwColorKey};
    // A failure is reported but does not stop the setup: UpdateOverlay passes the same key itself,
    // through m_overlayFx and DDOVER_KEYDESTOVERRIDE.
    if (m_pPrimary->SetColorKey(DDCKEY_DESTOVERLAY, &key) != DD_OK)
        ui::AfxMessageBox("Failed to set color key on primary surface", ui::MB_OK);
    m_overlayFx = DDOVERLAYFX{key};

    if (!m_pOffscreen) {
        DDSURFACEDESC2 offscreen = overlay;
        offscreen.kind = SurfaceKind::Offscreen;
        if (m_pDD->CreateSurface(offscreen, &m_pOffscreen) != DD_OK) return false;
    }

    DWORD count = 0;
    if (m_pDD->GetFourCCCodes(&count, nullptr) != DD_OK || count == 0) return false;
    std::vector<DWORD> codes(count);
    if (m_pDD->GetFourCCCodes(&count, codes.data()) != DD_OK) return false;
    // The second call may change the count, so the list is cut to what it reports and never grown
    // past what was allocated.
    codes.resize(std::min<size_t>(count, codes.size()));
    if (std::find(codes.begin(), codes.end(), FOURCC_YUY2) == codes.end()) return false;

    DDSURFACEDESC2 mode{};
    if (m_pDD->GetDisplayMode(&mode) != DD_OK) return false;
    m_nScreenWidth = static_cast<int>(mode.dwWidth);
    m_nScreenHeight = static_cast<int>(mode.dwHeight);
    if (m_nScreenWidth == 0 || m_nScreenHeight == 0) return false;

    DDCAPS caps{};
    m_pDD->GetCaps(&caps, nullptr);
    // Stretch factors are in thousandths, so 1000 is actual size. The range must reach below and
    // above it; a maximum of 0 is accepted as well.
    return caps.dwMinOverlayStretch < 1000 && (caps.dwMaxOverlayStretch == 0 || caps.dwMaxOverlayStretch > 1000);
}

win::BOOL COverlay::InitDirectDraw() {
    if (m_bInitialised) ReleaseDirectDraw();
    if (!CreateObjects()) {
        ReleaseDirectDraw();
        return 0;
    }
    m_bInitialised = 1;
    // Set before ClearOverlay, which does nothing while the flag is 0.
    m_bOverlayAvailable = 1;
    ClearOverlay();
    return 1;
}

void COverlay::ReleaseDirectDraw() {
    m_pDD.reset();
    m_pPrimary.reset();
    m_pOverlay.reset();
    m_pOffscreen.reset();
    m_bOverlayAvailable = 0;
    m_bInitialised = 0;
}

// Clips the rectangle to the screen and cuts the source by the same amounts, so the visible part
// is neither moved nor scaled. On a 1024 wide screen, -100 to 300 becomes 0 to 300 showing source
// columns 100 to 400. A rectangle wholly off the screen is ignored and the previous one stays.
void COverlay::SetOverlayRect(RECT* screen) {
    if (!screen) return;
    const RECT r = *screen;
    if (r.left >= m_nScreenWidth || r.right <= 0 || r.top >= m_nScreenHeight || r.bottom <= 0) return;
    RECT dst = r;
    RECT src{0, 0, r.right - r.left, r.bottom - r.top};
    if (dst.left < 0) {
        src.left = -dst.left;
        dst.left = 0;
    }
    if (dst.top < 0) {
        src.top = -dst.top;
        dst.top = 0;
    }
    if (dst.right > m_nScreenWidth) {
        src.right -= dst.right - m_nScreenWidth;
        dst.right = m_nScreenWidth;
    }
    if (dst.bottom > m_nScreenHeight) {
        src.bottom -= dst.bottom - m_nScreenHeight;
        dst.bottom = m_nScreenHeight;
    }
    if (src.left > src.right) src.left = src.right;
    if (src.top > src.bottom) src.top = src.bottom;
    m_rcDest = dst;
    m_rcSource = src;
    UpdateOverlay(1);
}

// Unless `force` is exactly 1, a call within kMinUpdateGap of the last update returns DD_OK
// without doing anything. What was drawn is already in the surface by then.
HRESULT COverlay::UpdateOverlay(int force) {
    const DWORD now = win::ClockGetTickCount();
    if (force != 1 && now - m_dwLastUpdate < kMinUpdateGap) return DD_OK;
    if (!m_pOverlay || !m_pPrimary) return DDERR_NOTAOVERLAYSURFACE;
    // After a pause longer than kHideAfter the overlay is hidden first and then shown afresh by
    // the call below.
    if (now - m_dwLastUpdate > kHideAfter) HideOverlay();
    HRESULT hr = DD_OK;
    // Nowhere to show it before a rectangle is set.
    if (m_rcDest.left < m_rcDest.right && m_rcDest.top < m_rcDest.bottom)
        hr = m_pOverlay->UpdateOverlay(&m_rcSource, m_pPrimary.get(), &m_rcDest, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE,
                                       &m_overlayFx);
    m_dwLastUpdate = now;
    return hr;
}

void COverlay::HideOverlay() {
    if (m_pOverlay && m_pPrimary) m_pOverlay->UpdateOverlay(nullptr, m_pPrimary.get(), nullptr, DDOVER_HIDE, nullptr);
}

// Blackens the whole surface, the padding at the row ends included. The time is noted first, and
// Render blits nothing until kNoBlitAfterClear has passed.
void COverlay::ClearOverlay() {
    if (!m_bOverlayAvailable || !m_pOverlay) return;
    {
        std::lock_guard lock(Shared().mutex);
        Shared().lastFullClear = win::ClockGetTickCount();
    }
    DDSURFACEDESC2 desc{};
    if (m_pOverlay->Lock(nullptr, &desc, DDLOCK_WAIT) != DD_OK) return;
    FillWords(desc.lpSurface, static_cast<size_t>(desc.lPitch) * desc.dwHeight, kFullClearWord);
    m_pOverlay->Unlock(nullptr);
    UpdateOverlay(1);
}

// Fills the top rows of the off-screen surface with the tile background, overwriting any picture
// there. Without `wait`, a surface still in use gives an error at once.
HRESULT COverlay::FillTileClear(bool wait) {
    DDSURFACEDESC2 desc{};
    const HRESULT hr = m_pOffscreen->Lock(nullptr, &desc, wait ? DDLOCK_WAIT : 0);
    if (hr != DD_OK) return hr;
    FillWords(desc.lpSurface, static_cast<size_t>(desc.lPitch) * kClearRows, kTileClearWord);
    return m_pOffscreen->Unlock(nullptr);
}

// Stretches the small cleared area over the tile. Neither the remembered tiles nor the full-clear
// time change, and the overlay is not updated.
HRESULT COverlay::ClearOverlay(RECT tile) {
    if (!m_bOverlayAvailable || !m_pOffscreen || !m_pOverlay) return DD_OK;
    const HRESULT hr = FillTileClear(true);
    if (hr != DD_OK) return hr;
    return m_pOverlay->Blt(&tile, m_pOffscreen.get(), &kClearArea, DDBLT_WAIT);
}

// Gives 1 only when a lost surface could be rebuilt; the picture in hand is not drawn again. After
// any other error the surfaces are gone, and Render gives 0 for each valid picture pointer until
// InitDirectDraw succeeds.
win::BOOL COverlay::Fail(HRESULT hr) {
    m_bOverlayAvailable = 0;
    ReleaseDirectDraw();
    if (hr == DDERR_SURFACELOST) InitDirectDraw();
    return m_bOverlayAvailable;
}

// Whether the blit of the whole converted picture into `tile` can be done
// by converting straight into the tile: no zoom, the tile's pairs on the
// overlay's pairs (an even left edge), and all of it on the overlay surface.
bool COverlay::ConvertsIntoTile(const RECT& tile, const RECT* zoom) const {
    return !zoom && tile.left % 2 == 0 && tile.left >= 0 && tile.top >= 0 && tile.left < tile.right &&
           tile.top < tile.bottom && tile.right <= m_pOverlay->Width() && tile.bottom <= m_pOverlay->Height();
}

// Input that cannot be drawn, such as a null picture, an odd size or an empty tile, gives 1: a 0
// means the overlay is lost. For wide pictures `zoom` is rewritten in place, so a caller must set
// it again before each render.
win::BOOL COverlay::Render(RECT tile, BYTE* picture, int width, int height, int channel, RECT* zoom, int force) {
    if (!picture) return 1;
    if (!m_pOffscreen || !m_pOverlay) return Fail(DDERR_GENERIC);
    const bool sizeOk = width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0 && width <= m_nOverlayWidth &&
                        height <= m_nOverlayHeight;
    if (!sizeOk || tile.left >= tile.right || tile.top >= tile.bottom) return 1;

    const umbrik::PictureFit fit = umbrik::FitPicture(tile, width, height, zoom);
    // Taken after FitPicture, which may have changed the zoom.
    const RECT source = zoom ? *zoom : RECT{0, 0, width, height};
    const bool sourceInside = source.left >= 0 && source.top >= 0 && source.right <= width && source.bottom <= height;
    // A zoom that lies in a bar draws no picture, but the tile is still cleared and the overlay
    // updated.
    bool draw = !fit.bNothingToDraw;
    // A zoom outside the picture (only a zoom can be).
    if (draw && (!sourceInside || source.left >= source.right || source.top >= source.bottom)) return 1;

    const bool knownChannel = channel >= 0 && channel < kChannels;
    // Bars are not covered by the picture, and an unknown channel has no remembered tile, so both
    // clear every time. Otherwise only a moved or resized tile is cleared.
    bool clear = fit.bLetterBoxed || !knownChannel;
    if (!clear) {
        std::lock_guard lock(Shared().mutex);
        clear = !SameRect(Shared().tiles[static_cast<size_t>(channel)], tile);
    }
    HRESULT hr = DD_OK;
    if (clear) {
        if ((hr = FillTileClear(false)) != DD_OK) return Fail(hr);
        if ((hr = m_pOverlay->Blt(&tile, m_pOffscreen.get(), &kClearArea, DDBLT_WAIT)) != DD_OK) return Fail(hr);
    }

    bool blit = false;
    if (draw && m_bOverlayAvailable) {
        std::lock_guard lock(Shared().mutex);
        // After a full clear at tick 1000, renders up to tick 1499 convert their picture but do
        // not show it.
        blit = win::ClockGetTickCount() - Shared().lastFullClear >= kNoBlitAfterClear;
    }
    if (draw) {
        // When the whole picture is blitted, it is converted straight into
        // its tile of the overlay surface instead, stretched in the same
        // pass when the sizes differ: the bytes the blit would give, without
        // converting the whole picture first and copying it again. The
        // off-screen surface is only the conversion's staging area: nothing
        // reads what a render leaves there.
        const bool direct = blit && ConvertsIntoTile(fit.tile, zoom);
        media::CDirectDrawSurface* target = direct ? m_pOverlay.get() : m_pOffscreen.get();
        DDSURFACEDESC2 desc{};
        // Locking just the tile makes lpSurface point at its top left corner, so the conversion
        // needs no offset.
        if ((hr = target->Lock(direct ? &fit.tile : nullptr, &desc, DDLOCK_WAIT)) != DD_OK) return Fail(hr);
        const PlanarPicture planes = I420Planes(picture, width, height);
        const int tileWidth = fit.tile.right - fit.tile.left, tileHeight = fit.tile.bottom - fit.tile.top;
        // Only the direct way stretches here; off-screen the picture keeps its own size and the
        // blit below scales it.
        if (direct && (tileWidth != width || tileHeight != height))
            ConvertFromPlanarStretched(planes, width, height, desc.lpSurface, desc.lPitch, PackedFormat::YUY2,
                                       tileWidth, tileHeight);
        else ConvertFromPlanar(planes, desc.lpSurface, desc.lPitch, PackedFormat::YUY2, width, height, false);
        if ((hr = target->Unlock(nullptr)) != DD_OK) return Fail(hr);
        if (m_bOverlayAvailable && blit && !direct &&
            (hr = m_pOverlay->Blt(&fit.tile, m_pOffscreen.get(), &source, DDBLT_WAIT)) != DD_OK)
            return Fail(hr);
    }
    if (!m_bOverlayAvailable) return 1;

    // Noted only once the drawing has worked, so after an error a changed tile still counts as
    // changed and is cleared next time.
    if (knownChannel) {
        std::lock_guard lock(Shared().mutex);
        Shared().tiles[static_cast<size_t>(channel)] = tile;
    }
    if ((hr = UpdateOverlay(force)) != DD_OK) return Fail(hr);
    m_bOverlayAvailable = 1;
    return 1;
}

// Shows the text and gives 0 whatever the error, so the result says nothing about `hr`.
win::DWORD COverlay::MapDDError(long hr) {
    ui::AfxMessageBox(umbrik::DDErrorText(static_cast<HRESULT>(hr)), ui::MB_OK);
    return 0;
}
