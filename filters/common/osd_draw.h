#pragma once
// Drawing of the on-screen text onto decoded pictures. The text is drawn in
// white with a shadow of RGB(5, 5, 5) on black, converted to planar 4:2:0
// and blended over the picture: converted black (luma 16) lets the picture
// through, and a 2 x 2 block that is black throughout keeps its chroma too.
//
// Two forms: the title and the time in two strips at the top and the bottom
// of the picture, or only the time at the bottom of a picture-sized layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filters/common/frame_metadata_reader.h"
#include "filters/common/osd_text_renderer.h"
#include "imports/avdecode/decoded_picture.h"

namespace zr_filters {

// The strips' pixels and one 2048 x 1536 picture: the OSD work buffer.
constexpr size_t kOsdStripBytes = size_t(2048) * 134 * 4;
constexpr size_t kOsdWorkBytes = kOsdStripBytes + size_t(2048) * 1536 * 3 / 2;

// The two-strip form's text height for a picture height: height / 22 within
// 16 .. 64, rounded down to even. The strips are 2c + 6 rows together.
int OsdTextHeight(int height);
// The full-picture form's: height / 16 within 13 .. 24.
int OsdTimeHeight(int height);

// A picture with the two strips drawn over it. The strips' rows are blended
// into the copy's place in the work buffer (tight planar 4:2:0); the rows
// between them are left where the decoder put them, since whoever writes the
// picture out can read them from there as well as from a copy.
struct tagOsdDrawnPicture {
    tagDecodedPicture copy;     // the copy's place (strides width, width / 2)
    tagDecodedPicture decoded;  // the picture as it was decoded
    int32_t betweenTop;         // rows [betweenTop, betweenTop + betweenRows) are
    int32_t betweenRows;        // not in the copy yet; both even

    // Copies the rows between the strips into the copy, which then holds
    // the whole drawn picture, and returns its record.
    tagDecodedPicture CompleteCopy() const;
};

class COsdDrawer {
public:
    COsdDrawer();
    COsdDrawer(const COsdDrawer&) = delete;
    COsdDrawer& operator=(const COsdDrawer&) = delete;

    bool IsReady() const { return m_renderer.IsReady(); }

    // Title and time in two strips over `picture`. `work` holds
    // kOsdWorkBytes. On success `drawn` describes the drawn picture, its
    // copy in the work buffer; on failure it is unchanged.
    bool DrawTwoStrips(const tagDecodedPicture& picture, const tagOsdTextState& state, uint8_t* work, size_t workSize,
                       tagOsdDrawnPicture* drawn);

    // Only the time, at the bottom of the whole picture. `work` holds width
    // x height x 9 / 2 bytes (a 24-bit layer and the copy).
    bool DrawFullPicture(tagDecodedPicture* picture, const char* timeText, uint8_t* work, size_t workSize);

private:
    // Black, then the line with its shadow, in `rect`.
    void DrawShadowedLine(const OsdImage& image, OsdRect rect, const char32_t* text, int count, OsdFace face,
                          int height, OsdAlign align);

    COsdTextRenderer m_renderer;
    // The UTF-8 title converted, with the bytes it was converted from and
    // whether they converted; its room is reused picture after picture.
    std::u16string m_wideTitle;
    char m_wideTitleFrom[sizeof(tagOsdTextState::titleUtf8)] = {};
    bool m_wideTitleConverted = false;
    bool m_wideTitleValid = false;
    // The strips drawn last, as 24-bit rows and converted to planar 4:2:0
    // (tight, strip rows); each strip is kept while its text and the size stay.
    std::vector<uint8_t> m_converted;
    bool m_stripsValid = false;
    const uint8_t* m_stripsBuffer = nullptr;
    int m_stripsWidth = 0;
    int m_stripsHeight = 0;
    char32_t m_title[33] = {};
    int m_titleLength = 0;
    char m_time[64] = {};
};

}  // namespace zr_filters
