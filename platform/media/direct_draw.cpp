/*
 * Simulates DirectDraw in memory: a device makes surfaces, blits convert or stretch packed 4:2:2
 * video onto an in-memory primary, and ComposeScreen merges the result into a window's own
 * painting. One DisplayState, shared by devices and surfaces, carries the screen pixels, the
 * overlay settings and the generation counter that tells a surface it is lost. Writers change
 * pixels under a pixel lock, release it, and then notify the host, whose presenter calls
 * ComposeScreen to read them back. A surface must match the current generation before it can be
 * locked, blitted or shown as an overlay. Restore brings it up to date after a loss.
 */
#include "platform/media/direct_draw.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace media {

// The screen: its size, the primary's pixels (with a mark for every pixel a
// blit wrote, which is what DirectDraw shows over the windows), the one
// overlay, and the test switches. Shared by every device object.
struct DisplayState {
    // Not recursive: a host must not call SetScreenHost or ClientToScreen from inside its own
    // callbacks, as both take this mutex again.
    std::mutex hostMutex;  // held while the host is called, so it can leave safely
    IScreenHost* host = nullptr;

    // Guards the size, pixels and marks below. A locked primary holds it from Lock to Unlock, so
    // other users of the screen pixels wait that long.
    std::mutex primaryMutex;
    int width = 1920;
    int height = 1080;
    std::vector<uint32_t> primary;
    std::vector<uint8_t> written;
    // Primary surfaces alive. They share the one pixel buffer, and the marks are cleared only when
    // the last of them goes.
    int primaryCount = 0;

    // Guards the overlay pointer as well as its settings. A surface's destructor takes it to clear
    // the pointer, so the overlay cannot vanish while ComposeScreen holds it.
    std::mutex overlayMutex;
    CDirectDrawSurface* overlay = nullptr;  // the one shown, or last shown
    bool overlayShown = false;
    RECT overlaySrc{};
    RECT overlayDst{};
    bool overlayKeyed = false;
    DWORD overlayKey = 0;
    // The key from SetColorKey. UpdateOverlay copies it into overlayKey, so a new key reaches a
    // shown overlay only at its next update.
    DWORD primaryKey = 0;
    bool primaryKeySet = false;

    std::mutex profileMutex;
    DEVICE_PROFILE profile = DefaultDeviceProfile();

    // Raised to lose the existing surfaces at once: each surface remembers the value it was made
    // or restored under and compares it with this one.
    std::atomic<unsigned> generation{1};
    // How many more lock attempts find the surface still drawing. Lock counts it down.
    std::atomic<int> stillDrawing{0};
    std::atomic<int> liveSurfaces{0};

    // Call this with no pixel or overlay lock held: a host that composes from within ScreenChanged
    // takes those locks itself.
    void Changed() {
        std::lock_guard lock(hostMutex);
        if (host) host->ScreenChanged();
    }
    // Takes hostMutex and then, without a host, primaryMutex. A caller already holding
    // primaryMutex would deadlock here, which is why Blt asks for the area before it locks pixels.
    bool ClientArea(HWND window, RECT* area) {
        std::lock_guard lock(hostMutex);
        if (host) return host->ClientArea(window, area);
        if (window == 0) return false;
        std::lock_guard size(primaryMutex);
        *area = RECT{0, 0, width, height};
        return true;
    }
    // Under primaryMutex.
    void SizePrimary() {
        // Pixel (x, y) lives at y * width + x in both arrays, so they are always resized together.
        // The assignment also clears picture and marks.
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (primary.size() != pixels) {
            primary.assign(pixels, 0);
            written.assign(pixels, 0);
        }
    }
};

namespace {

// Devices and surfaces keep their own shared_ptr to this state, so a surface that outlives the
// static at program exit still has a valid display.
std::shared_ptr<DisplayState>& Display() {
    static auto display = std::make_shared<DisplayState>();
    return display;
}

bool IsPacked422(DWORD fourCC) { return fourCC == FOURCC_YUY2 || fourCC == FOURCC_UYVY; }

// Right and bottom are exclusive: on a width of 720, a right edge of 720 passes and 721 fails.
// Empty and inverted rectangles fail too, so a rectangle that passed can be used as a divisor in
// StretchMap.
bool ValidInside(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

// Rectangles that do not overlap give all zeros rather than inverted edges, so loops over the
// result simply do not run.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return RECT{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

BYTE Clip255(int v) { return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// BT.601 studio-range YUV to an X8R8G8B8 word.
uint32_t YuvToXrgb(int y, int u, int v) {
    // Fixed point with 8 fraction bits; the 128 added below rounds before the shift. Y=16 with
    // U=V=128 gives 128 >> 8 = 0, black; Y=235 gives (298 * 219 + 128) >> 8 = 255, white. Strong
    // chroma leaves 0..255 on either side, hence Clip255.
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    const uint32_t r = Clip255((c + 409 * e + 128) >> 8);
    const uint32_t g = Clip255((c - 100 * d - 208 * e + 128) >> 8);
    const uint32_t b = Clip255((c + 516 * d + 128) >> 8);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Byte offsets of Y, U and V of pixel x inside a 4:2:2 row.
struct Packed422Layout {
    int y, u, v;
};
Packed422Layout LayoutOf(DWORD fourCC, int x) {
    // Two pixels share 4 bytes, and x & ~1 finds the even pixel that starts the pair. For x=3 the
    // pair starts at byte 4: YUY2 gives Y at 6, U at 5, V at 7, while UYVY gives Y at 7, U at 4, V
    // at 6.
    const int pair = (x & ~1) * 2;
    if (fourCC == FOURCC_UYVY) return {pair + 1 + (x & 1) * 2, pair, pair + 2};
    return {pair + (x & 1) * 2, pair + 1, pair + 3};
}

uint32_t Packed422Pixel(const BYTE* row, DWORD fourCC, int x) {
    const Packed422Layout at = LayoutOf(fourCC, x);
    return YuvToXrgb(row[at.y], row[at.u], row[at.v]);
}

// Nearest-neighbour stretch of src (in its surface) onto dst (in its
// surface), writing only the destination pixels inside `clip`.
struct StretchMap {
    // clip must lie inside dst and dst must not be empty. The first keeps the mapped coordinates
    // inside src, the second keeps the divisions below from dividing by zero.
    RECT src, dst, clip;
    // The scale comes from the full dst even when clip is smaller, so clipping crops the picture
    // instead of squeezing it. With src 0..4 and dst 0..8, x=5 maps to 5 * 4 / 8 = 2. The product
    // is 64-bit so that large coordinates cannot overflow.
    int SourceX(int x) const {
        return src.left +
               static_cast<int>(static_cast<int64_t>(x - dst.left) * (src.right - src.left) / (dst.right - dst.left));
    }
    int SourceY(int y) const {
        return src.top +
               static_cast<int>(static_cast<int64_t>(y - dst.top) * (src.bottom - src.top) / (dst.bottom - dst.top));
    }
};

// Both surfaces must have the same packed format, since bytes are moved and never converted. Two
// fast paths handle common cases and the general path below takes the rest; rows go through
// SourceY in all three, so the paths differ in how they treat columns.
void StretchPacked422(const BYTE* src, int srcPitch, DWORD fourCC, BYTE* dst, int dstPitch, const StretchMap& m) {
    const int sw = m.src.right - m.src.left;
    const int dw = m.dst.right - m.dst.left;
    const bool sameSize = sw == dw && (m.src.bottom - m.src.top) == (m.dst.bottom - m.dst.top);
    const int firstX = m.SourceX(m.clip.left);
    // Parity must match because pixel x holds U or V depending on whether x is even. Copying from
    // an odd column to an even one would swap the two chroma channels.
    if (sameSize && (firstX % 2 == m.clip.left % 2)) {
        // Same size, same pair alignment: whole rows.
        const size_t bytes = static_cast<size_t>(m.clip.right - m.clip.left) * 2;
        for (int y = m.clip.top; y < m.clip.bottom; ++y)
            std::memcpy(dst + static_cast<ptrdiff_t>(y) * dstPitch + m.clip.left * 2,
                        src + static_cast<ptrdiff_t>(m.SourceY(y)) * srcPitch + firstX * 2, bytes);
        return;
    }
    if (sw == 2 * dw && firstX % 2 == 0 && m.clip.left % 2 == 0 && (m.clip.right - m.clip.left) % 2 == 0) {
        // Half the width, pairs aligned: each destination pair is the first
        // source pair with its second luma taken from the next source pair.
        const bool uyvy = fourCC == FOURCC_UYVY;
        // The masks assume a little-endian 64-bit load. For YUY2 bytes Y0 U0 Y1 V0 Y2 U1 Y3 V1,
        // keep takes Y0, U0 and V0, and the shift by 16 moves Y2 from byte 4 to byte 2, giving Y0
        // U0 Y2 V0. UYVY does the same with its luma in byte 3.
        const uint64_t keep = uyvy ? 0x00FFFFFFu : 0xFF00FFFFu;
        const uint64_t next = uyvy ? 0xFF000000u : 0x00FF0000u;
        const int pairs = (m.clip.right - m.clip.left) / 2;
        for (int y = m.clip.top; y < m.clip.bottom; ++y) {
            const BYTE* srow = src + static_cast<ptrdiff_t>(m.SourceY(y)) * srcPitch + firstX * 2;
            BYTE* drow = dst + static_cast<ptrdiff_t>(y) * dstPitch + m.clip.left * 2;
            for (int p = 0; p < pairs; ++p) {
                uint64_t two;
                // memcpy rather than a pointer cast, as a row may start at an address that is not
                // aligned for a 64-bit read.
                std::memcpy(&two, srow + p * 8, 8);
                const uint32_t out = static_cast<uint32_t>((two & keep) | ((two >> 16) & next));
                std::memcpy(drow + p * 4, &out, 4);
            }
        }
        return;
    }
    // Luma of each destination pixel comes from its own source pixel, the
    // chroma of each destination pair from the source pair of its first
    // pixel (or of the first clipped one). The source offsets of the columns
    // are the same on every row: worked out once, stepping without dividing.
    const int width = m.clip.right - m.clip.left;
    // Kept per thread and only ever grown, so repeated blits do not allocate. Entries past the
    // current width are left over from wider calls and must not be read.
    thread_local std::vector<int> lumaAt, pairAt;
    if (lumaAt.size() < static_cast<size_t>(width)) {
        lumaAt.resize(static_cast<size_t>(width));
        pairAt.resize(static_cast<size_t>(width));
    }
    {
        // Starts the remainder where the division in SourceX would leave it at the first clipped
        // column, so stepping gives the same columns as calling SourceX for each pixel.
        const int64_t firstNumerator = static_cast<int64_t>(m.clip.left - m.dst.left) * sw;
        int remainder = static_cast<int>(firstNumerator % dw);
        const int wholeStep = sw / dw;
        const int partStep = sw % dw;
        int sx = firstX;
        for (int i = 0; i < width; ++i) {
            lumaAt[static_cast<size_t>(i)] = LayoutOf(fourCC, sx).y;
            pairAt[static_cast<size_t>(i)] = (sx & ~1) * 2;
            sx += wholeStep;
            remainder += partStep;
            // Carries the fraction into a whole column. With sw=5 and dw=3 the steps are 1 and
            // 2/3: sx runs 0, 1, 3, as 0*5/3, 1*5/3 and 2*5/3 do.
            if (remainder >= dw) {
                remainder -= dw;
                ++sx;
            }
        }
    }
    const Packed422Layout lay0 = LayoutOf(fourCC, 0);
    const int y1 = LayoutOf(fourCC, 1).y;
    const int* luma = lumaAt.data();
    const int* pair = pairAt.data();
    // A clip may begin or end in the middle of a pair. With left=3 and width=6, pixel 3 is done
    // alone, 4-5 and 6-7 as pairs, and pixel 8 alone as evenEnd.
    const bool oddStart = (m.clip.left & 1) != 0;
    const int pairs = (width - (oddStart ? 1 : 0)) / 2;
    const bool evenEnd = ((width - (oddStart ? 1 : 0)) & 1) != 0;
    for (int y = m.clip.top; y < m.clip.bottom; ++y) {
        const BYTE* srow = src + static_cast<ptrdiff_t>(m.SourceY(y)) * srcPitch;
        // Points at the start of the destination pair even when the clip starts on its second
        // pixel, so the offsets within a pair hold for every step of the row.
        BYTE* d = dst + static_cast<ptrdiff_t>(y) * dstPitch + (m.clip.left & ~1) * 2;
        int i = 0;
        // Only the second luma of this pair is written. The chroma is shared, so the pixel just
        // left of the clip keeps its brightness but takes the new colour.
        if (oddStart) {
            d[y1] = srow[luma[0]];
            d[lay0.u] = srow[pair[0] + lay0.u];
            d[lay0.v] = srow[pair[0] + lay0.v];
            d += 4;
            i = 1;
        }
        for (int p = 0; p < pairs; ++p, i += 2, d += 4) {
            d[lay0.y] = srow[luma[i]];
            d[y1] = srow[luma[i + 1]];
            d[lay0.u] = srow[pair[i] + lay0.u];
            d[lay0.v] = srow[pair[i] + lay0.v];
        }
        if (evenEnd) {
            d[lay0.y] = srow[luma[i]];
            d[lay0.u] = srow[pair[i] + lay0.u];
            d[lay0.v] = srow[pair[i] + lay0.v];
        }
    }
}

}  // namespace

DEVICE_PROFILE DefaultDeviceProfile() {
    DEVICE_PROFILE p{};
    // The device reports these bits through GetCaps; DDCAPS_OVERLAY is also checked, by
    // CreateSurface before it makes an overlay.
    p.caps.dwCaps = DDCAPS_BLT | DDCAPS_BLTFOURCC | DDCAPS_BLTSTRETCH | DDCAPS_OVERLAY | DDCAPS_OVERLAYFOURCC |
                    DDCAPS_OVERLAYSTRETCH;
    p.caps.dwCKeyCaps = DDCKEYCAPS_DESTOVERLAY;
    p.caps.dwFXCaps = DDFXCAPS_BLTSHRINKX | DDFXCAPS_BLTSHRINKY | DDFXCAPS_BLTSTRETCHX | DDFXCAPS_BLTSTRETCHY;
    p.caps.dwMinOverlayStretch = 1;
    p.caps.dwMaxOverlayStretch = 0;
    // CreateSurface accepts only codes in this list, so a test can take a format away by removing
    // its entry.
    p.fourCCs = {FOURCC_YUY2, FOURCC_UYVY};
    p.bCreateFails = false;
    p.bColorKeyFails = false;
    return p;
}

// Devices that already exist keep the copy they were made with, so new caps and formats need a new
// device. bColorKeyFails is different: SetColorKey reads it from here at each call.
void SetDeviceProfile(const DEVICE_PROFILE& profile) {
    auto& d = *Display();
    std::lock_guard lock(d.profileMutex);
    d.profile = profile;
}

// Visits no surface: raising the number is enough to make each stored generation stale.
void LoseAllSurfaces() { ++Display()->generation; }

void SetStillDrawing(int locks) { Display()->stillDrawing = std::max(0, locks); }

int LiveSurfaceCount() { return Display()->liveSurfaces.load(); }

void SetScreenHost(IScreenHost* host) {
    auto& d = *Display();
    int width = 1920;
    int height = 1080;
    // Asked before any lock is taken, so the host's own code runs free of this display's mutexes.
    if (host) host->ScreenSize(&width, &height);
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    {
        // Waits for a host callback in progress, so once this returns the previous host is no
        // longer being called and may be destroyed.
        std::lock_guard lock(d.hostMutex);
        d.host = host;
    }
    std::lock_guard lock(d.primaryMutex);
    if (width != d.width || height != d.height) {
        d.width = width;
        d.height = height;
        // The buffer is resized only while a primary exists; otherwise CreateSurface sizes it when
        // the next one is made.
        if (d.primaryCount > 0) d.SizePrimary();
        // Old primaries still carry the former width, height and pitch. Being lost keeps Lock and
        // Blt from using those on the new buffer until Restore has read the new size.
        ++d.generation;
    }
}

bool ClientToScreen(HWND window, POINT* point) {
    RECT area{};
    if (!point || !Display()->ClientArea(window, &area)) return false;
    point->x += area.left;
    point->y += area.top;
    return true;
}

// Works in two passes whose order matters: blitted pixels go in first, then the overlay compares
// its key with that result. A key colour painted by the window or blitted onto the primary lets
// the overlay through either way.
bool ComposeScreen(const RECT& area, uint32_t* pixels, int stride) {
    auto& d = *Display();
    if (!pixels || IsEmpty(area)) return false;
    auto rowOf = [&](int screenY) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<BYTE*>(pixels) +
                                           static_cast<ptrdiff_t>(screenY - area.top) * stride);
    };
    bool any = false;
    {
        std::lock_guard lock(d.primaryMutex);
        if (d.primaryCount > 0 && !d.primary.empty()) {
            const RECT r = Intersect(area, RECT{0, 0, d.width, d.height});
            for (int y = r.top; y < r.bottom; ++y) {
                const size_t base = static_cast<size_t>(y) * d.width;
                uint32_t* out = rowOf(y);
                for (int x = r.left; x < r.right; ++x) {
                    // Unmarked pixels are skipped, so the window's own painting stays where no
                    // blit has written.
                    if (d.written[base + x]) {
                        out[x - area.left] = d.primary[base + x] | 0xFF000000u;
                        any = true;
                    }
                }
            }
        }
    }
    std::lock_guard lock(d.overlayMutex);
    CDirectDrawSurface* ov = d.overlay;
    if (!ov || !d.overlayShown || ov->LostNow()) return any;
    // Only tries the lock: waiting here with overlayMutex held would stall the presenter for as
    // long as a caller keeps the overlay locked.
    std::unique_lock pixelsLock(ov->m_mutex, std::try_to_lock);
    if (!pixelsLock.owns_lock()) return any;  // being written; the writer's change notice repaints
    const RECT r = Intersect(area, d.overlayDst);
    // area may cover part of the overlay. The map keeps the full destination for scaling and uses
    // r only as the range to draw.
    const StretchMap m{d.overlaySrc, d.overlayDst, r};
    const DWORD key = d.overlayKey & 0x00FFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* out = rowOf(y);
        const BYTE* srow = ov->m_pixels.data() + static_cast<ptrdiff_t>(m.SourceY(y)) * ov->m_pitch;
        for (int x = r.left; x < r.right; ++x) {
            uint32_t& p = out[x - area.left];
            // Compares the low 24 bits, since the top byte of a window's pixels need not match the
            // key's. An unkeyed overlay covers its whole destination.
            if (d.overlayKeyed && (p & 0x00FFFFFFu) != key) continue;
            p = Packed422Pixel(srow, ov->m_fourCC, m.SourceX(x));
            any = true;
        }
    }
    return any;
}

// --- device context of the primary ---

COLORREF CSurfaceDC::GetPixel(int x, int y) const {
    auto& d = *m_surface->m_display;
    std::lock_guard lock(d.primaryMutex);
    // 0xFFFFFFFF cannot be mistaken for a pixel, because a COLORREF made from three bytes leaves
    // its top byte zero.
    if (x < 0 || y < 0 || x >= d.width || y >= d.height || d.primary.empty()) return 0xFFFFFFFF;
    const uint32_t p = d.primary[static_cast<size_t>(y) * d.width + x];
    return win::RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

COLORREF CSurfaceDC::SetPixel(int x, int y, COLORREF color) {
    auto& d = *m_surface->m_display;
    std::lock_guard lock(d.primaryMutex);
    if (x < 0 || y < 0 || x >= d.width || y >= d.height || d.primary.empty()) return 0xFFFFFFFF;
    // The primary keeps red in the high colour byte and COLORREF keeps it in the low one, so the
    // channels are repacked. The written mark is left alone: the pixel can be read back, but
    // ComposeScreen shows it only where a blit had already marked that spot.
    d.primary[static_cast<size_t>(y) * d.width + x] = (static_cast<uint32_t>(win::GetRValue(color)) << 16) |
                                                      (static_cast<uint32_t>(win::GetGValue(color)) << 8) |
                                                      win::GetBValue(color);
    return color;
}

// --- clipper ---

HRESULT CDirectDrawClipper::SetHWnd(DWORD, HWND window) {
    // The area is fetched only to check that the window is known. Blt asks for it again at each
    // call, so a window that moves needs no new SetHWnd.
    RECT area{};
    if (!Display()->ClientArea(window, &area)) return DDERR_INVALIDPARAMS;
    m_hWnd = window;
    return DD_OK;
}

// --- surfaces ---

CDirectDrawSurface::CDirectDrawSurface(std::shared_ptr<DisplayState> display, SurfaceKind kind, int width, int height,
                                       DWORD fourCC)
    : m_display(std::move(display)),
      m_kind(kind),
      m_width(width),
      m_height(height),
      m_fourCC(fourCC),
      m_pitch(0),
      m_generation(m_display->generation.load()) {
    ++m_display->liveSurfaces;
}

CDirectDrawSurface::~CDirectDrawSurface() {
    auto& d = *m_display;
    // Destroying a held mutex is undefined, and for a primary the shared screen lock would stay
    // held for good. As with Unlock, this must happen on the thread that called Lock.
    if (m_bLocked) PixelLock().unlock();
    {
        std::lock_guard lock(d.overlayMutex);
        if (d.overlay == this) {
            d.overlay = nullptr;
            d.overlayShown = false;
        }
    }
    if (m_kind == SurfaceKind::Primary) {
        std::lock_guard lock(d.primaryMutex);
        if (--d.primaryCount == 0) {
            // The last primary gone: DirectDraw shows nothing any more.
            std::fill(d.written.begin(), d.written.end(), 0);
            d.primaryKeySet = false;
        }
    }
    --d.liveSurfaces;
    // Comes last, after the locks are released and the overlay pointer is cleared, so a repaint it
    // starts no longer finds this surface.
    if (m_kind != SurfaceKind::Offscreen) d.Changed();
}

bool CDirectDrawSurface::LostNow() const { return m_generation.load() != m_display->generation.load(); }

// Use the pointer only under PixelLock: the primary's buffer belongs to the display and can be
// reallocated when the screen size changes.
BYTE* CDirectDrawSurface::Pixels() {
    return m_kind == SurfaceKind::Primary ? reinterpret_cast<BYTE*>(m_display->primary.data()) : m_pixels.data();
}

std::mutex& CDirectDrawSurface::PixelLock() {
    return m_kind == SurfaceKind::Primary ? m_display->primaryMutex : m_mutex;
}

HRESULT CDirectDrawSurface::IsLost() const { return LostNow() ? DDERR_SURFACELOST : DD_OK; }

HRESULT CDirectDrawSurface::Restore() {
    // A locked primary already holds primaryMutex, so going on would deadlock the same thread.
    if (m_bLocked) return DDERR_SURFACEBUSY;
    if (m_kind == SurfaceKind::Primary) {
        std::lock_guard lock(m_display->primaryMutex);
        m_width = m_display->width;
        m_height = m_display->height;
        m_pitch = m_width * 4;
    }
    // Set after the new size is in place, because from here on the surface counts as usable. Pixel
    // contents are not touched.
    m_generation = m_display->generation.load();
    return DD_OK;
}

HRESULT CDirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC2* desc) const {
    if (!desc) return DDERR_INVALIDPARAMS;
    desc->kind = m_kind;
    desc->dwWidth = static_cast<DWORD>(m_width);
    desc->dwHeight = static_cast<DWORD>(m_height);
    desc->dwFourCC = m_fourCC;
    desc->lPitch = m_pitch;
    desc->dwBitsPerPixel = m_kind == SurfaceKind::Primary ? 32 : 16;
    // Describing a surface gives no access to its pixels; Lock calls this first and then fills in
    // the pointer.
    desc->lpSurface = nullptr;
    return DD_OK;
}

HRESULT CDirectDrawSurface::Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags) {
    if (!desc) return DDERR_INVALIDPARAMS;
    if (LostNow()) return DDERR_SURFACELOST;
    auto& d = *m_display;
    // Without DDLOCK_WAIT a call uses up one pending count and fails; with it the loop drains them
    // all and goes on. After SetStillDrawing(2), two plain locks fail and the third succeeds,
    // while one waiting lock succeeds at once. A failed exchange just reads the count again.
    for (;;) {
        int pending = d.stillDrawing.load();
        if (pending <= 0) break;
        if (d.stillDrawing.compare_exchange_weak(pending, pending - 1) && !(flags & DDLOCK_WAIT))
            return DDERR_WASSTILLDRAWING;
    }
    // The flag is claimed before the mutex, so a second Lock on the same thread gets an error
    // instead of deadlocking. Failures after this point must clear it.
    if (m_bLocked.exchange(true)) return DDERR_SURFACEBUSY;
    RECT whole{0, 0, m_width, m_height};
    const RECT r = rect ? *rect : whole;
    if (!ValidInside(r, m_width, m_height)) {
        m_bLocked = false;
        return DDERR_INVALIDRECT;
    }
    // Stays held when the function returns and is released by Unlock, which must therefore run on
    // the same thread.
    PixelLock().lock();
    GetSurfaceDesc(desc);
    const int bytesPerPixel = m_kind == SurfaceKind::Primary ? 4 : 2;
    // Points at the rectangle's top-left pixel, not the surface's. With a pitch of 128 and 2 bytes
    // per pixel, left=4 and top=2 give 2 * 128 + 4 * 2 = 264. Callers must step rows by lPitch,
    // since rows are padded.
    desc->lpSurface = Pixels() + static_cast<ptrdiff_t>(r.top) * m_pitch + r.left * bytesPerPixel;
    return DD_OK;
}

HRESULT CDirectDrawSurface::Unlock(const RECT*) {
    if (!m_bLocked) return DDERR_NOTLOCKED;
    PixelLock().unlock();
    m_bLocked = false;
    bool shownOverlay = false;
    {
        std::lock_guard lock(m_display->overlayMutex);
        shownOverlay = m_display->overlay == this && m_display->overlayShown;
    }
    if (shownOverlay) m_display->Changed();
    // The lock is released even if the surface was lost meanwhile; the error only says that the
    // contents no longer count.
    return LostNow() ? DDERR_SURFACELOST : DD_OK;
}

HRESULT CDirectDrawSurface::Blt(const RECT* dstRect, CDirectDrawSurface* src, const RECT* srcRect, DWORD) {
    if (!src) return DDERR_INVALIDPARAMS;
    if (LostNow() || src->LostNow()) return DDERR_SURFACELOST;
    if (m_bLocked || src->m_bLocked) return DDERR_SURFACEBUSY;
    const RECT srcWhole{0, 0, src->m_width, src->m_height};
    const RECT s = srcRect ? *srcRect : srcWhole;
    if (!ValidInside(s, src->m_width, src->m_height)) return DDERR_INVALIDRECT;
    const RECT dstWhole{0, 0, m_width, m_height};
    const RECT dr = dstRect ? *dstRect : dstWhole;
    if (IsEmpty(dr)) return DDERR_INVALIDRECT;
    RECT clip = Intersect(dstWhole, dr);
    if (m_kind == SurfaceKind::Primary && m_clipper) {
        RECT area{};
        if (!m_display->ClientArea(m_clipper->GetHWnd(), &area)) return DDERR_INVALIDPARAMS;
        // The destination may reach past the window or the screen, as when a window is dragged
        // partly off it. An empty clip is no error: nothing is drawn and the call succeeds.
        clip = Intersect(Intersect(area, dstWhole), dr);
    } else if (!ValidInside(dr, m_width, m_height)) {
        return DDERR_INVALIDRECT;
    }
    const bool toPrimary = m_kind == SurfaceKind::Primary;
    const bool fromPacked = IsPacked422(src->m_fourCC);
    // Allowed are packed 4:2:2 to a primary, packed to the same packed format, and primary to
    // primary. There is no conversion between YUY2 and UYVY, nor from RGB back to YUV.
    if (!(fromPacked && (toPrimary || m_fourCC == src->m_fourCC)) &&
        !(src->m_kind == SurfaceKind::Primary && toPrimary))
        return DDERR_UNSUPPORTED;
    if (src == this) return DDERR_UNSUPPORTED;
    const StretchMap m{s, dr, clip};
    bool visible = false;
    {
        std::scoped_lock lock(src->PixelLock(), PixelLock());
        if (toPrimary) {
            auto& d = *m_display;
            const BYTE* sp = src->Pixels();
            for (int y = clip.top; y < clip.bottom; ++y) {
                const BYTE* srow = sp + static_cast<ptrdiff_t>(m.SourceY(y)) * src->m_pitch;
                const size_t base = static_cast<size_t>(y) * d.width;
                for (int x = clip.left; x < clip.right; ++x) {
                    const int sx = m.SourceX(x);
                    // The primary stores colour with a zero top byte when the source is YUV;
                    // ComposeScreen sets that byte to 0xFF on output.
                    d.primary[base + x] = fromPacked ? (Packed422Pixel(srow, src->m_fourCC, sx) & 0x00FFFFFFu)
                                                     : reinterpret_cast<const uint32_t*>(srow)[sx];
                    d.written[base + x] = 1;
                }
            }
            visible = !IsEmpty(clip);
        } else {
            StretchPacked422(src->Pixels(), src->m_pitch, src->m_fourCC, Pixels(), m_pitch, m);
        }
    }
    if (!toPrimary) {
        std::lock_guard lock(m_display->overlayMutex);
        visible = m_display->overlay == this && m_display->overlayShown;
    }
    // Sent after the pixel locks are gone. A repaint started earlier could find the overlay busy
    // in ComposeScreen and skip it.
    if (visible) m_display->Changed();
    return DD_OK;
}

HRESULT CDirectDrawSurface::SetClipper(std::shared_ptr<CDirectDrawClipper> clipper) {
    if (m_kind != SurfaceKind::Primary) return DDERR_UNSUPPORTED;
    m_clipper = std::move(clipper);
    return DD_OK;
}

HRESULT CDirectDrawSurface::SetColorKey(DWORD flags, const DDCOLORKEY* key) {
    // Only the destination overlay key is supported, and only its low value is used, so a colour
    // range acts as a single colour.
    if (!key || !(flags & DDCKEY_DESTOVERLAY)) return DDERR_INVALIDPARAMS;
    if (m_kind != SurfaceKind::Primary) return DDERR_UNSUPPORTED;
    if (LostNow()) return DDERR_SURFACELOST;
    auto& d = *m_display;
    {
        std::lock_guard lock(d.profileMutex);
        if (d.profile.bColorKeyFails) return DDERR_UNSUPPORTED;
    }
    std::lock_guard lock(d.overlayMutex);
    d.primaryKey = key->dwColorSpaceLowValue;
    d.primaryKeySet = true;
    return DD_OK;
}

HRESULT CDirectDrawSurface::UpdateOverlay(const RECT* srcRect, CDirectDrawSurface* dst, const RECT* dstRect,
                                          DWORD flags, const DDOVERLAYFX* fx) {
    if (m_kind != SurfaceKind::Overlay) return DDERR_NOTAOVERLAYSURFACE;
    if (!dst || dst->m_kind != SurfaceKind::Primary) return DDERR_INVALIDPARAMS;
    if (LostNow() || dst->LostNow()) return DDERR_SURFACELOST;
    auto& d = *m_display;
    if (flags & DDOVER_HIDE) {
        {
            std::lock_guard lock(d.overlayMutex);
            // Another overlay may have taken the screen since; hiding this one must not hide that.
            // The rectangles stay stored.
            if (d.overlay == this) d.overlayShown = false;
        }
        d.Changed();
        return DD_OK;
    }
    const RECT s = srcRect ? *srcRect : RECT{0, 0, m_width, m_height};
    if (!ValidInside(s, m_width, m_height)) return DDERR_INVALIDRECT;
    const RECT r = dstRect ? *dstRect : RECT{0, 0, dst->m_width, dst->m_height};
    if (!ValidInside(r, dst->m_width, dst->m_height)) return DDERR_INVALIDRECT;
    if ((flags & DDOVER_KEYDESTOVERRIDE) && !fx) return DDERR_INVALIDPARAMS;
    {
        std::lock_guard lock(d.overlayMutex);
        if (flags & DDOVER_SHOW) {
            // There is one overlay slot, so showing this surface replaces whichever was there. The
            // pointer does not own the surface; the destructor clears it.
            d.overlay = this;
            d.overlayShown = true;
        } else if (d.overlay != this) {
            return DD_OK;  // moving an overlay that is not shown changes nothing visible
        }
        d.overlaySrc = s;
        d.overlayDst = r;
        if (flags & DDOVER_KEYDESTOVERRIDE) {
            d.overlayKeyed = true;
            d.overlayKey = fx->dckDestColorkey.dwColorSpaceLowValue;
        } else {
            // Without an override the overlay takes the primary's key as it is now. If none was
            // set, it is drawn unkeyed over its whole destination.
            d.overlayKeyed = d.primaryKeySet;
            d.overlayKey = d.primaryKey;
        }
    }
    d.Changed();
    return DD_OK;
}

HRESULT CDirectDrawSurface::GetDC(CSurfaceDC** dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (m_kind != SurfaceKind::Primary) return DDERR_UNSUPPORTED;
    if (LostNow()) return DDERR_SURFACELOST;
    // The device context locks primaryMutex for each pixel, which would deadlock on a thread that
    // holds this surface locked.
    if (m_bLocked) return DDERR_SURFACEBUSY;
    // Made once and reused. The surface owns it, so the pointer stays valid after ReleaseDC but
    // not after the surface is gone.
    if (!m_dc) m_dc.reset(new CSurfaceDC(this));
    *dc = m_dc.get();
    return DD_OK;
}

HRESULT CDirectDrawSurface::ReleaseDC(CSurfaceDC* dc) { return dc && dc == m_dc.get() ? DD_OK : DDERR_INVALIDPARAMS; }

// --- device ---

CDirectDraw::CDirectDraw(std::shared_ptr<DisplayState> display, DEVICE_PROFILE profile)
    : m_display(std::move(display)), m_profile(std::move(profile)) {}

CDirectDraw::~CDirectDraw() = default;

HRESULT DirectDrawCreateEx(std::shared_ptr<CDirectDraw>* object) {
    if (!object) return DDERR_INVALIDPARAMS;
    object->reset();
    auto& display = Display();
    DEVICE_PROFILE profile;
    {
        std::lock_guard lock(display->profileMutex);
        // Copied under the lock, so the device works from a fixed snapshot even if a test changes
        // the profile later.
        profile = display->profile;
    }
    if (profile.bCreateFails) return DDERR_NODIRECTDRAWHW;
    object->reset(new CDirectDraw(display, std::move(profile)));
    return DD_OK;
}

HRESULT CDirectDraw::SetCooperativeLevel(HWND, DWORD flags) {
    // An exact comparison: DDSCL_NORMAL combined with another bit is refused.
    if (flags != DDSCL_NORMAL) return DDERR_INVALIDPARAMS;
    m_cooperativeLevel = flags;
    return DD_OK;
}

HRESULT CDirectDraw::GetCaps(DDCAPS* hardware, DDCAPS* emulation) const {
    if (!hardware && !emulation) return DDERR_INVALIDPARAMS;
    if (hardware) *hardware = m_profile.caps;
    // All zero: no capability is reported as emulated in software.
    if (emulation) *emulation = DDCAPS{};
    return DD_OK;
}

HRESULT CDirectDraw::CreateSurface(const DDSURFACEDESC2& desc, SurfacePtr* surface) {
    if (!surface) return DDERR_INVALIDPARAMS;
    // Cleared first, so a failed call leaves null rather than the caller's earlier surface.
    surface->reset();
    auto& d = *m_display;
    try {
        if (desc.kind == SurfaceKind::Primary) {
            std::lock_guard lock(d.primaryMutex);
            // A primary allocates no pixels of its own. A second one finds the buffer already at
            // the right size and keeps its picture.
            d.SizePrimary();
            std::shared_ptr<CDirectDrawSurface> s(new CDirectDrawSurface(m_display, desc.kind, d.width, d.height, 0));
            s->m_pitch = d.width * 4;
            ++d.primaryCount;
            *surface = std::move(s);
            return DD_OK;
        }
        if (desc.kind == SurfaceKind::Overlay && !(m_profile.caps.dwCaps & DDCAPS_OVERLAY)) return DDERR_NOOVERLAYHW;
        if (!IsPacked422(desc.dwFourCC) ||
            std::find(m_profile.fourCCs.begin(), m_profile.fourCCs.end(), desc.dwFourCC) == m_profile.fourCCs.end())
            return DDERR_UNSUPPORTED;
        // The 8192 limit keeps the pitch and byte count well within int and size_t arithmetic.
        if (desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > 8192 || desc.dwHeight > 8192)
            return DDERR_INVALIDPARAMS;
        const int width = static_cast<int>(desc.dwWidth);
        const int height = static_cast<int>(desc.dwHeight);
        std::shared_ptr<CDirectDrawSurface> s(
            new CDirectDrawSurface(m_display, desc.kind, width, height, desc.dwFourCC));
        // Rows padded past their bytes, as video memory often is.
        s->m_pitch = ((width * 2 + 63) / 64) * 64 + 64;
        // Zero bytes are not black in YUV: Y=U=V=0 converts to red 0, green 135, blue 0, so a
        // surface blitted before it is filled shows dark green.
        s->m_pixels.assign(static_cast<size_t>(s->m_pitch) * height, 0);
        *surface = std::move(s);
        return DD_OK;
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFVIDEOMEMORY;
    }
}

HRESULT CDirectDraw::CreateClipper(DWORD, ClipperPtr* clipper) {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = std::make_shared<CDirectDrawClipper>();
    return DD_OK;
}

HRESULT CDirectDraw::GetFourCCCodes(DWORD* count, DWORD* codes) const {
    if (!count) return DDERR_INVALIDPARAMS;
    const DWORD n = static_cast<DWORD>(m_profile.fourCCs.size());
    if (codes) {
        // count is the array's capacity on entry and the full number of codes on return. With room
        // for 1 and two codes available, one is copied, count becomes 2 and the call still
        // succeeds.
        const DWORD fit = std::min(*count, n);
        std::copy_n(m_profile.fourCCs.begin(), fit, codes);
    }
    *count = n;
    return DD_OK;
}

HRESULT CDirectDraw::GetDisplayMode(DDSURFACEDESC2* desc) const {
    if (!desc) return DDERR_INVALIDPARAMS;
    // Keeps width and height from the same mode. A thread that has a primary locked must not call
    // this, as it already holds the mutex.
    std::lock_guard lock(m_display->primaryMutex);
    *desc = DDSURFACEDESC2{};
    desc->kind = SurfaceKind::Primary;
    desc->dwWidth = static_cast<DWORD>(m_display->width);
    desc->dwHeight = static_cast<DWORD>(m_display->height);
    desc->dwBitsPerPixel = 32;
    desc->lPitch = m_display->width * 4;
    return DD_OK;
}

}  // namespace media
