#pragma once
// The yardstick of the tile-drawing benchmarks: xvidcore's 4:2:0 to BGR24
// conversion of a picture and one QPainter stretch of it into a rectangle
// of an RGB32 view, nothing else. xvidcore converts only from YV12, so the
// I420 picture's chroma planes are first put in that order, as any caller
// of it with I420 pictures must.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace test_media {

class CBarePicturePainter {
public:
    CBarePicturePainter(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);
    // False when xvidcore refused the conversion.
    bool Paint(const uint8_t* i420, const QRect& into);

private:
    int m_width, m_height;
    std::vector<uint8_t> m_yv12, m_rgb;
    QImage m_view;
};

}  // namespace test_media
