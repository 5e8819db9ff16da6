#pragma once
// Paints a packed device-independent bitmap (BITMAPINFOHEADER, colour table
// or masks, pixels; no file header, as a bitmap file holds it after its
// first 14 bytes) stretched over a rectangle of a device context.
//
// The device context is the ui::CDC the caller paints with (a CPaintDC, or
// a memory context with a bitmap selected), passed by address. The block
// comes with its length in bytes, which the painter never reads past.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <cstdint>

namespace ui {
class CDC;
}

extern "C" {

// Stretches the whole bitmap over `rect` (right and bottom exclusive) with
// COLORONCOLOR; the context's own stretch mode is kept. FALSE, and nothing
// painted, for a null or unusable context, an empty rectangle, no block, or
// a block whose header is bad or whose pixels it does not hold.
ZR_EXPORT win::BOOL PaintDib(ui::CDC* dc, const win::RECT* rect, const void* dib, uint32_t dibSize);

}  // extern "C"

// For callers that load the library by name.
using PFN_PaintDib = win::BOOL (*)(ui::CDC*, const win::RECT*, const void*, uint32_t);
inline constexpr const char kPaintDibName[] = "PaintDib";
