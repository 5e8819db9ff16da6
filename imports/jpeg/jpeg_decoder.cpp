#include "imports/jpeg/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include <jpeglib.h>

namespace jpeg {
namespace {

constexpr uint32_t kMaxSide = 16384;
constexpr std::streamsize kMaxFileBytes = 64 << 20;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void NoMessage(j_common_ptr) {}
// Corrupt data (a warning to libjpeg, which would fill in grey) fails too.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnError(cinfo);
}

// Per-row sink: row index, row pixels in the decoder's output layout.
using RowSink = void (*)(void* ctx, uint32_t row, const uint8_t* pixels);

struct Header {
    uint32_t width, height, channels;
};

// Decodes `data`; with a null sink only reads the header. Returns false for
// any decoding error. Kept free of objects with destructors because errors
// leave by longjmp.
bool Decode(const uint8_t* data, uint32_t size, Header* header, J_COLOR_SPACE out, RowSink sink, void* ctx,
            uint8_t* rowBuffer, uint32_t rowBufferSize) {
    if (!data || size < 4) return false;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.output_message = NoMessage;
    err.base.emit_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    header->width = cinfo.image_width;
    header->height = cinfo.image_height;
    header->channels = uint32_t(cinfo.num_components);
    if (!sink) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.out_color_space = out;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width * uint32_t(cinfo.output_components) > rowBufferSize) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const uint32_t row = cinfo.output_scanline;
        JSAMPROW rows[1] = {rowBuffer};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        sink(ctx, row, rowBuffer);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct WholeImage {
    JPEG_CORE_PROPERTIES* props;
    uint32_t channels;
    bool swapRgb;  // decoder gives RGB, BGR asked
};

void StoreRow(void* ctx, uint32_t row, const uint8_t* pixels) {
    auto* w = static_cast<WholeImage*>(ctx);
    const uint32_t line = w->props->DIBWidth * w->props->DIBChannels + w->props->DIBPadBytes;
    uint8_t* dst = w->props->DIBBytes + size_t(row) * line;
    const uint32_t width = w->props->DIBWidth;
    if (w->channels == 1) {  // grey as blue-green-red
        for (uint32_t x = 0; x < width; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = pixels[x];
    } else if (w->swapRgb) {
        for (uint32_t x = 0; x < width; ++x) {
            dst[3 * x] = pixels[3 * x + 2];
            dst[3 * x + 1] = pixels[3 * x + 1];
            dst[3 * x + 2] = pixels[3 * x];
        }
    } else {
        std::memcpy(dst, pixels, size_t(width) * w->channels);
    }
    std::memset(dst + size_t(width) * w->props->DIBChannels, 0, w->props->DIBPadBytes);
}

struct Scaled {
    uint32_t srcWidth, srcHeight, channels;
    int width, height, bpp;
    uint8_t* out;
    int nextRow;  // next output row to fill
};

void ScaleRow(void* ctx, uint32_t row, const uint8_t* pixels) {
    auto* s = static_cast<Scaled*>(ctx);
    // Every output row whose nearest source row is this one.
    while (s->nextRow < s->height && uint64_t(s->nextRow) * s->srcHeight / uint32_t(s->height) == row) {
        uint8_t* dst = s->out + size_t(s->nextRow) * size_t(s->width) * size_t(s->bpp);
        for (int x = 0; x < s->width; ++x) {
            const uint32_t sx = uint32_t(uint64_t(x) * s->srcWidth / uint32_t(s->width));
            const uint8_t* p = pixels + size_t(sx) * s->channels;
            const uint8_t r = p[0], g = s->channels == 3 ? p[1] : p[0], b = s->channels == 3 ? p[2] : p[0];
            dst[0] = b;
            dst[1] = g;
            dst[2] = r;
            if (s->bpp == 4) dst[3] = 0xFF;
            dst += s->bpp;
        }
        ++s->nextRow;
    }
}

struct Internal {
    bool headerRead = false;
};

}  // namespace
}  // namespace jpeg

using namespace jpeg;

int ijlInit(JPEG_CORE_PROPERTIES* props) {
    if (!props) return IJL_INVALID_ARGUMENT;
    std::memset(props, 0, sizeof *props);
    props->internal = new (std::nothrow) Internal;
    return props->internal ? IJL_OK : IJL_NOT_INITIALISED;
}

int ijlFree(JPEG_CORE_PROPERTIES* props) {
    if (!props) return IJL_INVALID_ARGUMENT;
    delete static_cast<Internal*>(props->internal);
    props->internal = nullptr;
    return IJL_OK;
}

int ijlRead(JPEG_CORE_PROPERTIES* props, IJLIOTYPE io) {
    if (!props) return IJL_INVALID_ARGUMENT;
    auto* state = static_cast<Internal*>(props->internal);
    if (!state) return IJL_NOT_INITIALISED;
    Header h{};
    if (io == IJL_JBUFF_READPARAMS) {
        if (!Decode(props->JPGBytes, props->JPGSizeBytes, &h, JCS_UNKNOWN, nullptr, nullptr, nullptr, 0))
            return IJL_BAD_STREAM;
        props->JPGWidth = h.width;
        props->JPGHeight = h.height;
        props->JPGChannels = h.channels;
        props->JPGColor = h.channels == 1   ? IJL_G
                          : h.channels == 3 ? IJL_YCBCR
                          : h.channels == 4 ? IJL_YCBCRA_FPX
                                            : IJL_OTHER;
        state->headerRead = true;
        return IJL_OK;
    }
    if (io != IJL_JBUFF_READWHOLEIMAGE) return IJL_INVALID_ARGUMENT;
    if (!Decode(props->JPGBytes, props->JPGSizeBytes, &h, JCS_UNKNOWN, nullptr, nullptr, nullptr, 0))
        return IJL_BAD_STREAM;
    const bool threeOut = props->DIBChannels == 3 && props->DIBColor == IJL_BGR && (h.channels == 1 || h.channels == 3);
    const bool fourOut = props->DIBChannels == 4 && props->DIBColor == IJL_RGBA_FPX && h.channels == 4;
    if (!props->DIBBytes || (!threeOut && !fourOut)) return IJL_UNSUPPORTED;
    if (props->DIBWidth != h.width ||
        uint32_t(props->DIBHeight < 0 ? -props->DIBHeight : props->DIBHeight) != h.height || props->DIBPadBytes > 3)
        return IJL_INVALID_ARGUMENT;
    WholeImage w{props, h.channels, h.channels == 3};
    std::vector<uint8_t> row(size_t(h.width) * 4);
    const J_COLOR_SPACE out = h.channels == 1 ? JCS_GRAYSCALE : h.channels == 3 ? JCS_RGB : JCS_CMYK;
    if (!Decode(props->JPGBytes, props->JPGSizeBytes, &h, out, StoreRow, &w, row.data(), uint32_t(row.size())))
        return IJL_BAD_STREAM;
    return IJL_OK;
}

int DecodeJpegFile(const char* path, int width, int height, uint8_t* buffer, int bitsPerPixel, int flags) {
    if (!path || !buffer || width <= 0 || height <= 0 || width > int(kMaxSide) || height > int(kMaxSide) ||
        flags != 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return 1;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return 2;
    const std::streamsize size = file.tellg();
    if (size <= 0 || size > kMaxFileBytes) return 2;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), size)) return 2;
    Header h{};
    if (!Decode(data.data(), uint32_t(data.size()), &h, JCS_UNKNOWN, nullptr, nullptr, nullptr, 0)) return 3;
    if (h.channels != 1 && h.channels != 3) return 3;
    Scaled s{h.width, h.height, h.channels, width, height, bitsPerPixel / 8, buffer, 0};
    std::vector<uint8_t> row(size_t(h.width) * 3);
    if (!Decode(data.data(), uint32_t(data.size()), &h, h.channels == 1 ? JCS_GRAYSCALE : JCS_RGB, ScaleRow, &s,
                row.data(), uint32_t(row.size())))
        return 3;
    return s.nextRow == height ? 0 : 3;  // a truncated image is a failure
}
