#pragma once
// Baseline sequential JPEG encoder for planar 4:2:0 pictures: fixed Annex K
// Huffman tables, quantisation tables scaled by a quality, 16 x 16
// macroblocks (four luminance blocks, one Cb, one Cr), a comment segment
// with the program's text. No allocation: the caller owns the context and
// the output buffer.
//
//   std::vector<uint8_t> context(JpegEncGetContextSize());
//   JpegEncInit(context.data(), "Varno DVR");
//   int n = JpegEncEncode(context.data(), out, capacity, &picture);
#include <cstddef>
#include <cstdint>

// The encoder's input picture (the decoders' output pictures have the same
// layout). The chroma planes have half the width and half the height,
// rounded down; strides are in bytes.
struct tagYuvPicture {
    uint32_t width;
    uint32_t height;
    const uint8_t* y;
    const uint8_t* u;  // Cb
    const uint8_t* v;  // Cr
    uint32_t yStride;
    uint32_t uStride;
    uint32_t vStride;
};

// Bytes of the encoder context (it holds pointers, so this is the native
// size). The context must be aligned as malloc or new align.
int JpegEncGetContextSize();

// Builds the Huffman code tables and sets quality 99. The comment text (at
// most kJpegEncMaxComment characters are kept) goes into every file's
// comment segment, padded with zero bytes to 10 bytes and always followed by
// at least one.
constexpr size_t kJpegEncMaxComment = 63;
void JpegEncInit(void* context, const char* comment);

// Quality 1..99 (values outside are taken to the nearest end); the
// quantisation tables are rebuilt when it changes.
void JpegEncSetQuality(void* context, int quality);

// Encodes the picture into `output` (no alignment needed) and returns the
// byte count of the complete file. 0, with nothing promised about the
// buffer's contents, when the picture is not encodable (missing planes,
// strides shorter than the rows, a side above 65535) or the file would not
// fit `capacity` bytes.
int JpegEncEncode(void* context, uint8_t* output, size_t capacity, const tagYuvPicture* picture);
