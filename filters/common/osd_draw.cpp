/*
 * Draws text over decoded pictures: white text with a dark shadow goes onto a black 24-bit layer,
 * the layer is converted to planar 4:2:0, and the blend writes text and picture into a copy inside
 * the caller's work buffer. DrawTwoStrips handles only the top and bottom rows and keeps its
 * converted strips between calls; CompleteCopy fills in the rows between them. DrawFullPicture
 * blends a time line over the entire picture and repoints the picture at the copy. Both results
 * point into the work buffer, so they last only as long as its contents.
 */
#include "filters/common/osd_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "filters/common/osd_blend.h"
#include "platform/media/color_convert.h"
#include "platform/win/text_codec.h"

namespace zr_filters {
namespace {

// Not 0: a black shadow would convert to luma 16, which the blend treats as transparent, and the
// picture would show through it.
constexpr uint8_t kShadow = 5;
constexpr uint8_t kWhite = 255;

// Copies rows [top, top + rows) of a picture as tight planar 4:2:0 into
// `copy`; `top` and `rows` are even.
void CopyTightRows(const tagDecodedPicture& picture, const OsdPlanes& copy, int top, int rows) {
    const int w = picture.width;
    for (int r = top; r < top + rows; ++r)
        std::memcpy(copy.y + size_t(r) * w, picture.y + size_t(r) * picture.yStride, size_t(w));
    for (int r = top / 2; r < (top + rows) / 2; ++r) {
        std::memcpy(copy.u + size_t(r) * (w / 2), picture.u + size_t(r) * picture.uStride, size_t(w / 2));
        std::memcpy(copy.v + size_t(r) * (w / 2), picture.v + size_t(r) * picture.vStride, size_t(w / 2));
    }
}

// U follows Y and V follows U without gaps, so `width` and `rows` must be even and `base` must
// hold width * rows * 3 / 2 bytes.
OsdPlanes PlanesOf(uint8_t* base, int width, int rows) {
    uint8_t* u = base + size_t(width) * rows;
    return {base, u, u + size_t(width / 2) * (rows / 2)};
}

// Converts the 24-bit layer of `rows` rows into tight planes.
bool ConvertLayer(const uint8_t* bgr, int width, int rows, const OsdPlanes& out) {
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

// Even sizes keep the 2 x 2 chroma blocks whole; the width limit also keeps the strips within
// `m_converted`.
bool UsablePicture(const tagDecodedPicture* picture) {
    return picture && picture->y && picture->u && picture->v && picture->width >= 2 && picture->height >= 2 &&
           picture->width % 2 == 0 && picture->height % 2 == 0 && picture->width <= 2048 && picture->height <= 1536;
}

}  // namespace

// Room for the largest strips: the text height is at most 64, so 2 * 64 + 6 = 134 rows of 2048
// samples, plus half as much again for chroma.
COsdDrawer::COsdDrawer() : m_converted(size_t(2048) * 134 * 3 / 2) {}

// Rounded down to even so that both strips have an even number of rows: 480 / 22 = 21 becomes 20,
// while 240 / 22 = 10 is raised to 16.
int OsdTextHeight(int height) { return std::clamp(height / 22, 16, 64) & ~1; }

int OsdTimeHeight(int height) { return std::clamp(height / 16, 13, 24); }

void COsdDrawer::DrawShadowedLine(const OsdImage& image, OsdRect rect, const char32_t* text, int count, OsdFace face,
                                  int height, OsdAlign align) {
    // The shadow is drawn first so that the white text covers it. It reaches one pixel beyond
    // `rect` to the right and below, and callers leave room for that.
    const OsdRect shadow{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    m_renderer.DrawLine(image, shadow, text, count, face, height, align, kShadow, kShadow, kShadow);
    m_renderer.DrawLine(image, rect, text, count, face, height, align, kWhite, kWhite, kWhite);
}

// Const, yet it writes through the copy's plane pointers; the decoded planes and the work buffer
// must still hold what DrawTwoStrips left there.
tagDecodedPicture tagOsdDrawnPicture::CompleteCopy() const {
    CopyTightRows(decoded, {copy.y, copy.u, copy.v}, betweenTop, betweenRows);
    return copy;
}

bool COsdDrawer::DrawTwoStrips(const tagDecodedPicture& picture, const tagOsdTextState& state, uint8_t* work,
                               size_t workSize, tagOsdDrawnPicture* drawn) {
    if (!m_renderer.IsReady() || !UsablePicture(&picture) || !work || workSize < kOsdWorkBytes || !drawn) return false;
    const int w = picture.width, h = picture.height;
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
        // The title rarely changes: it is converted again only when its bytes do.
        if (!m_wideTitleValid || std::memcmp(m_wideTitleFrom, state.titleUtf8, sizeof m_wideTitleFrom) != 0) {
            // A failed conversion is remembered too: the title then stays empty, without another
            // attempt, until its bytes change.
            std::memcpy(m_wideTitleFrom, state.titleUtf8, sizeof m_wideTitleFrom);
            m_wideTitleConverted = win::Utf8ToUtf16Strict(state.titleUtf8, m_wideTitle);
            m_wideTitleValid = true;
        }
        if (m_wideTitleConverted) titleLength = DecodeUtf16Title(m_wideTitle.c_str(), title, 32);
    }

    // Each line stays inside its own strip's rows (the renderer clips to the
    // line's rectangle, shadow included) and the conversion works on row
    // pairs, so a strip whose text is unchanged keeps its converted rows.
    uint8_t* strip = work;
    // The blend reads `m_converted`, not the 24-bit rows in `work`, so an unchanged strip needs
    // nothing from the work buffer. A new buffer or picture size redraws both strips.
    const bool sameSize = m_stripsValid && m_stripsBuffer == strip && m_stripsWidth == w && m_stripsHeight == h;
    const bool sameTitle = sameSize && titleLength == m_titleLength && std::equal(title, title + titleLength, m_title);
    const bool sameTime = sameSize && std::strcmp(timeText, m_time) == 0;
    const int titleRows = c + 4, timeRows = c + 2;
    const OsdPlanes converted = PlanesOf(m_converted.data(), w, stripRows);
    const OsdImage image{strip, w * 3, w, stripRows};
    // Cleared before any drawing: if a conversion fails below, the next call redraws both strips
    // instead of trusting a half-updated pair.
    if (!sameTitle || !sameTime) m_stripsValid = false;
    if (!sameTitle) {
        std::memset(strip, 0, size_t(w) * 3 * titleRows);
        DrawShadowedLine(image, {3, 2, w - 3, c + 2}, title, titleLength, OsdFace::TitleBold, c, OsdAlign::LeftMiddle);
        if (!ConvertLayer(strip, w, titleRows, converted)) return false;
    }
    if (!sameTime) {
        std::memset(strip + size_t(w) * 3 * titleRows, 0, size_t(w) * 3 * timeRows);
        char32_t time[64];
        int timeLength = 0;
        // The cast through uint8_t keeps a byte above 0x7F from being sign-extended into a huge
        // code point.
        for (; timeText[timeLength]; ++timeLength) time[timeLength] = char32_t(uint8_t(timeText[timeLength]));
        DrawShadowedLine(image, {3, c + 4, w - 3, 2 * c + 4}, time, timeLength, OsdFace::TimeRegular, c,
                         OsdAlign::Centre);
        // The time planes begin behind the title's rows. For 704 x 576 the title takes 30 rows, so
        // luma starts 30 * 704 samples in and each chroma plane 15 * 352.
        const OsdPlanes timePlanes{converted.y + size_t(titleRows) * w, converted.u + size_t(titleRows / 2) * (w / 2),
                                   converted.v + size_t(titleRows / 2) * (w / 2)};
        if (!ConvertLayer(strip + size_t(w) * 3 * titleRows, w, timeRows, timePlanes)) return false;
    }
    if (!m_stripsValid) {
        m_stripsValid = true;
        m_stripsBuffer = strip;
        m_stripsWidth = w;
        m_stripsHeight = h;
        m_titleLength = titleLength;
        std::copy(title, title + titleLength, m_title);
        std::strcpy(m_time, timeText);
    }

    const OsdPlanes copy = PlanesOf(work + kOsdStripBytes, w, h);
    // The title strip onto the top rows, the time strip onto the bottom
    // ones; the blend writes those rows of the copy whole. The rows between
    // them are the picture's own: they are copied only when asked.
    BlendOsdRows(picture, copy, converted, 0, 0, titleRows);
    BlendOsdRows(picture, copy, converted, h - timeRows, titleRows, timeRows);
    // The whole struct is copied first to carry over the size and other fields; only then are the
    // planes and strides replaced.
    drawn->copy = picture;
    PointAtCopy(&drawn->copy, copy.y, copy.u, copy.v);
    drawn->decoded = picture;
    drawn->betweenTop = titleRows;
    // For 576 rows this is 576 - 30 - 28 = 518, starting at row 30. It is 0 when the strips fill
    // the picture, and CompleteCopy then copies nothing.
    drawn->betweenRows = h - titleRows - timeRows;
    return true;
}

// The incoming planes must lie outside `work`, which is cleared before they are read. On failure
// `*picture` keeps its old pointers.
bool COsdDrawer::DrawFullPicture(tagDecodedPicture* picture, const char* timeText, uint8_t* work, size_t workSize) {
    if (!m_renderer.IsReady() || !UsablePicture(picture) || !work || !timeText) return false;
    const int w = picture->width, h = picture->height;
    const size_t layerBytes = size_t(w) * h * 3;
    // The 24-bit layer and its converted planes exist side by side: 704 x 576 needs 1216512 +
    // 608256 = 1824768 bytes.
    if (workSize < layerBytes + size_t(w) * h * 3 / 2) return false;
    const int a = OsdTimeHeight(h);
    uint8_t* layer = work;
    std::memset(layer, 0, layerBytes);
    char32_t time[64];
    int timeLength = 0;
    for (; timeLength < 63 && timeText[timeLength]; ++timeLength)
        time[timeLength] = char32_t(uint8_t(timeText[timeLength]));
    // The text ends two rows above the picture's bottom edge, which leaves the shadow's extra row
    // inside the image.
    DrawShadowedLine({layer, w * 3, w, h}, {2, h - a - 2, w - 2, h - 2}, time, timeLength, OsdFace::TimeRegular, a,
                     OsdAlign::Centre);
    // The layer's converted planes go where its 24-bit rows were read from:
    // the copy follows them.
    const OsdPlanes converted = PlanesOf(work + layerBytes, w, h);
    if (!ConvertLayer(layer, w, h, converted)) return false;
    // The blend writes every sample of the copy.
    const OsdPlanes copy = PlanesOf(layer, w, h);
    BlendOsdRows(*picture, copy, converted, 0, 0, h);
    PointAtCopy(picture, copy.y, copy.u, copy.v);
    return true;
}

}  // namespace zr_filters
