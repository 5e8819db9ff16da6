/*
 * Copies a tile's picture from the frame pool into the caller's RGB buffer and reports its time,
 * flag and size.
 */
#include "orvik/panels/tile_picture.h"

#include "common/media/frame_pool.h"
#include "common/media/picture_utils.h"

namespace orvik {

TilePicture FetchTilePicture(media::CFramePool* pool, int tile, uint8_t* rgb, size_t capacity) {
    TilePicture out;
    if (!pool || tile < 0 || tile >= media::CFramePool::kChannels || !rgb) return out;
    media::CFrameHold hold(*pool, tile);
    out.frameTime = hold.frameTime();
    out.frameFlag = hold.kind();
    const auto w = static_cast<int32_t>(hold.width()), h = static_cast<int32_t>(hold.height());
    // RGB24 takes three bytes a pixel, so 704 x 576 needs 1216512. Time and flag are already
    // filled in here.
    if (!hold.picture() || media::I420PictureSize(w, h) == 0 || size_t(w) * size_t(h) * 3 > capacity) return out;
    if (!media::ConvertYuv420ToRgb24(hold.picture(), rgb, w, h)) return out;
    out.present = true;
    out.width = w;
    out.height = h;
    return out;
}

}  // namespace orvik
