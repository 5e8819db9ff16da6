#pragma once
// MPEG-4 part 2 start-code scans and the picture size of a VOL header.
#include <cstdint>

namespace media {

// Offset of the first 00 00 01 followed by a byte whose upper nibble is 2
// (a video object layer) or by B6 (a video object plane); -1 when none.
int32_t FindVolStart(const uint8_t* data, int32_t size);
int32_t FindVopStart(const uint8_t* data, int32_t size);

// Reads video_object_layer() from its start code to the layer's width and
// height. False for a layer that is not rectangular or data that ends first.
bool ParseMpeg4Vol(const uint8_t* data, int32_t size, int32_t* width, int32_t* height);

}  // namespace media
