#include "filters/common/osd_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/media/color_convert.h"
#include "platform/win/text_codec.h"

namespace zr_filters {
namespace {

constexpr uint8_t kShadow = 5;
constexpr uint8_t kWhite = 255;
constexpr uint8_t kBlackLuma = 16;

// Copies a picture as tight planar 4:2:0 into `y`, `u`, `v`.
void CopyTight(const tagDecodedPicture& picture, uint8_t* y, uint8_t* u, uint8_t* v) {
    const int w = picture.width, h = picture.height;
    for (int r = 0; r < h; ++r) std::memcpy(y + size_t(r) * w, picture.y + size_t(r) * picture.yStride, size_t(w));
    for (int r = 0; r < h / 2; ++r) {
        std::memcpy(u + size_t(r) * (w / 2), picture.u + size_t(r) * picture.uStride, size_t(w / 2));
        std::memcpy(v + size_t(r) * (w / 2), picture.v + size_t(r) * picture.vStride, size_t(w / 2));
    }
}

// Rows [top, top + rows) of the tight copy, converted from the text layer,
// take the original picture wherever the layer was black.
void BlendRows(const tagDecodedPicture& original, uint8_t* y, uint8_t* u, uint8_t* v, int width, int top, int rows) {
    for (int r = top; r < top + rows; r += 2) {
        uint8_t* y0 = y + size_t(r) * width;
        uint8_t* y1 = y0 + width;
        const uint8_t* o0 = original.y + size_t(r) * original.yStride;
        const uint8_t* o1 = o0 + original.yStride;
        uint8_t* cu = u + size_t(r / 2) * (width / 2);
        uint8_t* cv = v + size_t(r / 2) * (width / 2);
        const uint8_t* ou = original.u + size_t(r / 2) * original.uStride;
        const uint8_t* ov = original.v + size_t(r / 2) * original.vStride;
        for (int c = 0; c < width; c += 2) {
            int replaced = 0;
            uint8_t* samples[4] = {y0 + c, y0 + c + 1, y1 + c, y1 + c + 1};
            const uint8_t own[4] = {o0[c], o0[c + 1], o1[c], o1[c + 1]};
            for (int k = 0; k < 4; ++k) {
                if (*samples[k] == kBlackLuma) {
                    *samples[k] = own[k];
                    ++replaced;
                }
            }
            if (replaced == 4) {
                cu[c / 2] = ou[c / 2];
                cv[c / 2] = ov[c / 2];
            }
        }
    }
}

// Converts `rows` rows of the 24-bit layer onto the copy from row `top`.
bool ConvertRows(const uint8_t* bgr, int width, uint8_t* y, uint8_t* u, uint8_t* v, int top, int rows) {
    media::PlanarPicture dst{y + size_t(top) * width, u + size_t(top / 2) * (width / 2),
                             v + size_t(top / 2) * (width / 2), width, width / 2};
    return media::ConvertToPlanar(bgr, width * 3, media::PackedFormat::BGR24, dst, width, rows, false);
}

void PointAtCopy(tagDecodedPicture* picture, uint8_t* y, uint8_t* u, uint8_t* v) {
    picture->y = y;
    picture->u = u;
    picture->v = v;
    picture->yStride = picture->width;
    picture->uStride = picture->width / 2;
    picture->vStride = picture->width / 2;
}

bool UsablePicture(const tagDecodedPicture* picture) {
    return picture && picture->y && picture->u && picture->v && picture->width >= 2 && picture->height >= 2 &&
           picture->width % 2 == 0 && picture->height % 2 == 0 && picture->width <= 2048 && picture->height <= 1536;
}

}  // namespace

int OsdTextHeight(int height) { return std::clamp(height / 22, 16, 64) & ~1; }

int OsdTimeHeight(int height) { return std::clamp(height / 16, 13, 24); }

void COsdDrawer::DrawShadowedLine(const OsdImage& image, OsdRect rect, const char32_t* text, int count, OsdFace face,
                                  int height, OsdAlign align) {
    const OsdRect shadow{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    m_renderer.DrawLine(image, shadow, text, count, face, height, align, kShadow, kShadow, kShadow);
    m_renderer.DrawLine(image, rect, text, count, face, height, align, kWhite, kWhite, kWhite);
}

bool COsdDrawer::DrawTwoStrips(tagDecodedPicture* picture, const tagOsdTextState& state, uint8_t* work,
                               size_t workSize) {
    if (!m_renderer.IsReady() || !UsablePicture(picture) || !work || workSize < kOsdWorkBytes) return false;
    const int w = picture->width, h = picture->height;
    const int c = OsdTextHeight(h);
    const int stripRows = 2 * c + 6;
    if (h < stripRows) return false;

    char timeText[64];
    FormatOsdTime(state, timeText, sizeof timeText);
    char32_t title[33];
    int titleLength = 0;
    if (state.timeKind == kOsdTimeFromUtcUtf16Title) {
        titleLength = DecodeUtf16Title(state.titleUtf16, title, 32);
    } else {
        std::u16string wide;
        if (win::Utf8ToUtf16Strict(state.titleUtf8, wide)) titleLength = DecodeUtf16Title(wide.c_str(), title, 32);
    }

    uint8_t* strip = work;
    const bool same = m_stripsValid && m_stripsBuffer == strip && m_stripsWidth == w && m_stripsHeight == h && titleLength == m_titleLength &&
                      std::equal(title, title + titleLength, m_title) && std::strcmp(timeText, m_time) == 0;
    if (!same) {
        const OsdImage image{strip, w * 3, w, stripRows};
        std::memset(strip, 0, size_t(w) * 3 * stripRows);
        DrawShadowedLine(image, {3, 2, w - 3, c + 2}, title, titleLength, OsdFace::TitleBold, c, OsdAlign::LeftMiddle);
        char32_t time[64];
        int timeLength = 0;
        for (; timeText[timeLength]; ++timeLength) time[timeLength] = char32_t(uint8_t(timeText[timeLength]));
        DrawShadowedLine(image, {3, c + 4, w - 3, 2 * c + 4}, time, timeLength, OsdFace::TimeRegular, c,
                         OsdAlign::Centre);
        m_stripsValid = true;
        m_stripsBuffer = strip;
        m_stripsWidth = w;
        m_stripsHeight = h;
        m_titleLength = titleLength;
        std::copy(title, title + titleLength, m_title);
        std::strcpy(m_time, timeText);
    }

    uint8_t* y = work + kOsdStripBytes;
    uint8_t* u = y + size_t(w) * h;
    uint8_t* v = u + size_t(w / 2) * (h / 2);
    CopyTight(*picture, y, u, v);
    // The title strip onto the top rows, the time strip onto the bottom ones.
    if (!ConvertRows(strip, w, y, u, v, 0, c + 4) ||
        !ConvertRows(strip + size_t(w) * 3 * (c + 4), w, y, u, v, h - c - 2, c + 2))
        return false;
    BlendRows(*picture, y, u, v, w, 0, c + 4);
    BlendRows(*picture, y, u, v, w, h - c - 2, c + 2);
    PointAtCopy(picture, y, u, v);
    return true;
}

bool COsdDrawer::DrawFullPicture(tagDecodedPicture* picture, const char* timeText, uint8_t* work, size_t workSize) {
    if (!m_renderer.IsReady() || !UsablePicture(picture) || !work || !timeText) return false;
    const int w = picture->width, h = picture->height;
    const size_t layerBytes = size_t(w) * h * 3;
    if (workSize < layerBytes + size_t(w) * h * 3 / 2) return false;
    const int a = OsdTimeHeight(h);
    uint8_t* layer = work;
    std::memset(layer, 0, layerBytes);
    char32_t time[64];
    int timeLength = 0;
    for (; timeLength < 63 && timeText[timeLength]; ++timeLength) time[timeLength] = char32_t(uint8_t(timeText[timeLength]));
    DrawShadowedLine({layer, w * 3, w, h}, {2, h - a - 2, w - 2, h - 2}, time, timeLength, OsdFace::TimeRegular, a,
                     OsdAlign::Centre);
    uint8_t* y = work + layerBytes;
    uint8_t* u = y + size_t(w) * h;
    uint8_t* v = u + size_t(w / 2) * (h / 2);
    CopyTight(*picture, y, u, v);
    if (!ConvertRows(layer, w, y, u, v, 0, h)) return false;
    BlendRows(*picture, y, u, v, w, 0, h);
    PointAtCopy(picture, y, u, v);
    return true;
}

}  // namespace zr_filters
