#pragma once
// Motion-JPEG decoder library: one JPEG picture per call, planar 4:2:0 out
// (4:2:2 chroma is averaged down, grey pictures get neutral chroma).
#include <cstdint>

#include "imports/avdecode/decoded_picture.h"
#include "platform/win/zr_export.h"

extern "C" {

ZR_EXPORT void* Fyrrel_create_decoder();
ZR_EXPORT void Fyrrel_delete_decoder(void* handle);
// > 0: a picture is in *picture; otherwise none (bad handle or data, a
// corrupt picture, or a size outside 2 x 2 .. 2592 x 1952, even sizes).
ZR_EXPORT int Fyrrel_decode_frame(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size);
}
