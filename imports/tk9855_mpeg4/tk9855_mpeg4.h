#pragma once
// MPEG-4 part 2 decoder library: one VOP (with or without a VOL header in
// front) per call, planar 4:2:0 pictures out.
#include <cstdint>

#include "imports/avdecode/decoded_picture.h"
#include "platform/win/zr_export.h"

extern "C" {

// The full decoder keeps the quantiser of every macroblock for
// ffmpeg4_get_quants; the `_s` decoder is the same without that table.
ZR_EXPORT void* ffmpeg4_create_decoder();
ZR_EXPORT void* ffmpeg4_create_decoder_s();
ZR_EXPORT void ffmpeg4_delete_decoder(void* handle);
// > 0: a picture is in *picture; 0: none; < 0: bad handle or data, a
// corrupt VOP or a size outside 2 x 2 .. 2592 x 1952 (even sizes).
ZR_EXPORT int ffmpeg4_decode_frame(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size);
ZR_EXPORT int ffmpeg4_decode_frame_s(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size);
// Quantiser (1..31) of every macroblock of the last picture, one byte each,
// width / 16 bytes per macroblock row, (height + 15) / 16 rows and one spare
// row; null before the first picture and for `_s` decoders. Valid until the
// next decode call.
ZR_EXPORT const uint8_t* ffmpeg4_get_quants(void* handle);
// 1 = detect and work around the bugs of known encoders (libavcodec does so
// from the stream's user data); kept per decoder.
ZR_EXPORT void ffmpeg4_workaround(void* handle, int on);
// Processor features: 0x01 MMX, 0x02 MMX2, 0x08 SSE, 0x10 SSE2.
ZR_EXPORT uint32_t ffmpeg4_mm_support();
}
