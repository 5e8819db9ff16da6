#pragma once
// A surface's own pixel value for a GDI colour, by the usual technique: set
// the pixel at (0, 0) through the surface's device context, read the first
// word back through a lock, and put the old pixel back.
#include "platform/media/direct_draw.h"

namespace umbrik {

// The first 32-bit word masked to the surface's bits per pixel (all 32 bits
// at 32 or more). `color` 0xFFFFFFFF skips setting and restoring the pixel.
// A lock that answers "still drawing" is repeated (with `lockFlags` as
// given); a failed lock gives 0xFFFFFFFF.
media::DWORD ColorMatch(media::CDirectDrawSurface* surface, media::COLORREF color, media::DWORD lockFlags);

}  // namespace umbrik
