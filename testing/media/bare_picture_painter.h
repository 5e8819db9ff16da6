#pragma once
// The yardstick of the tile-drawing benchmarks: xvidcore's 4:2:0 to BGR24
// conversion of a picture and one QPainter stretch of it into a rectangle
// of an RGB32 view, nothing else. xvidcore converts from contiguous YV12
// only (it refuses I420), so the benchmarks hand it YV12 copies of their
// pictures, made before timing.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace test_media {

class CBarePicturePainter {
public:
    CBarePicturePainter(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);
    // False when xvidcore refused the conversion.
    bool Paint(const uint8_t* yv12, const QRect& into);

    // A packed I420 picture with its chroma planes in YV12 order.
    static std::vector<uint8_t> Yv12From(const uint8_t* i420, int width, int height);

private:
    int m_width, m_height;
    std::vector<uint8_t> m_rgb;
    QImage m_view;
};

}  // namespace test_media
