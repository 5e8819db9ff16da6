#pragma once
// MPEG-4 part 2 start-code searches and the picture size of a video object
// layer header.
#include <cstdint>

namespace zr_filters {

// Position of the last 00 00 01 B6 (VOP) and the last 00 00 01 2x (VOL);
// -1 when there is none.
int32_t FindLastVop(const uint8_t* data, int32_t length);
int32_t FindLastVol(const uint8_t* data, int32_t length);

// Reads video_object_layer() from its start code up to the layer's width
// and height (the shape taken as rectangular). False when the data end
// first or a size is 0.
bool ParseVolSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height);

// The coding type of the VOP at `vop` (its start code): 0 intra, 1
// predicted, 2 bidirectional, 3 sprite; -1 when the byte is missing.
int VopCodingType(const uint8_t* data, int32_t length, int32_t vop);

}  // namespace zr_filters
