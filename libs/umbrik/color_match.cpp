/*
 * Reads back what the surface stores for a colour written through GDI. Each device context is
 * released before the next step, since a surface cannot be locked while one is out.
 */
#include "libs/umbrik/color_match.h"

namespace umbrik {

using namespace media;

DWORD ColorMatch(CDirectDrawSurface* surface, COLORREF color, DWORD lockFlags) {
    constexpr COLORREF kNoColor = 0xFFFFFFFF;
    if (!surface) return kNoColor;
    COLORREF remembered = 0;
    const bool setPixel = color != kNoColor;
    if (setPixel) {
        CSurfaceDC* dc = nullptr;
        if (surface->GetDC(&dc) == DD_OK) {
            remembered = dc->GetPixel(0, 0);
            dc->SetPixel(0, 0, color);
            surface->ReleaseDC(dc);
        }
    }
    DWORD value = kNoColor;
    DDSURFACEDESC2 desc{};
    HRESULT hr;
    while ((hr = surface->Lock(nullptr, &desc, lockFlags)) == DDERR_WASSTILLDRAWING) {
    }
    if (hr == DD_OK) {
        const BYTE* p = desc.lpSurface;
        // Put together byte by byte, lowest first, so the result does not depend on alignment.
        value = static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
                (static_cast<DWORD>(p[3]) << 24);
        // At 16 bits the mask is 0xFFFF, which drops the neighbouring pixel; a shift by 32 would
        // be undefined.
        if (desc.dwBitsPerPixel < 32) value &= (1u << desc.dwBitsPerPixel) - 1;
        surface->Unlock(nullptr);
    }
    if (setPixel) {
        CSurfaceDC* dc = nullptr;
        if (surface->GetDC(&dc) == DD_OK) {
            dc->SetPixel(0, 0, remembered);
            surface->ReleaseDC(dc);
        }
    }
    return value;
}

}  // namespace umbrik
