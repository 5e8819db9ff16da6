/*
 * Converts an I420 picture to BGR24 in a member buffer and stretches it into a member view with
 * QPainter. The scaler and both buffers are made once in the constructor, so Paint spends its time
 * on the conversion and the drawing.
 */
#include "testing/media/bare_picture_painter.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QPainter>

namespace test_media {

CBarePicturePainter::CBarePicturePainter(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight)
    : m_width(pictureWidth),
      m_height(pictureHeight),
      m_sws(sws_getContext(pictureWidth, pictureHeight, AV_PIX_FMT_YUV420P, pictureWidth, pictureHeight,
                           AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr)),
      m_rgb(size_t(pictureWidth) * pictureHeight * 3),
      m_view(viewWidth, viewHeight, QImage::Format_RGB32) {}

CBarePicturePainter::~CBarePicturePainter() { sws_freeContext(m_sws); }

bool CBarePicturePainter::Paint(const uint8_t* i420, const QRect& into) {
    if (!m_sws) return false;
    const size_t luma = size_t(m_width) * m_height, chroma = luma / 4;
    // The planes lie one after another: at 352x288, U starts at byte 101376 and V at 126720.
    const uint8_t* const in[4] = {i420, i420 + luma, i420 + luma + chroma, nullptr};
    const int inStride[4] = {m_width, m_width / 2, m_width / 2, 0};
    uint8_t* const out[4] = {m_rgb.data(), nullptr, nullptr, nullptr};
    const int outStride[4] = {m_width * 3, 0, 0, 0};
    // sws_scale returns the rows it wrote; a short count leaves the view unpainted.
    if (sws_scale(m_sws, in, inStride, 0, m_height, out, outStride) != m_height) return false;
    // Wraps m_rgb without copying it.
    const QImage picture(m_rgb.data(), m_width, m_height, m_width * 3, QImage::Format_BGR888);
    QPainter painter(&m_view);
    painter.drawImage(into, picture);
    return true;
}

}  // namespace test_media
