#pragma once
// Writing a decoder's picture into a caller's buffer, and the post filters
// the MPEG-4 path applies to such a copy.
#include <cstdint>

#include "imports/avdecode/decoded_picture.h"

namespace media {

enum class PictureFormat {
    I420,   // planes packed back to back
    YUY2,   // 2 bytes per pixel
    RGB24,  // 3 bytes per pixel, blue first
};

// Bytes a picture of the format takes; 0 for a size outside 2 x 2 ..
// 2592 x 1952 or not even.
uint32_t PictureBytes(PictureFormat format, int32_t width, int32_t height);

// Pictures of these heights come from interlaced cameras: the live path
// median-deinterlaces their luma.
inline bool IsInterlacedHeight(int32_t height) { return height == 480 || height == 576; }

// Writes the picture; false (nothing written) when its size is out of range,
// its planes are missing or it does not fit `capacity` bytes. With
// `deinterlaceLuma`, an I420 picture's luma is median-deinterlaced in the
// same pass as its copy.
bool WritePicture(const tagDecodedPicture& picture, PictureFormat format, uint8_t* out, uint32_t capacity,
                  bool deinterlaceLuma = false);

// Converts a packed I420 picture into YUY2 or RGB24 (I420 is copied).
bool WriteI420Picture(const uint8_t* i420, int32_t width, int32_t height, PictureFormat format, uint8_t* out,
                      uint32_t capacity);

// Deblocks a packed I420 picture along its 8 x 8 block edges with the
// quantiser of each macroblock (mbColumns bytes per macroblock row, mbRows
// rows).
void DeblockI420(uint8_t* picture, int32_t width, int32_t height, const uint8_t* quants, int32_t mbColumns,
                 int32_t mbRows);

}  // namespace media
