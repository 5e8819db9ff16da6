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

// Tight planar 4:2:0 planes of `width` pixels, starting at `y`, `u`, `v`.
struct Planes {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
};

Planes PlanesOf(uint8_t* base, int width, int rows) {
    uint8_t* u = base + size_t(width) * rows;
    return {base, u, u + size_t(width / 2) * (rows / 2)};
}

// Rows [top, top + rows) of the tight copy take the converted text layer
// (rows from `layerTop` of `layer`), and the original picture wherever the
// layer was black.
void BlendRows(const tagDecodedPicture& original, const Planes& copy, const Planes& layer, int width, int top,
               int layerTop, int rows) {
    for (int r = 0; r < rows; r += 2) {
        const int pr = top + r, lr = layerTop + r;
        const uint8_t* l0 = layer.y + size_t(lr) * width;
        const uint8_t* l1 = l0 + width;
        uint8_t* y0 = copy.y + size_t(pr) * width;
        uint8_t* y1 = y0 + width;
        const uint8_t* o0 = original.y + size_t(pr) * original.yStride;
        const uint8_t* o1 = o0 + original.yStride;
        const uint8_t* lu = layer.u + size_t(lr / 2) * (width / 2);
        const uint8_t* lv = layer.v + size_t(lr / 2) * (width / 2);
        uint8_t* cu = copy.u + size_t(pr / 2) * (width / 2);
        uint8_t* cv = copy.v + size_t(pr / 2) * (width / 2);
        const uint8_t* ou = original.u + size_t(pr / 2) * original.uStride;
        const uint8_t* ov = original.v + size_t(pr / 2) * original.vStride;
        for (int c = 0; c < width; c += 2) {
            const bool b00 = l0[c] == kBlackLuma, b01 = l0[c + 1] == kBlackLuma;
            const bool b10 = l1[c] == kBlackLuma, b11 = l1[c + 1] == kBlackLuma;
            y0[c] = b00 ? o0[c] : l0[c];
            y0[c + 1] = b01 ? o0[c + 1] : l0[c + 1];
            y1[c] = b10 ? o1[c] : l1[c];
            y1[c + 1] = b11 ? o1[c + 1] : l1[c + 1];
            const bool allBlack = b00 && b01 && b10 && b11;
            cu[c / 2] = allBlack ? ou[c / 2] : lu[c / 2];
            cv[c / 2] = allBlack ? ov[c / 2] : lv[c / 2];
        }
    }
}

// Converts the 24-bit layer of `rows` rows into tight planes.
bool ConvertLayer(const uint8_t* bgr, int width, int rows, const Planes& out) {
    return media::ConvertToPlanar(bgr, width * 3, media::PackedFormat::BGR24,
                                  media::PlanarPicture{out.y, out.u, out.v, width, width / 2}, width, rows, false);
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

COsdDrawer::COsdDrawer() : m_converted(size_t(2048) * 134 * 3 / 2) {}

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
        if (!ConvertLayer(strip, w, stripRows, PlanesOf(m_converted.data(), w, stripRows))) return false;
        m_stripsValid = true;
        m_stripsBuffer = strip;
        m_stripsWidth = w;
        m_stripsHeight = h;
        m_titleLength = titleLength;
        std::copy(title, title + titleLength, m_title);
        std::strcpy(m_time, timeText);
    }

    const Planes copy = PlanesOf(work + kOsdStripBytes, w, h);
    const Planes layer = PlanesOf(m_converted.data(), w, stripRows);
    CopyTight(*picture, copy.y, copy.u, copy.v);
    // The title strip onto the top rows, the time strip onto the bottom ones.
    BlendRows(*picture, copy, layer, w, 0, 0, c + 4);
    BlendRows(*picture, copy, layer, w, h - c - 2, c + 4, c + 2);
    PointAtCopy(picture, copy.y, copy.u, copy.v);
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
    // The layer's converted planes go where its 24-bit rows were read from:
    // the copy follows them.
    const Planes converted = PlanesOf(work + layerBytes, w, h);
    if (!ConvertLayer(layer, w, h, converted)) return false;
    const Planes copy = PlanesOf(layer, w, h);
    CopyTight(*picture, copy.y, copy.u, copy.v);
    BlendRows(*picture, copy, converted, w, 0, 0, h);
    PointAtCopy(picture, copy.y, copy.u, copy.v);
    return true;
}

}  // namespace zr_filters
