#pragma once
// H.264 decoder library: one Annex B access unit per call, planar 4:2:0
// pictures out, each with the frame_num of its slices.
#include <cstdint>

#include "imports/avdecode/decoded_picture.h"
#include "platform/win/zr_export.h"

extern "C" {

// Handle, or null when no decoder could be made.
ZR_EXPORT void* Elvane_create_decoder();
ZR_EXPORT void Elvane_delete_decoder(void* handle);
// > 0: a picture is in *picture; 0: none yet; < 0: bad handle, bad data,
// a corrupt unit or a picture outside 2 x 2 .. 2592 x 1952 (even sizes).
ZR_EXPORT int Elvane_decode_frame(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size);
// Kept per decoder: 1 = the caller feeds plain start-code data, 0 = the
// caller strips the 8-byte frame wrappers before feeding. Units always
// arrive from a start code, so decoding is the same either way.
ZR_EXPORT void Elvane_set_stuffing(void* handle, int plain);
// Processor features: 0x01 MMX, 0x02 MMX2, 0x08 SSE, 0x10 SSE2.
ZR_EXPORT uint32_t Elvane_mm_support();
}
