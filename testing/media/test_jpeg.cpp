/*
 * Encodes and decodes whole JPEG images in memory with libjpeg, one row at a time. The encoder
 * keeps libjpeg's standard error handler, while the decoder replaces it with a jump back into the
 * function, so that refused data gives an empty result.
 */
#include "testing/media/test_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace test_media {

namespace {

// mgr must stay the first member: error_exit gets a pointer to it and casts that back to the whole
// trap.
struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

}  // namespace

std::vector<uint8_t> EncodeJpeg(int width, int height, int components, const JpegPixelFill& fill, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer with malloc and leaves it to the caller, hence the
    // std::free after the copy.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(width) * size_t(components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) fill(x, y, &row[size_t(x) * size_t(components)]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> data(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return data;
}

DecodedJpeg DecodeJpegRgb(const std::vector<uint8_t>& jpeg) {
    DecodedJpeg out;
    // Zeroed, so that the destroy in the error path finds nothing to release if creation itself
    // fails.
    jpeg_decompress_struct d{};
    ErrorTrap trap{};
    d.err = jpeg_std_error(&trap.mgr);
    // libjpeg requires that error_exit does not return, so it jumps to the setjmp below.
    trap.mgr.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); };
    trap.mgr.output_message = [](j_common_ptr) {};
    // Must come before the first libjpeg call that can fail. The error path returns a fresh
    // result, as `out` may already hold a size and some rows.
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&d);
        return DecodedJpeg{};
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    // Set between the header, which chooses a default, and the start, which acts on it.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out.width = int(d.output_width);
    out.height = int(d.output_height);
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    while (d.output_scanline < d.output_height) {
        // jpeg_read_scanlines advances output_scanline, so this points at the next row to fill.
        JSAMPROW row = out.rgb.data() + size_t(d.output_scanline) * size_t(out.width) * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

}  // namespace test_media
