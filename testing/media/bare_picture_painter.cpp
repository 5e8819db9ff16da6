#include "testing/media/bare_picture_painter.h"

#include <xvid.h>

#include <QPainter>

#include <algorithm>

namespace test_media {

CBarePicturePainter::CBarePicturePainter(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight)
    : m_width(pictureWidth), m_height(pictureHeight), m_rgb(size_t(pictureWidth) * pictureHeight * 3),
      m_view(viewWidth, viewHeight, QImage::Format_RGB32) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
}

bool CBarePicturePainter::Paint(const uint8_t* yv12, const QRect& into) {
    xvid_gbl_convert_t conv{};
    conv.version = XVID_VERSION;
    conv.input.csp = XVID_CSP_YV12;
    conv.input.plane[0] = const_cast<uint8_t*>(yv12);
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

std::vector<uint8_t> CBarePicturePainter::Yv12From(const uint8_t* i420, int width, int height) {
    const size_t luma = size_t(width) * height, chroma = luma / 4;
    std::vector<uint8_t> yv12(i420, i420 + luma + 2 * chroma);
    std::copy_n(i420 + luma + chroma, chroma, yv12.begin() + luma);
    std::copy_n(i420 + luma, chroma, yv12.begin() + luma + chroma);
    return yv12;
}

}  // namespace test_media
