#include "platform/media/color_convert.h"

extern "C" {
#include <libswscale/swscale.h>
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace media {
namespace {

bool SizesOk(int width, int height) {
    return width > 0 && height > 0 && (width & 1) == 0 && (height & 1) == 0 && width <= 16384 && height <= 16384;
}

// One row of packed 4:2:2 from a luma row and its chroma rows: pair p is
// luma 2p and 2p + 1 with chroma p. Sixteen pixels a step in SSE2 unpacks,
// with ordinary stores: the destination is usually read again at once (a
// surface blitted or shown), and into one that is not the unpacks still
// keep up with memory. Byte offsets in a pair: YUY2 Y0 U Y1 V, UYVY U Y0 V Y1.
template <PackedFormat F>
[[gnu::always_inline]] inline void InterleaveRow(const uint8_t* __restrict y, const uint8_t* __restrict u,
                                                 const uint8_t* __restrict v, uint8_t* __restrict out, int pairs) {
    constexpr int y0 = F == PackedFormat::UYVY ? 1 : 0, c0 = 1 - y0;
    int p = 0;
#if defined(__SSE2__)
    for (; p + 8 <= pairs; p += 8) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * p));
        const __m128i chroma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + p)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + p)));
        const __m128i first = y0 == 0 ? _mm_unpacklo_epi8(luma, chroma) : _mm_unpacklo_epi8(chroma, luma);
        const __m128i second = y0 == 0 ? _mm_unpackhi_epi8(luma, chroma) : _mm_unpackhi_epi8(chroma, luma);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * p), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * p + 16), second);
    }
#endif
    for (; p < pairs; ++p) {
        out[4 * p + y0] = y[2 * p];
        out[4 * p + y0 + 2] = y[2 * p + 1];
        out[4 * p + c0] = u[p];
        out[4 * p + c0 + 2] = v[p];
    }
}

// Planar 4:2:0 to packed 4:2:2: each chroma row serves the two luma rows
// it covers; flipped, the last row is written first.
template <PackedFormat F>
void PlanarToPacked422(const PlanarPicture& src, uint8_t* dst, int dstStride, int width, int height, bool flip) {
    for (int r = 0; r < height; ++r) {
        uint8_t* out = dst + size_t(flip ? height - 1 - r : r) * size_t(dstStride);
        InterleaveRow<F>(src.y + size_t(r) * src.yStride, src.u + size_t(r / 2) * src.uvStride,
                         src.v + size_t(r / 2) * src.uvStride, out, width / 2);
    }
}

// libswscale's vector code writes whole blocks of this many pixels a row:
// a row of another width is written past its end.
constexpr int kSwsRowBlock = 16;

// BGR is libswscale's: the same BT.601 studio-range coefficients as
// xvidcore, in wider SIMD, reading the planes where they lie and flipping by
// a negative stride. One context
// a thread, made again only when the size or format changes. A width that is
// not a whole number of blocks is converted into a padded buffer of the
// thread and its rows copied out, so that nothing past a row is written.
bool ConvertToBgrWithSwscale(const PlanarPicture& src, uint8_t* dst, int dstStride, PackedFormat format, int width,
                             int height, bool flip) {
    struct Context {
        SwsContext* sws = nullptr;
        int width = 0, height = 0;
        PackedFormat format = PackedFormat::BGR24;
        std::vector<uint8_t> padded;
        ~Context() { sws_freeContext(sws); }
    };
    thread_local Context context;
    if (!context.sws || context.width != width || context.height != height || context.format != format) {
        context.sws = sws_getCachedContext(context.sws, width, height, AV_PIX_FMT_YUV420P, width, height,
                                           format == PackedFormat::BGR24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA,
                                           SWS_POINT, nullptr, nullptr, nullptr);
        if (!context.sws) return false;
        context.width = width;
        context.height = height;
        context.format = format;
    }
    const uint8_t* const in[4] = {src.y, src.u, src.v, nullptr};
    const int inStride[4] = {src.yStride, src.uvStride, src.uvStride, 0};
    const size_t rowBytes = size_t(width) * size_t(BytesPerPixel(format));
    if (width % kSwsRowBlock == 0) {
        uint8_t* const out[4] = {flip ? dst + size_t(height - 1) * size_t(dstStride) : dst, nullptr, nullptr, nullptr};
        const int outStride[4] = {flip ? -dstStride : dstStride, 0, 0, 0};
        return sws_scale(context.sws, in, inStride, 0, height, out, outStride) == height;
    }
    const int blocks = (width + kSwsRowBlock - 1) / kSwsRowBlock;
    const size_t paddedStride = size_t(blocks) * kSwsRowBlock * size_t(BytesPerPixel(format));
    if (context.padded.size() < paddedStride * size_t(height)) context.padded.resize(paddedStride * size_t(height));
    uint8_t* const out[4] = {context.padded.data(), nullptr, nullptr, nullptr};
    const int outStride[4] = {int(paddedStride), 0, 0, 0};
    if (sws_scale(context.sws, in, inStride, 0, height, out, outStride) != height) return false;
    for (int r = 0; r < height; ++r)
        std::memcpy(dst + size_t(flip ? height - 1 - r : r) * size_t(dstStride),
                    context.padded.data() + size_t(r) * paddedStride, rowBytes);
    return true;
}

uint8_t Clip(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// BT.601 studio range, the coefficients xvidcore uses.
int LumaOf(int r, int g, int b) { return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16; }
int UOf(int r, int g, int b) { return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128; }
int VOf(int r, int g, int b) { return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128; }

bool PlanarOk(const PlanarPicture& p, int width) {
    return p.y && p.u && p.v && p.yStride >= width && p.uvStride >= width / 2;
}

// Packed 4:2:2 rows to planar 4:2:0: the luma as it is, the chroma of each
// pair averaged over the two rows. One instance a layout, so that the layout
// is known when the loop is compiled.
template <PackedFormat F>
void PackedYuvToPlanar(const uint8_t* src, int srcStride, const PlanarPicture& dst, int width, int height, bool flip) {
    constexpr int yo = F == PackedFormat::UYVY ? 1 : 0;
    for (int r = 0; r < height; r += 2) {
        const uint8_t* rows[2] = {src + size_t(flip ? height - 1 - r : r) * srcStride,
                                  src + size_t(flip ? height - 2 - r : r + 1) * srcStride};
        uint8_t* yRows[2] = {dst.y + size_t(r) * dst.yStride, dst.y + size_t(r + 1) * dst.yStride};
        uint8_t* u = dst.u + size_t(r / 2) * dst.uvStride;
        uint8_t* v = dst.v + size_t(r / 2) * dst.uvStride;
        for (int x = 0; x < width; x += 2) {
            int su = 0, sv = 0;
            for (int k = 0; k < 2; ++k) {
                const uint8_t* p = rows[k] + size_t(x) * 2;
                yRows[k][x] = p[yo];
                yRows[k][x + 1] = p[yo + 2];
                su += 2 * p[1 - yo];
                sv += 2 * p[3 - yo];
            }
            u[x / 2] = Clip((su + 2) >> 2);
            v[x / 2] = Clip((sv + 2) >> 2);
        }
    }
}

// One BGR row (3 or 4 bytes a pixel) of a row pair: its luma, and the
// chroma of its pixels (less the 128 offset) written to the pair's column
// sums for the first row, added to them for the second. Every value fits 16
// bits, so the compiler turns the loop into wide vector code.
template <int Bpp, bool Second>
[[gnu::always_inline]] inline void BgrRowToYuv(const uint8_t* __restrict p, uint8_t* __restrict y,
                                               int16_t* __restrict us, int16_t* __restrict vs, int width) {
    for (int x = 0; x < width; ++x) {
        const int b = p[x * Bpp], g = p[x * Bpp + 1], r = p[x * Bpp + 2];
        y[x] = uint8_t(LumaOf(r, g, b));  // 16..235: no clipping needed
        const int16_t u = int16_t(UOf(r, g, b) - 128), v = int16_t(VOf(r, g, b) - 128);
        us[x] = Second ? int16_t(us[x] + u) : u;
        vs[x] = Second ? int16_t(vs[x] + v) : v;
    }
}

// Planar 4:2:0 from BGR: the luma of every pixel, and the chroma of each
// 2 x 2 block the rounded average of its four pixels' chroma.
template <int Bpp>
[[gnu::always_inline]] inline void BgrToPlanar(const uint8_t* src, int srcStride, const PlanarPicture& dst, int width,
                                               int height, bool flip) {
    thread_local std::vector<int16_t> sums;
    if (sums.size() < size_t(width) * 2) sums.resize(size_t(width) * 2);
    int16_t* us = sums.data();
    int16_t* vs = us + width;
    for (int r = 0; r < height; r += 2) {
        BgrRowToYuv<Bpp, false>(src + size_t(flip ? height - 1 - r : r) * srcStride, dst.y + size_t(r) * dst.yStride,
                                us, vs, width);
        BgrRowToYuv<Bpp, true>(src + size_t(flip ? height - 2 - r : r + 1) * srcStride,
                               dst.y + size_t(r + 1) * dst.yStride, us, vs, width);
        uint8_t* __restrict u = dst.u + size_t(r / 2) * dst.uvStride;
        uint8_t* __restrict v = dst.v + size_t(r / 2) * dst.uvStride;
        for (int x = 0; x < width / 2; ++x) {
            u[x] = uint8_t(((us[2 * x] + us[2 * x + 1] + 2) >> 2) + 128);
            v[x] = uint8_t(((vs[2 * x] + vs[2 * x + 1] + 2) >> 2) + 128);
        }
    }
}

// Compiled for wider vector units too; the loader picks the one the
// processor has.
[[gnu::target_clones("avx2", "ssse3", "default")]] void Bgr24ToPlanar(const uint8_t* src, int srcStride,
                                                                      const PlanarPicture& dst, int width, int height,
                                                                      bool flip) {
    BgrToPlanar<3>(src, srcStride, dst, width, height, flip);
}
[[gnu::target_clones("avx2", "ssse3", "default")]] void Bgr32ToPlanar(const uint8_t* src, int srcStride,
                                                                      const PlanarPicture& dst, int width, int height,
                                                                      bool flip) {
    BgrToPlanar<4>(src, srcStride, dst, width, height, flip);
}

// One destination row of a stretched 4:2:2 picture from its source rows.
// Byte offsets in a pair: YUY2 Y0 U Y1 V, UYVY U Y0 V Y1.
template <PackedFormat F>
[[gnu::always_inline]] inline void StretchRow(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                              uint8_t* __restrict out, const int* lumaAt, const int* chromaAt,
                                              int dstWidth) {
    constexpr int y0 = F == PackedFormat::UYVY ? 1 : 0, c0 = 1 - y0;
    const int pairs = dstWidth / 2;
    for (int p = 0; p < pairs; ++p) {
        out[4 * p + y0] = y[lumaAt[2 * p]];
        out[4 * p + y0 + 2] = y[lumaAt[2 * p + 1]];
        out[4 * p + c0] = u[chromaAt[p]];
        out[4 * p + c0 + 2] = v[chromaAt[p]];
    }
    if (dstWidth & 1) {
        out[4 * pairs + y0] = y[lumaAt[2 * pairs]];
        out[4 * pairs + c0] = u[chromaAt[pairs]];
        out[4 * pairs + c0 + 2] = v[chromaAt[pairs]];
    }
}

// Half the width: pair p takes luma 4p and 4p + 2 and chroma 2p, a fixed
// pattern the compiler turns into vector shuffles.
template <PackedFormat F>
[[gnu::always_inline]] inline void HalveRow(const uint8_t* __restrict y, const uint8_t* __restrict u,
                                            const uint8_t* __restrict v, uint8_t* __restrict out, int pairs) {
    constexpr int y0 = F == PackedFormat::UYVY ? 1 : 0, c0 = 1 - y0;
    for (int p = 0; p < pairs; ++p) {
        out[4 * p + y0] = y[4 * p];
        out[4 * p + y0 + 2] = y[4 * p + 2];
        out[4 * p + c0] = u[2 * p];
        out[4 * p + c0 + 2] = v[2 * p];
    }
}

template <PackedFormat F>
[[gnu::always_inline]] inline void StretchToPacked422(const PlanarPicture& src, int width, int height, uint8_t* dst,
                                                      int dstStride, int dstWidth, int dstHeight) {
    thread_local std::vector<int> lumaAt, chromaAt;
    const size_t pairs = size_t(dstWidth + 1) / 2;
    if (lumaAt.size() < size_t(dstWidth) + 1) lumaAt.resize(size_t(dstWidth) + 1);
    if (chromaAt.size() < pairs) chromaAt.resize(pairs);
    for (int x = 0; x < dstWidth; ++x) lumaAt[size_t(x)] = int(int64_t(x) * width / dstWidth);
    for (size_t p = 0; p < pairs; ++p) chromaAt[p] = lumaAt[2 * p] / 2;
    const bool halfWidth = width == 2 * dstWidth && dstWidth % 2 == 0;
    for (int row = 0; row < dstHeight; ++row) {
        const int sy = int(int64_t(row) * height / dstHeight);
        const uint8_t* y = src.y + size_t(sy) * src.yStride;
        const uint8_t* u = src.u + size_t(sy / 2) * src.uvStride;
        const uint8_t* v = src.v + size_t(sy / 2) * src.uvStride;
        uint8_t* out = dst + size_t(row) * dstStride;
        if (halfWidth) HalveRow<F>(y, u, v, out, dstWidth / 2);
        else StretchRow<F>(y, u, v, out, lumaAt.data(), chromaAt.data(), dstWidth);
    }
}

[[gnu::target_clones("avx2", "ssse3", "default")]] void StretchToYuy2(const PlanarPicture& src, int width, int height,
                                                                      uint8_t* dst, int dstStride, int dstWidth,
                                                                      int dstHeight) {
    StretchToPacked422<PackedFormat::YUY2>(src, width, height, dst, dstStride, dstWidth, dstHeight);
}
[[gnu::target_clones("avx2", "ssse3", "default")]] void StretchToUyvy(const PlanarPicture& src, int width, int height,
                                                                      uint8_t* dst, int dstStride, int dstWidth,
                                                                      int dstHeight) {
    StretchToPacked422<PackedFormat::UYVY>(src, width, height, dst, dstStride, dstWidth, dstHeight);
}

}  // namespace

int BytesPerPixel(PackedFormat format) {
    switch (format) {
    case PackedFormat::YUY2:
    case PackedFormat::UYVY: return 2;
    case PackedFormat::BGR24: return 3;
    case PackedFormat::BGR32: return 4;
    }
    return 0;
}

bool ConvertFromPlanar(const PlanarPicture& src, uint8_t* dst, int dstStride, PackedFormat format, int width,
                       int height, bool flip) {
    if (!SizesOk(width, height) || !PlanarOk(src, width) || !dst || dstStride < width * BytesPerPixel(format))
        return false;
    if (format == PackedFormat::BGR24 || format == PackedFormat::BGR32)
        return ConvertToBgrWithSwscale(src, dst, dstStride, format, width, height, flip);
    if (format == PackedFormat::YUY2) PlanarToPacked422<PackedFormat::YUY2>(src, dst, dstStride, width, height, flip);
    else PlanarToPacked422<PackedFormat::UYVY>(src, dst, dstStride, width, height, flip);
    return true;
}

bool ConvertFromPlanarStretched(const PlanarPicture& src, int width, int height, uint8_t* dst, int dstStride,
                                PackedFormat format, int dstWidth, int dstHeight) {
    if (!SizesOk(width, height) || !PlanarOk(src, width) || !dst || dstWidth <= 0 || dstHeight <= 0 ||
        dstWidth > 16384 || dstHeight > 16384 || dstStride < ((dstWidth + 1) / 2) * 4)
        return false;
    if (format == PackedFormat::YUY2) StretchToYuy2(src, width, height, dst, dstStride, dstWidth, dstHeight);
    else if (format == PackedFormat::UYVY) StretchToUyvy(src, width, height, dst, dstStride, dstWidth, dstHeight);
    else return false;
    return true;
}

bool ConvertToPlanar(const uint8_t* src, int srcStride, PackedFormat format, const PlanarPicture& dst, int width,
                     int height, bool flip) {
    if (!SizesOk(width, height) || !PlanarOk(dst, width) || !src || srcStride < width * BytesPerPixel(format))
        return false;
    switch (format) {
    case PackedFormat::YUY2: PackedYuvToPlanar<PackedFormat::YUY2>(src, srcStride, dst, width, height, flip); break;
    case PackedFormat::UYVY: PackedYuvToPlanar<PackedFormat::UYVY>(src, srcStride, dst, width, height, flip); break;
    case PackedFormat::BGR24: Bgr24ToPlanar(src, srcStride, dst, width, height, flip); break;
    case PackedFormat::BGR32: Bgr32ToPlanar(src, srcStride, dst, width, height, flip); break;
    }
    return true;
}

PlanarPicture I420Planes(uint8_t* buffer, int width, int height) {
    PlanarPicture p{};
    p.y = buffer;
    p.u = buffer + size_t(width) * height;
    p.v = p.u + size_t(width / 2) * (height / 2);
    p.yStride = width;
    p.uvStride = width / 2;
    return p;
}

}  // namespace media
