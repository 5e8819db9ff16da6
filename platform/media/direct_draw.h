#pragma once
// Software surfaces in DirectDraw 7 terms: a device object with capabilities
// and a cooperative level, a primary surface of the screen's size (32-bit
// X8R8G8B8) with a device context for single pixels, off-screen and overlay
// surfaces in packed 4:2:2 ("YUY2", "UYVY"), Lock/Unlock with a pitch,
// stretch blits (4:2:2 to 4:2:2, 4:2:2 to the primary's RGB, 32-bit to
// 32-bit), a clipper bound to a window, one overlay with a destination colour
// key, and the device's list of four-character codes.
//
// Surfaces are written on the drawing thread. The screen (the window layer's
// presenter, an IScreenHost) reads them on its own thread through
// ComposeScreen; each surface has a lock for that, so a caller's lock never
// blocks on the reader for longer than one copy.
//
// Test switches: the device profile (what the "hardware" can do),
// LoseAllSurfaces (a display mode change: every existing surface answers
// DDERR_SURFACELOST until restored or made anew) and SetStillDrawing (the
// next locks answer DDERR_WASSTILLDRAWING).
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

using win::BOOL;
using win::BYTE;
using win::COLORREF;
using win::DWORD;
using win::HWND;
using win::LONG;
using win::POINT;
using win::RECT;

using HRESULT = int32_t;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT MakeDDError(DWORD code) { return static_cast<HRESULT>(0x88760000u | code); }
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_HEIGHTALIGN = MakeDDError(90);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDError(130);
constexpr HRESULT DDERR_INVALIDRECT = MakeDDError(150);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDDError(255);
constexpr HRESULT DDERR_NOOVERLAYHW = MakeDDError(260);
constexpr HRESULT DDERR_NOSTRETCHHW = MakeDDError(310);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDError(380);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDDError(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDDError(450);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDDError(540);
constexpr HRESULT DDERR_XALIGN = MakeDDError(560);
constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = MakeDDError(580);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDDError(581);
constexpr HRESULT DDERR_NOTLOCKED = MakeDDError(584);
constexpr bool Failed(HRESULT hr) { return hr < 0; }

constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}
constexpr DWORD FOURCC_YUY2 = MakeFourCC('Y', 'U', 'Y', '2');
constexpr DWORD FOURCC_UYVY = MakeFourCC('U', 'Y', 'V', 'Y');

// Capability bits (DDCAPS.dwCaps, dwCKeyCaps, dwFXCaps).
constexpr DWORD DDCAPS_BLT = 0x1;
constexpr DWORD DDCAPS_BLTFOURCC = 0x2;
constexpr DWORD DDCAPS_BLTSTRETCH = 0x4;
constexpr DWORD DDCAPS_OVERLAY = 0x8;
constexpr DWORD DDCAPS_OVERLAYFOURCC = 0x10;
constexpr DWORD DDCAPS_OVERLAYSTRETCH = 0x20;
constexpr DWORD DDCAPS_ALIGNBOUNDARYSRC = 0x100;
constexpr DWORD DDCAPS_ALIGNSIZESRC = 0x200;
constexpr DWORD DDCAPS_ALIGNBOUNDARYDEST = 0x400;
constexpr DWORD DDCAPS_ALIGNSIZEDEST = 0x800;
constexpr DWORD DDCKEYCAPS_DESTOVERLAY = 0x1;
constexpr DWORD DDFXCAPS_BLTSHRINKX = 0x1;
constexpr DWORD DDFXCAPS_BLTSHRINKY = 0x2;
constexpr DWORD DDFXCAPS_BLTSTRETCHX = 0x4;
constexpr DWORD DDFXCAPS_BLTSTRETCHY = 0x8;

struct DDCAPS {
    DWORD dwCaps;
    DWORD dwCKeyCaps;
    DWORD dwFXCaps;
    DWORD dwMinOverlayStretch;  // thousandths
    DWORD dwMaxOverlayStretch;  // thousandths, 0 = no limit
};

constexpr DWORD DDSCL_NORMAL = 0x8;

enum class SurfaceKind { Primary, Offscreen, Overlay };

// What CreateSurface is asked for; GetSurfaceDesc fills the rest.
struct DDSURFACEDESC2 {
    SurfaceKind kind = SurfaceKind::Offscreen;
    DWORD dwWidth = 0;  // ignored for the primary (the screen's size)
    DWORD dwHeight = 0;
    DWORD dwFourCC = 0;  // off-screen and overlay: FOURCC_YUY2 or FOURCC_UYVY
    LONG lPitch = 0;
    DWORD dwBitsPerPixel = 0;
    BYTE* lpSurface = nullptr;  // set by Lock
};

constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDOVER_HIDE = 0x200;
constexpr DWORD DDOVER_SHOW = 0x4000;
constexpr DWORD DDOVER_KEYDESTOVERRIDE = 0x800;
constexpr DWORD DDCKEY_DESTOVERLAY = 0x4;

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDOVERLAYFX {
    DDCOLORKEY dckDestColorkey;
};

// The screen the surfaces are shown on. The window layer's presenter is
// one; without any, the screen is 1920 x 1080, client coordinates are screen
// coordinates and every non-zero window covers the whole screen.
class ZR_EXPORT IScreenHost {
public:
    virtual ~IScreenHost() = default;
    virtual void ScreenSize(int* width, int* height) = 0;
    // The window's client area in screen coordinates; false for a window
    // the host does not know. Called from the drawing thread.
    virtual bool ClientArea(HWND window, RECT* screenArea) = 0;
    // Something visible changed (a blit onto the primary, the overlay).
    virtual void ScreenChanged() = 0;
};

// Null puts the built-in screen back. A change of screen size loses every
// surface, as a display mode change does.
ZR_EXPORT void SetScreenHost(IScreenHost* host);
// Client to screen through the host; false for an unknown window.
ZR_EXPORT bool ClientToScreen(HWND window, POINT* point);

struct DEVICE_PROFILE {
    DDCAPS caps;
    std::vector<DWORD> fourCCs;
    bool bCreateFails;    // no device at all
    bool bColorKeyFails;  // SetColorKey on the primary is refused
};
// Everything the renderers ask for.
ZR_EXPORT DEVICE_PROFILE DefaultDeviceProfile();
ZR_EXPORT void SetDeviceProfile(const DEVICE_PROFILE& profile);
ZR_EXPORT void LoseAllSurfaces();
ZR_EXPORT void SetStillDrawing(int locks);
// Surfaces alive now (tests check that releases release).
ZR_EXPORT int LiveSurfaceCount();

// What the screen shows over `area` (screen coordinates) when `pixels`
// (X8R8G8B8 words, `stride` bytes per row, area-sized) holds the window's
// own painting there: blitted primary pixels replace it, and where the
// result is the overlay's colour key the shown overlay's picture does.
// Composed in place. False when nothing DirectDraw made is visible there.
ZR_EXPORT bool ComposeScreen(const RECT& area, uint32_t* pixels, int stride);

class CDirectDrawSurface;
class CDirectDrawClipper;
struct DisplayState;

// A device context of a primary surface, for single pixels.
class ZR_EXPORT CSurfaceDC {
public:
    // CLR_INVALID outside; SetPixel answers the colour set.
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF color);

private:
    friend class CDirectDrawSurface;
    explicit CSurfaceDC(CDirectDrawSurface* surface) : m_surface(surface) {}
    CDirectDrawSurface* m_surface;
};

class ZR_EXPORT CDirectDrawClipper {
public:
    HRESULT SetHWnd(DWORD flags, HWND window);
    HWND GetHWnd() const { return m_hWnd; }

private:
    HWND m_hWnd = 0;
};

class ZR_EXPORT CDirectDrawSurface {
public:
    ~CDirectDrawSurface();
    CDirectDrawSurface(const CDirectDrawSurface&) = delete;
    CDirectDrawSurface& operator=(const CDirectDrawSurface&) = delete;

    // `rect` null: the whole surface. Without DDLOCK_WAIT a surface still
    // drawing answers DDERR_WASSTILLDRAWING. A locked surface cannot be
    // locked again (DDERR_SURFACEBUSY) until Unlock.
    HRESULT Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags);
    HRESULT Unlock(const RECT* rect = nullptr);
    // Stretches `srcRect` (null: all of src) onto `dstRect` (null: all of
    // this surface). Rectangles must lie inside their surfaces, except that
    // a primary with a clipper takes any destination and draws only inside
    // the clipper's window.
    HRESULT Blt(const RECT* dstRect, CDirectDrawSurface* src, const RECT* srcRect, DWORD flags);
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) const;
    HRESULT SetClipper(std::shared_ptr<CDirectDrawClipper> clipper);
    HRESULT SetColorKey(DWORD flags, const DDCOLORKEY* key);
    // Overlay surfaces only; `dst` is the primary.
    HRESULT UpdateOverlay(const RECT* srcRect, CDirectDrawSurface* dst, const RECT* dstRect, DWORD flags,
                          const DDOVERLAYFX* fx);
    // Primary only; null *dc on failure.
    HRESULT GetDC(CSurfaceDC** dc);
    HRESULT ReleaseDC(CSurfaceDC* dc);
    HRESULT IsLost() const;
    HRESULT Restore();

    SurfaceKind Kind() const { return m_kind; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    friend class CDirectDraw;
    friend class CSurfaceDC;
    friend struct DisplayState;
    friend bool ComposeScreen(const RECT& area, uint32_t* pixels, int stride);
    CDirectDrawSurface(std::shared_ptr<DisplayState> display, SurfaceKind kind, int width, int height, DWORD fourCC);
    bool LostNow() const;
    BYTE* Pixels();
    std::mutex& PixelLock();

    std::shared_ptr<DisplayState> m_display;
    SurfaceKind m_kind;
    int m_width;
    int m_height;
    DWORD m_fourCC;  // 0 for the primary
    int m_pitch;
    std::vector<BYTE> m_pixels;  // empty for the primary (the screen's)
    std::mutex m_mutex;          // the pixels of non-primary surfaces
    std::atomic<bool> m_bLocked{false};
    std::atomic<unsigned> m_generation;
    std::shared_ptr<CDirectDrawClipper> m_clipper;
    std::unique_ptr<CSurfaceDC> m_dc;
};

using SurfacePtr = std::shared_ptr<CDirectDrawSurface>;
using ClipperPtr = std::shared_ptr<CDirectDrawClipper>;

class ZR_EXPORT CDirectDraw {
public:
    ~CDirectDraw();
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation) const;
    HRESULT CreateSurface(const DDSURFACEDESC2& desc, SurfacePtr* surface);
    HRESULT CreateClipper(DWORD flags, ClipperPtr* clipper);
    // `codes` null: only the count.
    HRESULT GetFourCCCodes(DWORD* count, DWORD* codes) const;
    // The screen's width and height.
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) const;

private:
    friend HRESULT DirectDrawCreateEx(std::shared_ptr<CDirectDraw>* object);
    explicit CDirectDraw(std::shared_ptr<DisplayState> display, DEVICE_PROFILE profile);
    std::shared_ptr<DisplayState> m_display;
    DEVICE_PROFILE m_profile;
    DWORD m_cooperativeLevel = 0;
};

// The default device, with the device profile in force now.
ZR_EXPORT HRESULT DirectDrawCreateEx(std::shared_ptr<CDirectDraw>* object);

}  // namespace media
