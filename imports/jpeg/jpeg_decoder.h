#pragma once
// JPEG decoding for stills (a small property-record interface: initialise,
// read the header parameters, read the whole image into the caller's pixel
// buffer, free) and for map pictures (a file scaled to a fixed size).
#include <cstdint>

#include "platform/win/zr_export.h"

extern "C" {

enum IJLERR {
    IJL_OK = 0,
    IJL_INVALID_ARGUMENT = -1,
    IJL_BAD_STREAM = -2,
    IJL_NOT_INITIALISED = -3,
    IJL_UNSUPPORTED = -4
};
enum IJLIOTYPE { IJL_JBUFF_READPARAMS = 1, IJL_JBUFF_READWHOLEIMAGE = 2 };
enum IJL_COLOR {
    IJL_RGB = 1,
    IJL_BGR = 2,
    IJL_YCBCR = 3,
    IJL_G = 4,
    IJL_RGBA_FPX = 5,
    IJL_YCBCRA_FPX = 6,
    IJL_OTHER = 255
};

struct JPEG_CORE_PROPERTIES {
    // Output picture: rows of DIBWidth x DIBChannels bytes plus DIBPadBytes,
    // DIBHeight rows from the top.
    uint8_t* DIBBytes;
    uint32_t DIBWidth;
    int32_t DIBHeight;
    uint32_t DIBPadBytes;
    uint32_t DIBChannels;
    IJL_COLOR DIBColor;
    // Input: the JPEG bytes; the header fields are filled by the read of
    // IJL_JBUFF_READPARAMS.
    const uint8_t* JPGBytes;
    uint32_t JPGSizeBytes;
    uint32_t JPGWidth;
    uint32_t JPGHeight;
    uint32_t JPGChannels;
    IJL_COLOR JPGColor;
    void* internal;  // set by ijlInit
};

// Readable output forms: IJL_G or IJL_YCBCR sources as IJL_BGR (3 bytes),
// 4-channel sources as IJL_RGBA_FPX (4 bytes, the components as stored).
// The output size must be the JPEG's own.
ZR_EXPORT int ijlInit(JPEG_CORE_PROPERTIES* props);
ZR_EXPORT int ijlFree(JPEG_CORE_PROPERTIES* props);
ZR_EXPORT int ijlRead(JPEG_CORE_PROPERTIES* props, IJLIOTYPE io);

// Decodes the JPEG file at `path` scaled to width x height (nearest sample)
// into `buffer`: top-down rows of width x 4 bytes (blue, green, red, 255)
// for bitsPerPixel 32, or width x 3 for 24; flags must be 0. Returns 0 on
// success, non-zero when the file cannot be read or decoded.
ZR_EXPORT int DecodeJpegFile(const char* path, int width, int height, uint8_t* buffer, int bitsPerPixel, int flags);
}
