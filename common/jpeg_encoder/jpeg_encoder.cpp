/*
 * Encodes a planar picture with half-size chroma planes as a baseline JPEG into a caller's buffer.
 * JpegEncInit builds the state in memory the caller provides, including the Huffman codes and the
 * quantisers, and must run before the other calls that take a context. JpegEncEncode writes the
 * headers, then takes each macroblock through loading, transform, quantisation and entropy coding
 * into a bit buffer. Zero bytes behind 0xFF are added in one pass after the scan is complete. The
 * context holds the write position and predictors, so it can serve only one encode at a time.
 */
#include "common/jpeg_encoder/jpeg_encoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "common/jpeg_encoder/jpeg_fdct.h"
#include "common/jpeg_encoder/jpeg_tables.h"

namespace {

using jpeg_tables::HuffmanSpec;

// The frame header stores width and height in 16 bits each.
constexpr int kMaxSide = 65535;
// 1023 is the largest value of 10 bits, the highest AC size the baseline Huffman tables have codes
// for.
constexpr int kAcLimit = 1023;
constexpr size_t kCommentField = 10;  // the comment is padded to this many bytes

// One table's quantisers with their reciprocals: a coefficient c (8 times
// the DCT) becomes sign(c) x ((|c| x reciprocal + 2^(shift - 1)) >> shift).
struct QuantTable {
    uint16_t values[64];       // natural order
    uint32_t reciprocals[64];  // natural order
    int32_t shift;
    int32_t dcOffset;  // 1024 / the DC quantiser: the level shift in DC units
};

// Code length in the high 16 bits, code bits in the low 16; 0: no code.
struct HuffmanCodes {
    // Indexed by the bit size of the DC difference, 0 to 11; `ac` is indexed by zero run * 16 +
    // bit size.
    uint32_t dc[12];
    uint32_t ac[256];
};

struct JpegEncContext {
    QuantTable quant[2];  // 0 luminance, 1 chrominance
    HuffmanCodes codes[2];
    // Zero after construction, which no clamped quality equals, so the first JpegEncSetQuality
    // builds the tables.
    int32_t quality;
    char comment[kJpegEncMaxComment + 1];

    // ---- one encode ----
    const tagYuvPicture* picture;
    uint8_t* outStart;
    uint8_t* outPos;
    uint8_t* outEnd;
    // Pending bits are aligned to the top and the low `freeBits` bits are zero. `freeBits` stays
    // within 1 to 32, since a full word is written out at once.
    uint32_t bitBuffer;
    int32_t freeBits;
    uint8_t* scanStart;
    int32_t dcPredictor[3];
    int32_t mbColumns;
    int32_t mbRows;
    int32_t lastNonZero[6];  // zig-zag position of the last nonzero AC value of each block
    // Set once output no longer fits and kept until the next encode, so the writers need no return
    // value.
    bool overflow;
};

JpegEncContext* Context(void* p) { return std::launder(static_cast<JpegEncContext*>(p)); }

// Assigns codes in the order of the JPEG standard: count up within a length, shift left when
// moving to the next. If the first code is 00 with length 2, the first of length 3 is 010, stored
// as 0x00030002.
void BuildCodes(const HuffmanSpec& spec, uint32_t* table, int tableSize) {
    std::fill(table, table + tableSize, 0u);
    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < spec.counts[length - 1]; ++i, ++k) {
            const uint8_t symbol = spec.values[k];
            if (symbol < tableSize) table[symbol] = (uint32_t(length) << 16) | code;
            ++code;
        }
        code <<= 1;
    }
}

// Quality 50 keeps the base table, 25 doubles it, and 99 scales by 2 percent: a base of 16 gives
// (32 + 50) / 100 = 0, raised to 1. The upper limit of 255 keeps each value within the one byte it
// has in the file. `quality` must not be 0.
void BuildQuant(const uint8_t base[64], int quality, QuantTable& q) {
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    int smallest = 255;
    for (int i = 0; i < 64; ++i) {
        const int v = std::clamp((base[i] * scale + 50) / 100, 1, 255);
        q.values[i] = static_cast<uint16_t>(v);
        smallest = std::min(smallest, v);
    }
    // The shift follows the smallest quantiser, so the largest reciprocal stays within 2^16 while
    // keeping its precision. A smallest value of 1 gives shift 19, and 16 gives 23; both make the
    // reciprocal 65536.
    q.shift = std::bit_width(static_cast<unsigned>(smallest)) - 1 + 19;
    for (int i = 0; i < 64; ++i) q.reciprocals[i] = (uint32_t{1} << q.shift) / (uint32_t{q.values[i]} * 8u);
    q.dcOffset = 1024 / q.values[0];
}

// ---- output ----

void PutByte(JpegEncContext& c, uint8_t b) {
    if (c.outPos >= c.outEnd) {
        c.overflow = true;
        return;
    }
    *c.outPos++ = b;
}

void PutWord(JpegEncContext& c, unsigned w) {
    PutByte(c, static_cast<uint8_t>(w >> 8));
    PutByte(c, static_cast<uint8_t>(w));
}

void FlushWord(JpegEncContext& c, uint32_t word) {
    // A word is written whole or not at all, so nothing lands behind outEnd.
    if (c.outEnd - c.outPos < 4) {
        c.overflow = true;
        return;
    }
    c.outPos[0] = static_cast<uint8_t>(word >> 24);
    c.outPos[1] = static_cast<uint8_t>(word >> 16);
    c.outPos[2] = static_cast<uint8_t>(word >> 8);
    c.outPos[3] = static_cast<uint8_t>(word);
    c.outPos += 4;
}

// `length` (1..16) low bits of `bits`, most significant first.
void PutBits(JpegEncContext& c, uint32_t bits, int length) {
    // The mask lets callers pass negative numbers and have only their low bits written.
    bits &= (uint32_t{1} << length) - 1;
    if (length < c.freeBits) {
        c.freeBits -= length;
        c.bitBuffer |= bits << c.freeBits;
        return;
    }
    // With 5 bits free and 8 to write, the upper 5 complete the word and the lower 3 start the
    // next, leaving 29 free.
    const int rest = length - c.freeBits;
    FlushWord(c, c.bitBuffer | (bits >> rest));
    c.freeBits = 32 - rest;
    // When nothing is left over, freeBits is 32, and a shift by 32 would be undefined.
    c.bitBuffer = rest ? bits << c.freeBits : 0;
}

void PutCode(JpegEncContext& c, uint32_t entry) { PutBits(c, entry & 0xFFFF, static_cast<int>(entry >> 16)); }

// The bits still held, the last byte filled with 1 bits.
void FlushBits(JpegEncContext& c) {
    const int used = 32 - c.freeBits;
    const int bytes = (used + 7) / 8;
    if (bytes == 0) return;
    // For 13 pending bits, two bytes go out and the 3 bits missing from the second are set to one.
    const uint32_t word = c.bitBuffer | ((uint32_t{1} << (bytes * 8 - used)) - 1) << (32 - bytes * 8);
    for (int i = 0; i < bytes; ++i) PutByte(c, static_cast<uint8_t>(word >> (24 - 8 * i)));
    c.bitBuffer = 0;
    c.freeBits = 32;
}

// ---- headers ----

void WriteHeaders(JpegEncContext& c, int width, int height) {
    PutWord(c, 0xFFD8);

    const size_t text = std::strlen(c.comment);
    // At least one zero follows the text, even when it is longer than the padded field.
    const size_t field = std::max(kCommentField, text + 1);
    PutWord(c, 0xFFFE);
    PutWord(c, static_cast<unsigned>(2 + field));
    for (size_t i = 0; i < field; ++i) PutByte(c, i < text ? static_cast<uint8_t>(c.comment[i]) : 0);

    PutWord(c, 0xFFDB);
    // Segment lengths count their own two bytes; each table is an id byte and 64 values, so this
    // is 132.
    PutWord(c, 2 + 2 * 65);
    for (int t = 0; t < 2; ++t) {
        PutByte(c, static_cast<uint8_t>(t));
        // Values are kept in natural order but the file wants them in zig-zag order.
        for (int k = 0; k < 64; ++k) PutByte(c, static_cast<uint8_t>(c.quant[t].values[jpeg_tables::kZigZag[k]]));
    }

    const struct {
        uint8_t classId;
        const HuffmanSpec* spec;
    } tables[] = {{0x00, &jpeg_tables::kDcLuminance},
                  {0x01, &jpeg_tables::kDcChrominance},
                  {0x10, &jpeg_tables::kAcLuminance},
                  {0x11, &jpeg_tables::kAcChrominance}};
    unsigned length = 2;
    for (const auto& t : tables) length += 17 + static_cast<unsigned>(t.spec->valueCount);
    PutWord(c, 0xFFC4);
    PutWord(c, length);
    for (const auto& t : tables) {
        PutByte(c, t.classId);
        for (uint8_t n : t.spec->counts) PutByte(c, n);
        for (int i = 0; i < t.spec->valueCount; ++i) PutByte(c, t.spec->values[i]);
    }

    PutWord(c, 0xFFC0);
    PutWord(c, 17);
    PutByte(c, 8);
    PutWord(c, static_cast<unsigned>(height));
    PutWord(c, static_cast<unsigned>(width));
    PutByte(c, 3);
    // Component id, sampling factors, quantiser table. 0x22 against 0x11 gives four luma blocks
    // for one block of each chroma plane, the order EncodeMacroblock has to follow.
    const uint8_t components[3][3] = {{1, 0x22, 0}, {2, 0x11, 1}, {3, 0x11, 1}};
    for (const auto& comp : components)
        for (uint8_t b : comp) PutByte(c, b);

    PutWord(c, 0xFFDA);
    PutWord(c, 12);
    PutByte(c, 3);
    const uint8_t selectors[3][2] = {{1, 0x00}, {2, 0x11}, {3, 0x11}};
    for (const auto& s : selectors) {
        PutByte(c, s[0]);
        PutByte(c, s[1]);
    }
    // Coefficients 0 to 63 in a single pass without successive approximation, as baseline
    // requires.
    PutByte(c, 0);
    PutByte(c, 63);
    PutByte(c, 0);
}

// ---- blocks ----

// The 8 x 8 samples at (x0, y0) of a plane of w x h; positions past the
// last column or row repeat it. A plane without samples gives mid grey.
void LoadBlock(const uint8_t* plane, uint32_t stride, int w, int h, int x0, int y0, uint8_t out[64]) {
    if (w <= 0 || h <= 0) {
        std::memset(out, 128, 64);
        return;
    }
    if (x0 + 8 <= w && y0 + 8 <= h) {
        for (int r = 0; r < 8; ++r) std::memcpy(out + 8 * r, plane + size_t(y0 + r) * stride + x0, 8);
        return;
    }
    // A block may lie wholly outside the plane: a width of 17 gives two macroblock columns but 8
    // chroma columns, so the second chroma block starts at 8 and repeats column 7.
    for (int r = 0; r < 8; ++r) {
        const uint8_t* row = plane + size_t(std::min(y0 + r, h - 1)) * stride;
        for (int col = 0; col < 8; ++col) out[8 * r + col] = row[std::min(x0 + col, w - 1)];
    }
}

// The number of bits in the magnitude: 0 gives 0, -5 gives 3, 1023 gives 10.
int Category(int value) { return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value)); }

// Divides by 8 times the quantiser with rounding, and handles the sign apart so that both signs
// round alike. For quantiser 16 (reciprocal 65536, shift 23), coefficient 320 is 40 / 16 = 2.5 and
// becomes 3. The product needs 64 bits.
int32_t Quantise(int32_t coefficient, uint32_t reciprocal, int shift) {
    const int64_t magnitude = coefficient < 0 ? -int64_t{coefficient} : int64_t{coefficient};
    const auto q = static_cast<int32_t>((magnitude * reciprocal + (int64_t{1} << (shift - 1))) >> shift);
    return coefficient < 0 ? -q : q;
}

void EncodeBlock(JpegEncContext& c, const uint8_t samples[64], int component, int blockIndex) {
    const int table = component == 0 ? 0 : 1;
    const QuantTable& q = c.quant[table];
    const HuffmanCodes& codes = c.codes[table];

    int32_t coefficients[64];
    jpeg_fdct::ForwardDct(samples, coefficients);
    int32_t zz[64];
    zz[0] = Quantise(coefficients[0], q.reciprocals[0], q.shift);
    int last = 0;
    for (int k = 1; k < 64; ++k) {
        const int n = jpeg_tables::kZigZag[k];
        zz[k] = std::clamp(Quantise(coefficients[n], q.reciprocals[n], q.shift), -kAcLimit, kAcLimit);
        if (zz[k]) last = k;
    }
    c.lastNonZero[blockIndex] = last;

    // Only the difference from the previous block of the same component is coded, so blocks must
    // be encoded in scan order.
    const int diff = zz[0] - c.dcPredictor[component];
    c.dcPredictor[component] = zz[0];
    const int dcSize = Category(diff);
    PutCode(c, codes.dc[dcSize]);
    // Negative values are sent as the low bits of value - 1: -5 has size 3, and -6 ends in 010.
    // The leading 0 tells the decoder the sign.
    if (dcSize) PutBits(c, static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), dcSize);

    int run = 0;
    for (int k = 1; k <= last; ++k) {
        const int v = zz[k];
        if (v == 0) {
            ++run;
            continue;
        }
        // A code can hold a run of at most 15, so 0xF0 stands for 16 zeros. A run of 20 becomes
        // one such code and a run of 4.
        for (; run >= 16; run -= 16) PutCode(c, codes.ac[0xF0]);
        const int size = Category(v);
        PutCode(c, codes.ac[(run << 4) | size]);
        PutBits(c, static_cast<uint32_t>(v < 0 ? v - 1 : v), size);
        run = 0;
    }
    // The end-of-block code replaces the trailing zeros; a block whose last position is used must
    // not have it.
    if (last != 63) PutCode(c, codes.ac[0x00]);
}

void EncodeMacroblock(JpegEncContext& c, int mx, int my) {
    const tagYuvPicture& p = *c.picture;
    const int w = static_cast<int>(p.width), h = static_cast<int>(p.height);
    uint8_t block[64];
    for (int b = 0; b < 4; ++b) {
        LoadBlock(p.y, p.yStride, w, h, 16 * mx + 8 * (b & 1), 16 * my + 8 * (b >> 1), block);
        EncodeBlock(c, block, 0, b);
    }
    LoadBlock(p.u, p.uStride, w / 2, h / 2, 8 * mx, 8 * my, block);
    EncodeBlock(c, block, 1, 4);
    LoadBlock(p.v, p.vStride, w / 2, h / 2, 8 * mx, 8 * my, block);
    EncodeBlock(c, block, 2, 5);
}

// An empty picture is accepted without planes, since no macroblock is read for it. Likewise a side
// of 1 halves to 0 chroma samples, LoadBlock then supplies grey, and the chroma pointers and
// strides do not matter.
bool Encodable(const tagYuvPicture& p) {
    if (p.width > kMaxSide || p.height > kMaxSide) return false;
    if (p.width == 0 || p.height == 0) return true;
    if (!p.y || p.yStride < p.width) return false;
    if (p.width / 2 == 0 || p.height / 2 == 0) return true;  // no chroma sample to read
    return p.u && p.v && p.uStride >= p.width / 2 && p.vStride >= p.width / 2;
}

// Inserts a 0x00 behind every 0xFF of the scan, moving it backwards in place.
bool StuffScan(JpegEncContext& c) {
    uint8_t* const begin = c.scanStart;
    uint8_t* const end = c.outPos;
    const size_t fills = static_cast<size_t>(std::count(begin, end, uint8_t{0xFF}));
    if (static_cast<size_t>(c.outEnd - end) < fills) return false;
    uint8_t* dst = end + fills;
    // Going from the end keeps unread bytes from being overwritten: FF 12 FF becomes FF 00 12 FF
    // 00. The gap between `dst` and `src` is the number of zeros still to insert, so once they
    // meet the rest is already in place.
    for (uint8_t* src = end; src != begin && dst != src;) {
        const uint8_t b = *--src;
        if (b == 0xFF) *--dst = 0x00;
        *--dst = b;
    }
    c.outPos = end + fills;
    return true;
}

}  // namespace

int JpegEncGetContextSize() { return static_cast<int>(sizeof(JpegEncContext)); }

// `context` must have room for JpegEncGetContextSize() bytes and be aligned for the structure. A
// comment that is too long is cut to kJpegEncMaxComment bytes.
void JpegEncInit(void* context, const char* comment) {
    if (!context) return;
    // The braces zero the whole structure, which also provides the terminator behind the copied
    // comment.
    JpegEncContext* c = new (context) JpegEncContext{};
    BuildCodes(jpeg_tables::kDcLuminance, c->codes[0].dc, 12);
    BuildCodes(jpeg_tables::kAcLuminance, c->codes[0].ac, 256);
    BuildCodes(jpeg_tables::kDcChrominance, c->codes[1].dc, 12);
    BuildCodes(jpeg_tables::kAcChrominance, c->codes[1].ac, 256);
    if (comment) {
        const size_t n = strnlen(comment, kJpegEncMaxComment);
        std::memcpy(c->comment, comment, n);
    }
    JpegEncSetQuality(context, 99);
}

void JpegEncSetQuality(void* context, int quality) {
    if (!context) return;
    JpegEncContext& c = *Context(context);
    // Also keeps BuildQuant from dividing by zero.
    quality = std::clamp(quality, 1, 99);
    if (quality == c.quality) return;
    c.quality = quality;
    BuildQuant(jpeg_tables::kLuminanceQuant, quality, c.quant[0]);
    BuildQuant(jpeg_tables::kChrominanceQuant, quality, c.quant[1]);
}

// Returns the number of bytes written, or 0 on failure, when the output may already hold part of
// an image.
int JpegEncEncode(void* context, uint8_t* output, size_t capacity, const tagYuvPicture* picture) {
    if (!context || !output || !picture || !Encodable(*picture)) return 0;
    JpegEncContext& c = *Context(context);
    c.picture = picture;
    c.outStart = c.outPos = output;
    // The cap keeps the returned size within an int.
    c.outEnd = output + std::min<size_t>(capacity, INT_MAX);
    c.overflow = false;
    c.bitBuffer = 0;
    c.freeBits = 32;

    const int w = static_cast<int>(picture->width), h = static_cast<int>(picture->height);
    WriteHeaders(c, w, h);
    c.scanStart = c.outPos;
    // Starting from the level shift instead of 0 removes it from the first DC difference; in later
    // differences it cancels out.
    for (int i = 0; i < 3; ++i) c.dcPredictor[i] = c.quant[i == 0 ? 0 : 1].dcOffset;
    // Partial macroblocks count as whole ones: a width of 17 gives 2 columns.
    c.mbColumns = w ? (w + 15) / 16 : 0;
    c.mbRows = h ? (h + 15) / 16 : 0;
    for (int my = 0; my < c.mbRows && !c.overflow; ++my)
        for (int mx = 0; mx < c.mbColumns && !c.overflow; ++mx) EncodeMacroblock(c, mx, my);
    FlushBits(c);
    // Stuffing has to come after the flush, whose last byte may be 0xFF, and before the end
    // marker, whose 0xFF must stay without a zero.
    if (c.overflow || !StuffScan(c)) return 0;
    PutWord(c, 0xFFD9);
    c.picture = nullptr;
    // The end marker itself may not have fitted.
    if (c.overflow) return 0;
    return static_cast<int>(c.outPos - c.outStart);
}
