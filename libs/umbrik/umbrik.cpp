/*
 * Copies a packed picture into an off-screen surface and lets the device convert, stretch and clip
 * it onto the primary surface. Init builds the DirectDraw objects and raises m_bReady as its last
 * step; Render either rebuilds them or checks its input and hands over to Draw. Draw lowers the
 * flag when the surface cannot be locked, which sends the next Render down the rebuilding path.
 */
#include "libs/umbrik/umbrik.h"

#include "libs/umbrik/color_match.h"
#include "platform/win/clock.h"

#include <cstring>

using namespace media;

namespace {

constexpr DWORD kPauseBeforeReinit = 500;

bool HasAll(DWORD bits, DWORD wanted) { return (bits & wanted) == wanted; }

}  // namespace

CUmbrik::CUmbrik() = default;

CUmbrik::~CUmbrik() { DestroyDDraw(); }

win::BOOL CUmbrik::Init(int format, HWND window, int x, int y) {
    // Stored before anything can fail, so that Render can try again later with the same values.
    m_nFormat = format;
    m_hWnd = window;
    m_nX = x;
    m_nY = y;
    const DWORD fourCC = format == 1 ? FOURCC_UYVY : FOURCC_YUY2;

    if (DirectDrawCreateEx(&m_pDD) != DD_OK) return 0;
    if (m_pDD->SetCooperativeLevel(window, DDSCL_NORMAL) != DD_OK) return 0;

    DDCAPS caps{};
    if (m_pDD->GetCaps(&caps, nullptr) != DD_OK) return 0;
    const bool canBlit =
        HasAll(caps.dwCaps, DDCAPS_BLT | DDCAPS_BLTFOURCC | DDCAPS_BLTSTRETCH) &&
        HasAll(caps.dwFXCaps, DDFXCAPS_BLTSHRINKX | DDFXCAPS_BLTSHRINKY | DDFXCAPS_BLTSTRETCHX | DDFXCAPS_BLTSTRETCHY);
    // One source alignment bit is enough to refuse the device, while the destination bits count
    // only when both are set.
    const bool sourceAligned = (caps.dwCaps & (DDCAPS_ALIGNBOUNDARYSRC | DDCAPS_ALIGNSIZESRC)) != 0;
    const bool destAligned = HasAll(caps.dwCaps, DDCAPS_ALIGNBOUNDARYDEST | DDCAPS_ALIGNSIZEDEST);
    if (!canBlit || sourceAligned || destAligned) return 0;

    DDSURFACEDESC2 primary{};
    primary.kind = SurfaceKind::Primary;
    if (m_pDD->CreateSurface(primary, &m_pPrimary) != DD_OK) return 0;
    if (m_pDD->CreateClipper(0, &m_pClipper) != DD_OK) return 0;
    if (m_pClipper->SetHWnd(0, window) != DD_OK) {
        m_pClipper.reset();
        return 0;
    }
    if (m_pPrimary->SetClipper(m_pClipper) != DD_OK) return 0;

    DDSURFACEDESC2 offscreen{};
    offscreen.kind = SurfaceKind::Offscreen;
    // Made once at the largest size; a smaller picture uses the top-left corner.
    offscreen.dwWidth = kSurfaceWidth;
    offscreen.dwHeight = kSurfaceHeight;
    offscreen.dwFourCC = fourCC;
    if (m_pDD->CreateSurface(offscreen, &m_pOffscreen) != DD_OK) return 0;

    m_bReady = 1;
    return 1;
}

// Releases the surfaces and the clipper before the DirectDraw object that made them. Format,
// window and offset are kept for the next Init.
void CUmbrik::DestroyDDraw() {
    m_pOffscreen.reset();
    m_pClipper.reset();
    m_pPrimary.reset();
    m_pDD.reset();
    m_bReady = 0;
}

DWORD CUmbrik::DDColorMatch(CDirectDrawSurface* surface, COLORREF color) {
    return umbrik::ColorMatch(surface, color, 0);
}

void CUmbrik::Render(RECT destination, BYTE* picture, int width, int height) {
    Render(destination, RECT{0, 0, width, height}, picture, width, height);
}

void CUmbrik::Render(RECT destination, RECT source, BYTE* picture, int width, int height) {
    if (!m_bReady) {
        // Clears what a failed Init or a lost surface left behind. The sleep blocks the calling
        // thread, and if Init fails the flag stays 0, so the next Render pauses and tries again.
        DestroyDDraw();
        win::ClockSleep(kPauseBeforeReinit);
        Init(m_nFormat == 1 ? 1 : 0, m_hWnd, m_nX, m_nY);
        return;
    }
    const bool pictureOk = picture && width > 0 && height > 0 && width <= kSurfaceWidth && height <= kSurfaceHeight;
    const bool sourceOk = source.left >= 0 && source.top >= 0 && source.left < source.right &&
                          source.top < source.bottom && source.right <= width && source.bottom <= height;
    const bool destinationOk = destination.left < destination.right && destination.top < destination.bottom;
    if (!pictureOk || !sourceOk || !destinationOk) return;
    Draw(destination, source, picture, width, height);
}

void CUmbrik::Draw(RECT destination, const RECT& source, const BYTE* picture, int width, int height) {
    POINT origin{m_nX, m_nY};
    if (media::ClientToScreen(m_hWnd, &origin)) {
        destination.left += origin.x;
        destination.right += origin.x;
        destination.top += origin.y;
        destination.bottom += origin.y;
    }
    DDSURFACEDESC2 desc{};
    if (m_pOffscreen->Lock(nullptr, &desc, DDLOCK_WAIT) != DD_OK) {
        m_bReady = 0;  // a lost surface: the next Render rebuilds
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    // Copied row by row because the surface's pitch may exceed the picture's row: 16 pixels take
    // 32 bytes, while the next surface row starts lPitch bytes on.
    for (int y = 0; y < height; ++y)
        std::memcpy(desc.lpSurface + static_cast<ptrdiff_t>(y) * desc.lPitch, picture + y * rowBytes, rowBytes);
    // Must come before Blt, since DirectDraw does not blit from a locked surface. The picture was
    // copied to (0, 0), so `source` fits the surface unchanged.
    m_pOffscreen->Unlock(nullptr);
    m_pPrimary->Blt(&destination, m_pOffscreen.get(), &source, DDBLT_WAIT);
}
