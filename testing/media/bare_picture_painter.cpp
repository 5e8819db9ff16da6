#include "testing/media/bare_picture_painter.h"

#include <xvid.h>

#include <QPainter>

#include <cstring>

namespace test_media {

CBarePicturePainter::CBarePicturePainter(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight)
    : m_width(pictureWidth), m_height(pictureHeight), m_yv12(size_t(pictureWidth) * pictureHeight * 3 / 2),
      m_rgb(size_t(pictureWidth) * pictureHeight * 3), m_view(viewWidth, viewHeight, QImage::Format_RGB32) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
}

bool CBarePicturePainter::Paint(const uint8_t* i420, const QRect& into) {
    const size_t luma = size_t(m_width) * m_height, chroma = luma / 4;
    std::memcpy(m_yv12.data(), i420, luma);
    std::memcpy(m_yv12.data() + luma, i420 + luma + chroma, chroma);
    std::memcpy(m_yv12.data() + luma + chroma, i420 + luma, chroma);
    xvid_gbl_convert_t conv{};
    conv.version = XVID_VERSION;
    conv.input.csp = XVID_CSP_YV12;
    conv.input.plane[0] = m_yv12.data();
    conv.input.stride[0] = m_width;
    conv.output.csp = XVID_CSP_BGR;
    conv.output.plane[0] = m_rgb.data();
    conv.output.stride[0] = m_width * 3;
    conv.width = m_width;
    conv.height = m_height;
    if (xvid_global(nullptr, XVID_GBL_CONVERT, &conv, nullptr) < 0) return false;
    const QImage picture(m_rgb.data(), m_width, m_height, m_width * 3, QImage::Format_BGR888);
    QPainter painter(&m_view);
    painter.drawImage(into, picture);
    return true;
}

}  // namespace test_media
