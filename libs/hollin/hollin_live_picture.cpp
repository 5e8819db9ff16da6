/*
 * Copies a picture out of a shared memory view into an image of its own, and separately draws the
 * camera and site titles over a panel. The two functions share no state.
 */
#include "libs/hollin/hollin_live_picture.h"

#include <cstdlib>
#include <cstring>

#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_text.h"
#include "common/tile_draw/tile_osd.h"

namespace hollin {

namespace {

constexpr int kTextLimit = 63;

}  // namespace

// The output is cleared first, so any result but Picture leaves a null image.
SharedPictureState ReadSharedPicture(const uint8_t* view, size_t mappingSize, QImage* picture) {
    *picture = QImage();
    if (!view || mappingSize < sizeof(tagSharedFrameHeader)) return SharedPictureState::Invalid;
    tagSharedFrameHeader head;
    // The checks and the row loop use this one copy of the header, not the view.
    std::memcpy(&head, view, sizeof head);
    if (head.dwPixelBytes == 0) return SharedPictureState::NoPicture;
    const int64_t width = head.nWidth;
    // Widened before taking the magnitude, so even the lowest 32-bit height has a positive
    // counterpart.
    const int64_t height = std::llabs(static_cast<long long>(head.nHeight));
    if (width < 1 || width > kSharedFrameMaxWidth || height < 1 || height > kSharedFrameMaxHeight)
        return SharedPictureState::Invalid;
    // Pixel rows are packed at three bytes a pixel: 5 x 2 needs exactly 30 bytes.
    const uint64_t count = static_cast<uint64_t>(width * height * 3);
    if (head.dwPixelBytes != count || sizeof head + count > mappingSize) return SharedPictureState::Invalid;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_BGR888);
    if (image.isNull()) return SharedPictureState::Invalid;
    const uint8_t* pixels = view + sizeof head;
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // A positive height stores the rows bottom-up.
        const int source = head.nHeight < 0 ? y : static_cast<int>(height) - 1 - y;
        // Copied by row because QImage pads scan lines to four bytes: width 5 gives 15 source
        // bytes but a 16-byte line.
        std::memcpy(image.scanLine(y), pixels + row * source, row);
    }
    *picture = std::move(image);
    return SharedPictureState::Picture;
}

void DrawOsd(QPainter& painter, int width, int height, const QString& camera, const QString& site) {
    const win::RECT panel{0, 0, width, height};
    tile_draw::TileOsdPainter osd(painter, panel);
    // The camera title is limited to kTextLimit UTF-16 units first, then cut using the panel
    // width.
    osd.CameraTitle(tile_draw::CameraTitleRect(panel, false, false, false, false),
                    tile_draw::CutOsdTitle(osd.Metrics(), camera.left(kTextLimit), width));
    osd.SiteTitle(site.left(kTextLimit));
}

}  // namespace hollin
