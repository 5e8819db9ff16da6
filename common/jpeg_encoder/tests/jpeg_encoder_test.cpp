/*
 * Checks the encoder through its public calls, with libjpeg and ffmpeg as independent judges.
 * Synthetic 4:2:0 pictures go through Encode, and the bytes that come back are either split into
 * segments and compared field by field, or decoded and compared with the input planes. libjpeg
 * also supplies a second encoding of the same planes as a quality reference, and the expected
 * quantisation and Huffman tables. Further tests cover a reused context, rows with padding,
 * buffers that are too short and pictures that must be refused. The round-trip tests need an
 * ffmpeg command on the path.
 */
#include "common/jpeg_encoder/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

namespace {

// ---- pictures made here ----

struct Planes {
    int w = 0, h = 0;
    std::vector<uint8_t> y, u, v;  // exactly sized, so a read past them shows under AddressSanitizer

    Planes(int width, int height) : w(width), h(height) {
        y.resize(size_t(w) * h);
        // Halves round down, so a 17 x 9 picture has 8 x 4 chroma planes and a 1 x 1 picture has
        // empty ones.
        u.resize(size_t(w / 2) * (h / 2));
        v.resize(u.size());
    }
    // The result points into these vectors, so the Planes object must outlive it. A temporary is
    // enough when the encoding call is in the same full expression.
    tagYuvPicture Picture() const {
        return tagYuvPicture{uint32_t(w), uint32_t(h), y.data(),        u.data(),
                             v.data(),    uint32_t(w), uint32_t(w / 2), uint32_t(w / 2)};
    }
};

// Smooth ramps in all three planes. The luminance sum can pass 255 and wraps to a small value,
// which puts a hard edge into the ramp; the max call keeps a picture one column wide from dividing
// by zero.
Planes Gradient(int w, int h) {
    Planes p(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            p.y[size_t(r) * w + c] = uint8_t((c * 255 / std::max(1, w - 1) + r * 97 / std::max(1, h)) & 0xFF);
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            // Both chroma ramps stay inside 0..255 without wrapping: Cb climbs from 64 to at most
            // 191, Cr falls from 192 to at least 65.
            p.u[size_t(r) * (w / 2) + c] = uint8_t(64 + c * 128 / std::max(1, w / 2));
            p.v[size_t(r) * (w / 2) + c] = uint8_t(192 - r * 128 / std::max(1, h / 2));
        }
    return p;
}

// Colour bars over the top half, a fine checkerboard, a circle and a ramp
// below: edges of every direction and high frequencies.
Planes TestCard(int w, int h) {
    Planes p(w, h);
    const uint8_t barsY[8] = {235, 210, 170, 145, 106, 81, 41, 16};
    const uint8_t barsU[8] = {128, 16, 166, 54, 202, 90, 240, 128};
    const uint8_t barsV[8] = {128, 146, 16, 34, 222, 240, 110, 128};
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t value;
            // c is below w, so the bar index is at most 7 for every width, even one that 8 does
            // not divide.
            if (r < h / 2) value = barsY[c * 8 / w];
            else if (c < w / 3) value = ((r / 2 + c / 2) & 1) ? 230 : 20;
            else if (c < 2 * w / 3) {
                const int dx = c - w / 2, dy = r - 3 * h / 4;
                value = dx * dx + dy * dy < (h / 6) * (h / 6) ? 200 : 60;
            } else {
                // Wraps at 256, so the ramp becomes a sawtooth with steep slanted edges.
                value = uint8_t((c * 7 + r * 3) & 0xFF);
            }
            p.y[size_t(r) * w + c] = value;
        }
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            const bool top = r < h / 4;
            // One chroma column covers two luminance columns, hence the factor 16 where the
            // luminance uses 8: at w = 352, chroma column 22 and luminance column 44 both begin
            // bar 1.
            p.u[size_t(r) * (w / 2) + c] = top ? barsU[c * 16 / w] : uint8_t(128 + (c & 15));
            p.v[size_t(r) * (w / 2) + c] = top ? barsV[c * 16 / w] : uint8_t(128 - (r & 15));
        }
    return p;
}

// Builds a new context for each call, so no result depends on an earlier encoding. A refused
// picture comes back as an empty vector.
std::vector<uint8_t> Encode(const tagYuvPicture& picture, const char* comment = "Varno DVR", int quality = 99) {
    std::vector<uint8_t> context(static_cast<size_t>(JpegEncGetContextSize()));
    JpegEncInit(context.data(), comment);
    // The default case relies on the quality that JpegEncInit sets, and so tests it too.
    if (quality != 99) JpegEncSetQuality(context.data(), quality);
    // Three bytes per pixel is twice the 1.5 samples per pixel of 4:2:0. The 4096 cover the
    // headers, 603 bytes with a 10-byte comment field, and are the whole capacity when the height
    // is 0.
    std::vector<uint8_t> out(size_t(picture.width) * picture.height * 3 + 4096);
    const int n = JpegEncEncode(context.data(), out.data(), out.size(), &picture);
    out.resize(size_t(std::max(n, 0)));
    return out;
}

// ---- the file's segments ----

struct Segment {
    uint8_t marker;
    size_t offset;  // of the FF
    size_t length;  // the segment's length field (0 for SOI and EOI)
};

// The segments from SOI through SOS, then EOI; the scan is what lies between.
std::vector<Segment> Segments(const std::vector<uint8_t>& f, size_t* scanBegin, size_t* scanEnd) {
    std::vector<Segment> out;
    size_t i = 0;
    while (i + 1 < f.size() && f[i] == 0xFF) {
        const uint8_t m = f[i + 1];
        // SOI stands alone, with no length field after it, so only the marker is skipped.
        if (m == 0xD8) {
            out.push_back({m, i, 0});
            i += 2;
            continue;
        }
        // Stops before reading a length field that would lie past the end of a file cut short.
        if (i + 3 >= f.size()) break;
        const size_t len = size_t(f[i + 2]) << 8 | f[i + 3];
        out.push_back({m, i, len});
        // The length field counts its own two bytes but not the marker, so a length of 12 moves on
        // by 14.
        i += 2 + len;
        // Entropy-coded data follows the SOS header and has no length field, so stepping by
        // lengths has to end here.
        if (m == 0xDA) break;
    }
    *scanBegin = i;
    *scanEnd = f.size() >= 2 ? f.size() - 2 : 0;
    // The end marker is read from the last two bytes, not searched for; whatever byte follows the
    // FF is recorded, and the tests compare it with D9.
    if (f.size() >= 2 && f[f.size() - 2] == 0xFF) out.push_back({f.back(), f.size() - 2, 0});
    return out;
}

// Leaves out the headers, which hold the picture's dimensions, so that pictures of different sizes
// can be compared by their coded data alone.
std::vector<uint8_t> Scan(const std::vector<uint8_t>& f) {
    size_t b = 0, e = 0;
    Segments(f, &b, &e);
    return std::vector<uint8_t>(f.begin() + long(b), f.begin() + long(e));
}

// Natural index of each zig-zag position, walked along the anti-diagonals.
std::vector<int> NaturalOrder() {
    // Derived from the diagonals, not from the encoder's own table, so a wrong entry there would
    // show. Diagonal 1 gives 1, 8 and diagonal 2 gives 16, 9, 2; positions outside the block are
    // dropped by the range test.
    std::vector<int> order;
    for (int s = 0; s < 15; ++s)
        for (int i = 0; i < 8; ++i) {
            const int r = (s % 2) ? i : s - i, c = s - r;  // odd diagonals go down, even ones up
            if (r >= 0 && r < 8 && c >= 0 && c < 8) order.push_back(8 * r + c);
        }
    return order;
}

// ---- decoding with libjpeg ----

struct ErrorTrap {
    // Must stay the first member: OnError is handed a pointer to this part and casts it to the
    // whole ErrorTrap.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not allow error_exit to return, so this jumps back to the setjmp in DecodeRaw. That
// call must already have filled `jump`.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); }

// `ok` stays false when libjpeg gave up on the file; `warnings` counts the damage it reported but
// decoded through. Strides can be wider than the picture, so rows must be addressed through
// `stride`.
struct Decoded {
    bool ok = false;
    long warnings = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> plane[3];  // the decoder's own component planes
    int stride[3] = {};
};

// The three component planes as stored (no colour conversion, no upsampling).
Decoded DecodeRaw(const std::vector<uint8_t>& file) {
    Decoded out;
    // Zeroed so that the cleanup after an early error finds no memory manager to release.
    jpeg_decompress_struct d{};
    ErrorTrap trap{};
    d.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = OnError;
    // Silences the printing only; libjpeg's standard handler still counts the warnings.
    trap.mgr.output_message = [](j_common_ptr) {};
    // Has to come before the first libjpeg call that can fail. An error in any later call
    // continues here with a nonzero value, and the caller gets a fresh Decoded with `ok` false.
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&d);
        return Decoded{};
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d, TRUE);
    // Raw output has to be chosen after the header is read and before decompression starts. It
    // hands over the decoded samples directly, so the comparison measures the encoder and not an
    // upsampling filter.
    d.raw_data_out = TRUE;
    d.out_color_space = JCS_YCbCr;
    jpeg_start_decompress(&d);
    out.width = int(d.image_width);
    out.height = int(d.image_height);
    const int rowsPerCall = d.max_v_samp_factor * DCTSIZE;
    std::vector<std::vector<JSAMPROW>> rows(3);
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& ci = d.comp_info[c];
        // The two spare blocks leave room for rows that end in a partly used macroblock: 17
        // luminance columns take 3 blocks, but two macroblocks span 4.
        out.stride[c] = int(ci.width_in_blocks + 2) * DCTSIZE;
        // The height is rounded up to whole macroblock rows, since raw reads deliver those: a
        // 286-line picture needs 18 * 16 = 288 luminance lines.
        out.plane[c].assign(size_t(out.stride[c]) * (d.total_iMCU_rows * ci.v_samp_factor * DCTSIZE), 0);
        rows[c].resize(size_t(ci.v_samp_factor * DCTSIZE));
    }
    for (JDIMENSION mcu = 0; mcu < d.total_iMCU_rows; ++mcu) {
        JSAMPARRAY planes[3];
        for (int c = 0; c < 3; ++c) {
            const int n = d.comp_info[c].v_samp_factor * DCTSIZE;
            // The row pointers are aimed at the next stripe of the plane before each read, so
            // libjpeg writes straight into its final place.
            for (int r = 0; r < n; ++r) rows[c][size_t(r)] = out.plane[c].data() + size_t(mcu * n + r) * out.stride[c];
            planes[c] = rows[c].data();
        }
        // Delivers one macroblock row per call, which is 16 luminance and 8 chroma lines for
        // 4:2:0; a smaller line count would be an error.
        jpeg_read_raw_data(&d, planes, JDIMENSION(rowsPerCall));
    }
    jpeg_finish_decompress(&d);
    // Read after jpeg_finish_decompress, so that warnings raised at the end of the file are
    // counted too.
    out.warnings = trap.mgr.num_warnings;
    jpeg_destroy_decompress(&d);
    out.ok = true;
    return out;
}

// The planes encoded by libjpeg itself: 4:2:0, the accurate integer DCT,
// the standard tables at `quality`; edges repeated as the encoder here does.
std::vector<uint8_t> LibjpegEncode(const Planes& p, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(p.w);
    c.image_height = JDIMENSION(p.h);
    c.input_components = 3;
    c.in_color_space = JCS_YCbCr;
    // Reads the input colour space set above, so it has to follow it, and it must come before the
    // sampling, quality and DCT settings, which it would otherwise overwrite.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, JCS_YCbCr);
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_set_quality(&c, quality, TRUE);
    // The planes go in as they are, without libjpeg's own colour conversion or downsampling, so
    // both encoders start from the same samples.
    c.raw_data_in = TRUE;
    c.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&c, TRUE);
    const int mcuRows = (p.h + 15) / 16;
    // Widths are rounded up to whole macroblocks: 17 columns become 32 luminance and 16 chroma
    // columns.
    const int yw = (p.w + 15) / 16 * 16, cw = yw / 2;
    const auto sample = [](const std::vector<uint8_t>& plane, int pw, int ph, int x, int y) -> JSAMPLE {
        // A picture one sample wide or high has no chroma samples to repeat, so the neutral value
        // 128 stands in.
        if (pw <= 0 || ph <= 0) return 128;
        return plane[size_t(std::min(y, ph - 1)) * pw + std::min(x, pw - 1)];
    };
    std::vector<JSAMPLE> rowsY(size_t(yw) * 16), rowsU(size_t(cw) * 8), rowsV(size_t(cw) * 8);
    JSAMPROW pointersY[16], pointersU[8], pointersV[8];
    for (int r = 0; r < 16; ++r) pointersY[r] = rowsY.data() + size_t(r) * yw;
    for (int r = 0; r < 8; ++r) {
        pointersU[r] = rowsU.data() + size_t(r) * cw;
        pointersV[r] = rowsV.data() + size_t(r) * cw;
    }
    for (int m = 0; m < mcuRows; ++m) {
        for (int r = 0; r < 16; ++r)
            for (int x = 0; x < yw; ++x) pointersY[r][x] = sample(p.y, p.w, p.h, x, 16 * m + r);
        for (int r = 0; r < 8; ++r)
            for (int x = 0; x < cw; ++x) {
                pointersU[r][x] = sample(p.u, p.w / 2, p.h / 2, x, 8 * m + r);
                pointersV[r][x] = sample(p.v, p.w / 2, p.h / 2, x, 8 * m + r);
            }
        JSAMPARRAY planes[3] = {pointersY, pointersU, pointersV};
        // Sixteen luminance lines make one macroblock row, the least that a raw write accepts.
        jpeg_write_raw_data(&c, planes, 16);
    }
    jpeg_finish_compress(&c);
    // jpeg_finish_compress must have run, because it sets the final pointer and size. The buffer
    // was allocated by jpeg_mem_dest with malloc and belongs to the caller, hence the copy and the
    // later free.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// Compares only the w x h visible samples, so padding in either plane does not count. w and h must
// not be 0, or the mean would be 0 / 0. A result of 40 dB means a mean squared error of about 6.5.
double Psnr(const std::vector<uint8_t>& a, int aStride, const std::vector<uint8_t>& b, int bStride, int w, int h) {
    double sum = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const double d = double(a[size_t(r) * aStride + c]) - double(b[size_t(r) * bStride + c]);
            sum += d * d;
        }
    const double mse = sum / (double(w) * h);
    // Identical planes would divide by zero, so they get a fixed high score.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The process id keeps test processes that run at the same time from overwriting each other's
// files.
std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("jpeg_encoder_test_" + std::to_string(getpid()) + "_" + name))
        .string();
}

// ffmpeg reads the file without a message and without failing.
bool FfmpegDecodes(const std::vector<uint8_t>& file, std::string* messages) {
    const std::string path = TempFile("ffmpeg.jpg");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before ffmpeg opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Only errors are printed, and they are sent to standard output because popen reads nothing
    // else. The null output decodes the whole picture without writing a result.
    std::FILE* p = popen(("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1").c_str(), "r");
    if (!p) return false;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) *messages += buffer;
    const int rc = pclose(p);
    std::filesystem::remove(path);
    // Both conditions matter: ffmpeg can report damaged data and still exit with 0. A machine
    // without ffmpeg fails here too, since the shell then exits with a nonzero status.
    return rc == 0 && messages->empty();
}

// ---- tests ----

struct SizeCase {
    int w, h;
    bool card;
};

class EncoderRoundTrip : public ::testing::TestWithParam<SizeCase> {};

// Sets two bars for the luminance: a fixed 40 dB, and at most 0.5 dB below what libjpeg reaches
// from the same planes at quality 99. The second one follows the difficulty of the picture, so a
// loss of precision shows even where 40 dB is easily met.
TEST_P(EncoderRoundTrip, DecodesInLibjpegAndFfmpegCloseToTheInput) {
    const SizeCase s = GetParam();
    const Planes p = s.card ? TestCard(s.w, s.h) : Gradient(s.w, s.h);
    const std::vector<uint8_t> file = Encode(p.Picture());
    ASSERT_FALSE(file.empty());

    const Decoded d = DecodeRaw(file);
    ASSERT_TRUE(d.ok);
    // A damaged stream often still decodes, with warnings, so success alone would not be enough.
    EXPECT_EQ(d.warnings, 0);
    EXPECT_EQ(d.width, s.w);
    EXPECT_EQ(d.height, s.h);
    EXPECT_GE(Psnr(p.y, p.w, d.plane[0], d.stride[0], p.w, p.h), 40.0);
    // As close to the input as libjpeg's own accurate integer DCT gets with the same tables.
    const Decoded reference = DecodeRaw(LibjpegEncode(p, 99));
    ASSERT_TRUE(reference.ok);
    EXPECT_GE(Psnr(p.y, p.w, d.plane[0], d.stride[0], p.w, p.h),
              Psnr(p.y, p.w, reference.plane[0], reference.stride[0], p.w, p.h) - 0.5);
    // A 1 x 1 picture has no chroma samples, and Psnr cannot take an empty area.
    if (p.w / 2 && p.h / 2) {
        EXPECT_GE(Psnr(p.u, p.w / 2, d.plane[1], d.stride[1], p.w / 2, p.h / 2), 40.0);
        EXPECT_GE(Psnr(p.v, p.w / 2, d.plane[2], d.stride[2], p.w / 2, p.h / 2), 40.0);
    }

    std::string messages;
    EXPECT_TRUE(FfmpegDecodes(file, &messages)) << messages;
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncoderRoundTrip,
                         ::testing::Values(SizeCase{704, 286, true}, SizeCase{352, 240, false},
                                           SizeCase{704, 576, true}, SizeCase{2592, 1952, false},
                                           SizeCase{2592, 1952, true},
                                           // odd and tiny sizes: the planes are exactly as large as the picture
                                           SizeCase{1, 1, false}, SizeCase{3, 5, true}, SizeCase{17, 9, true},
                                           SizeCase{350, 241, true}),
                         [](const auto& info) {
                             // The suffix is needed because test names must be unique and 2592 x
                             // 1952 occurs with both pictures. GoogleTest accepts only letters,
                             // digits and underscores here.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
                                    (info.param.card ? "_card" : "_gradient");
                         });

TEST(JpegEncoder, SegmentsComeInOrderWithTheCommentSecond) {
    const std::vector<uint8_t> file = Encode(TestCard(352, 240).Picture());
    size_t b = 0, e = 0;
    const std::vector<Segment> segments = Segments(file, &b, &e);
    std::vector<uint8_t> markers;
    for (const Segment& s : segments) markers.push_back(s.marker);
    EXPECT_EQ(markers, (std::vector<uint8_t>{0xD8, 0xFE, 0xDB, 0xC4, 0xC0, 0xDA, 0xD9}));
    ASSERT_GE(segments.size(), 6u);
    // The 2 bytes of the length field plus the 10-byte comment field.
    EXPECT_EQ(segments[1].length, 12u);
    EXPECT_EQ(std::memcmp(file.data() + segments[1].offset + 4, "Varno DVR\0", 10), 0);
    // 2 + 2 * 65: both tables share one segment, each with an id byte and 64 one-byte values.
    EXPECT_EQ(segments[2].length, 132u);
    // Four tables in one segment, each with an id byte and 16 counts, then 12 symbols for each DC
    // table and 162 for each AC table: 418 in all.
    EXPECT_EQ(segments[3].length, 2u + 4 * 17 + 12 + 12 + 162 + 162);
    EXPECT_EQ(segments[4].length, 17u);
    EXPECT_EQ(segments[5].length, 12u);
    // SOF0: 8 bits, 240 x 352, Y 2x2 table 0, Cb and Cr 1x1 table 1.
    const uint8_t sof[] = {8, 0, 240, 1, 96, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    EXPECT_EQ(std::memcmp(file.data() + segments[4].offset + 4, sof, sizeof sof), 0);
    // Three components, each with its id and a byte holding the DC table in the high half and the
    // AC table in the low half, then the full coefficient range 0..63 and no successive
    // approximation.
    const uint8_t sos[] = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    EXPECT_EQ(std::memcmp(file.data() + segments[5].offset + 4, sos, sizeof sos), 0);
}

TEST(JpegEncoder, CommentIsTheTextPaddedToTenBytes) {
    const struct {
        const char* text;
        std::vector<uint8_t> field;
    } cases[] = {
        {"ZR DVR", {'Z', 'R', ' ', 'D', 'V', 'R', 0, 0, 0, 0}},
        {"Varno DVR", {'V', 'a', 'r', 'n', 'o', ' ', 'D', 'V', 'R', 0}},
        {"Longer comment", {'L', 'o', 'n', 'g', 'e', 'r', ' ', 'c', 'o', 'm', 'm', 'e', 'n', 't', 0}},
        {"", std::vector<uint8_t>(10, 0)},
    };
    // The comment does not depend on the picture, so a small one is enough.
    const Planes p = Gradient(32, 16);
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = Encode(p.Picture(), c.text);
        ASSERT_GT(file.size(), 6u);
        // The comment segment directly follows the two bytes of SOI: its marker is at 2 and 3, its
        // length at 4 and 5, and its text starts at 6.
        const size_t len = size_t(file[4]) << 8 | file[5];
        // A 6-character text is filled up to 10 bytes, while one of 14 characters only gains its
        // closing zero and takes 15.
        EXPECT_EQ(len, 2 + c.field.size()) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 6, file.begin() + 6 + long(len - 2)), c.field) << c.text;
        EXPECT_TRUE(DecodeRaw(file).ok) << c.text;
    }
}

// The tables written are the standard's typical tables, the quantisers
// scaled by the quality exactly as libjpeg's own encoder scales them.
TEST(JpegEncoder, TablesAreTheTypicalTablesScaledByQuality) {
    const Planes p = Gradient(32, 32);
    // The values lie on both sides of 50, where libjpeg's scale changes from 5000 / quality to 200
    // - 2 * quality percent: 10 gives 500 and 99 gives 2. At 1 the scale is 5000 percent, so
    // entries reach the limit of 255.
    for (int quality : {99, 75, 50, 10, 1}) {
        const std::vector<uint8_t> file = Encode(p.Picture(), "Varno DVR", quality);
        size_t b = 0, e = 0;
        const std::vector<Segment> s = Segments(file, &b, &e);
        ASSERT_GE(s.size(), 4u);

        // Used only for the tables that the set-up calls fill in; no compression is started on it.
        jpeg_compress_struct reference{};
        jpeg_error_mgr err{};
        reference.err = jpeg_std_error(&err);
        jpeg_create_compress(&reference);
        reference.in_color_space = JCS_YCbCr;
        reference.input_components = 3;
        jpeg_set_defaults(&reference);
        jpeg_set_quality(&reference, quality, TRUE);

        const std::vector<int> natural = NaturalOrder();
        // Skips the marker and the length field, so the pointer starts at the first table's id
        // byte.
        const uint8_t* dqt = file.data() + s[2].offset + 4;
        for (int t = 0; t < 2; ++t) {
            const uint8_t* table = dqt + 65 * t;
            EXPECT_EQ(table[0], t);
            // The file stores the quantisers in zig-zag order while libjpeg keeps them in natural
            // order, hence the lookup through `natural`.
            for (int k = 0; k < 64; ++k)
                EXPECT_EQ(table[1 + k], reference.quant_tbl_ptrs[t]->quantval[natural[size_t(k)]])
                    << "quality " << quality << " table " << t << " position " << k;
        }

        const uint8_t* dht = file.data() + s[3].offset + 4;
        const JHUFF_TBL* expected[4] = {reference.dc_huff_tbl_ptrs[0], reference.dc_huff_tbl_ptrs[1],
                                        reference.ac_huff_tbl_ptrs[0], reference.ac_huff_tbl_ptrs[1]};
        // The high half of an id is the class, 0 for DC and 1 for AC, and the low half is the
        // table number. `expected` has to list its tables in the same order.
        const uint8_t ids[4] = {0x00, 0x01, 0x10, 0x11};
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(dht[0], ids[t]);
            int count = 0;
            for (int i = 0; i < 16; ++i) {
                // libjpeg's bits array is indexed by code length and leaves entry 0 unused, so
                // length 1 is at index 1 there as well as after the id byte here.
                EXPECT_EQ(dht[1 + i], expected[t]->bits[1 + i]) << "table " << t;
                count += dht[1 + i];
            }
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(dht[17 + i], expected[t]->huffval[i]) << "table " << t << " value " << i;
            // The tables have different lengths, so the next one is found from the counts just
            // added up.
            dht += 17 + count;
        }
        jpeg_destroy_compress(&reference);
    }
}

TEST(JpegEncoder, QualityOutsideTheRangeIsTakenToItsEnds) {
    const Planes p = TestCard(64, 48);
    EXPECT_EQ(Encode(p.Picture(), "x", 0), Encode(p.Picture(), "x", 1));
    EXPECT_EQ(Encode(p.Picture(), "x", 150), Encode(p.Picture(), "x", 99));
    // Without this check an encoder that ignored the quality altogether would pass the two
    // comparisons above.
    EXPECT_NE(Encode(p.Picture(), "x", 50), Encode(p.Picture(), "x", 99));
}

// In coded data a decoder takes FF followed by a nonzero byte as a marker, so the encoder has to
// add a zero byte after each FF it produces.
TEST(JpegEncoder, EveryFfInTheScanIsStuffed) {
    const std::vector<uint8_t> file = Encode(TestCard(704, 576).Picture());
    const std::vector<uint8_t> scan = Scan(file);
    ASSERT_FALSE(scan.empty());
    size_t ffs = 0;
    for (size_t i = 0; i < scan.size(); ++i) {
        if (scan[i] != 0xFF) continue;
        ++ffs;
        ASSERT_LT(i + 1, scan.size());
        EXPECT_EQ(scan[i + 1], 0x00) << "at " << i;
        // Steps over the stuffed zero, which belongs to the FF before it.
        ++i;
    }
    // Guards against an empty check: with no FF in the scan, the loop would have tested nothing.
    EXPECT_GT(ffs, 0u) << "the test card should give 0xFF bytes in the scan";
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
}

// One context serves several pictures here, unlike in Encode. Whatever it carries over from one
// picture to the next, such as DC predictions or leftover bits, would change the second or the
// fourth result; the picture in between has another size and content.
TEST(JpegEncoder, SamePictureGivesTheSameBytesWhateverCameBefore) {
    std::vector<uint8_t> context(static_cast<size_t>(JpegEncGetContextSize()));
    JpegEncInit(context.data(), "Varno DVR");
    const Planes a = TestCard(352, 288), b = Gradient(720, 480);
    std::vector<uint8_t> out(1 << 21);
    auto encode = [&](const Planes& p) {
        const tagYuvPicture pic = p.Picture();
        const int n = JpegEncEncode(context.data(), out.data(), out.size(), &pic);
        return std::vector<uint8_t>(out.begin(), out.begin() + std::max(n, 0));
    };
    const std::vector<uint8_t> first = encode(a);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(encode(a), first);
    EXPECT_FALSE(encode(b).empty());
    EXPECT_EQ(encode(a), first);
}

// The lines and columns past a picture's edge repeat its last line and
// column: a picture with that repetition written out gives the same scan.
TEST(JpegEncoder, EdgesRepeatTheLastLineAndColumn) {
    const struct {
        // Padded sizes are the next multiples of 16, so the padded picture fills its macroblocks
        // exactly and needs no repetition by the encoder.
        int w, h, paddedW, paddedH;
    } cases[] = {{704, 286, 704, 288}, {350, 240, 352, 240}, {17, 17, 32, 32}, {30, 14, 32, 16}};
    for (const auto& c : cases) {
        const Planes small = TestCard(c.w, c.h);
        Planes padded(c.paddedW, c.paddedH);
        for (int r = 0; r < c.paddedH; ++r)
            for (int col = 0; col < c.paddedW; ++col)
                padded.y[size_t(r) * c.paddedW + col] =
                    small.y[size_t(std::min(r, c.h - 1)) * c.w + std::min(col, c.w - 1)];
        for (int r = 0; r < c.paddedH / 2; ++r)
            for (int col = 0; col < c.paddedW / 2; ++col) {
                // Chroma repeats from its own last line and column. At 17 x 17 the chroma planes
                // are 8 x 8, so chroma column 8 copies column 7, although the luminance has a real
                // column 16.
                const size_t from = size_t(std::min(r, c.h / 2 - 1)) * (c.w / 2) + std::min(col, c.w / 2 - 1);
                padded.u[size_t(r) * (c.paddedW / 2) + col] = small.u[from];
                padded.v[size_t(r) * (c.paddedW / 2) + col] = small.v[from];
            }
        // Whole files would differ, because the frame header holds the unpadded dimensions.
        EXPECT_EQ(Scan(Encode(small.Picture())), Scan(Encode(padded.Picture()))) << c.w << " x " << c.h;
    }
}

TEST(JpegEncoder, StridesWiderThanTheRowsAreFollowed) {
    const Planes p = TestCard(100, 60);
    // The bytes past column 100 stay zero. Since 100 is not a multiple of 16, the encoder has to
    // repeat column 99 there, and reading on into the row's padding would change the output.
    Planes wide(160, 60);
    for (int r = 0; r < 60; ++r) std::copy_n(p.y.data() + r * 100, 100, wide.y.data() + r * 160);
    for (int r = 0; r < 30; ++r) {
        std::copy_n(p.u.data() + r * 50, 50, wide.u.data() + r * 80);
        std::copy_n(p.v.data() + r * 50, 50, wide.v.data() + r * 80);
    }
    tagYuvPicture pic = wide.Picture();
    // Only the width shrinks; the strides stay at 160 and 80.
    pic.width = 100;
    EXPECT_EQ(Encode(pic), Encode(p.Picture()));
}

TEST(JpegEncoder, NeverWritesPastTheCapacity) {
    const Planes p = TestCard(176, 144);
    const tagYuvPicture pic = p.Picture();
    const std::vector<uint8_t> whole = Encode(pic);
    ASSERT_FALSE(whole.empty());
    std::vector<uint8_t> context(static_cast<size_t>(JpegEncGetContextSize()));
    JpegEncInit(context.data(), "Varno DVR");
    // The sizes end in different places: exactly enough, inside and just before the end marker, in
    // the Huffman segment (400), in the quantisation segment (20), and no room at all.
    for (size_t capacity : {whole.size(), whole.size() - 1, whole.size() - 2, size_t(400), size_t(20), size_t(0)}) {
        // The 64 extra bytes hold a known pattern, and any write past the capacity would disturb
        // it.
        std::vector<uint8_t> out(capacity + 64, 0xA5);
        const int n = JpegEncEncode(context.data(), out.data(), capacity, &pic);
        if (capacity >= whole.size()) {
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), whole);
        } else {
            EXPECT_EQ(n, 0) << capacity;
        }
        EXPECT_TRUE(std::all_of(out.begin() + long(capacity), out.end(), [](uint8_t b) { return b == 0xA5; }))
            << capacity;
    }
}

TEST(JpegEncoder, RefusesPicturesItCannotRead) {
    const Planes p = Gradient(64, 32);
    // Starts from a valid picture each time and applies one change, so every entry is refused
    // because of that change.
    const auto with = [&](auto change) {
        tagYuvPicture pic = p.Picture();
        change(pic);
        return pic;
    };
    const tagYuvPicture bad[] = {
        with([](tagYuvPicture& x) { x.y = nullptr; }),   with([](tagYuvPicture& x) { x.u = nullptr; }),
        with([](tagYuvPicture& x) { x.v = nullptr; }),   with([](tagYuvPicture& x) { x.yStride = 63; }),
        with([](tagYuvPicture& x) { x.uStride = 31; }),  with([](tagYuvPicture& x) { x.vStride = 0; }),
        with([](tagYuvPicture& x) { x.width = 65536; }), with([](tagYuvPicture& x) { x.height = 70000; }),
    };
    std::vector<uint8_t> context(static_cast<size_t>(JpegEncGetContextSize()));
    JpegEncInit(context.data(), "Varno DVR");
    // Far more room than a 64 x 32 picture needs, so a result of 0 cannot come from the capacity.
    std::vector<uint8_t> out(1 << 16);
    for (const tagYuvPicture& pic : bad) EXPECT_EQ(JpegEncEncode(context.data(), out.data(), out.size(), &pic), 0);
    EXPECT_EQ(JpegEncEncode(context.data(), out.data(), out.size(), nullptr), 0);
}

// With no lines there is nothing to read, so null planes are accepted here although they are
// refused for a picture with lines. The scan is empty, and the end marker directly follows the SOS
// header.
TEST(JpegEncoder, HeightZeroGivesTheHeadersAndEndOnly) {
    tagYuvPicture pic{704, 0, nullptr, nullptr, nullptr, 704, 352, 352};
    const std::vector<uint8_t> file = Encode(pic);
    size_t b = 0, e = 0;
    const std::vector<Segment> s = Segments(file, &b, &e);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(b, e);
    EXPECT_EQ(s.back().marker, 0xD9);
}

}  // namespace
