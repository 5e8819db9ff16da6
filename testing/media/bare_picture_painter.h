#pragma once
// The yardstick of the tile-drawing benchmarks: libswscale's 4:2:0 to BGR24
// conversion of a picture (the fastest library conversion with the BT.601
// coefficients, reading the I420 planes in place) and one QPainter stretch of
// it into a rectangle of an RGB32 view, nothing else.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

struct SwsContext;

namespace test_media {

class CBarePicturePainter {
public:
    CBarePicturePainter(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);
    ~CBarePicturePainter();
    CBarePicturePainter(const CBarePicturePainter&) = delete;
    CBarePicturePainter& operator=(const CBarePicturePainter&) = delete;
    // False when libswscale refused the conversion.
    bool Paint(const uint8_t* i420, const QRect& into);

private:
    int m_width, m_height;
    SwsContext* m_sws;
    std::vector<uint8_t> m_rgb;
    QImage m_view;
};

}  // namespace test_media
