#pragma once
// A tile's newest picture from the frame pool as a 24-bit top-down picture
// (blue, green, red), the form the dialogs that show a tile keep it in.
#include <cstddef>
#include <cstdint>

namespace media {
class CFramePool;
}  // namespace media

namespace orvik {

// 2592 x 1952 x 3 + 1: the largest picture of the system.
constexpr size_t kTilePictureBufferSize = 15178753;

struct TilePicture {
    bool present = false;  // a picture was converted into the buffer
    int width = 0;
    int height = 0;
    uint32_t frameFlag = 0;
    uint32_t frameTime = 0;  // also when no picture was converted
};

// Converts the tile's picture into `rgb` (`capacity` bytes). No picture is
// taken when there is no pool, the tile never had one, or its size is 0,
// odd or larger than 2592 x 1952; the buffer is then left as it was.
TilePicture FetchTilePicture(media::CFramePool* pool, int tile, uint8_t* rgb, size_t capacity);

}  // namespace orvik
