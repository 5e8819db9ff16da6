#pragma once
// Text of the on-screen display drawn into 24-bit BGR rows with FreeType,
// the faces found through fontconfig ("Tahoma" and "Arial", or the
// installed faces fontconfig gives in their place). A plug-in runs inside
// any player, so no toolkit is started for it.
#include <cstdint>

namespace zr_filters {

enum class OsdFace { TitleBold, TimeRegular };  // "Tahoma" weight 700, "Arial" weight 400
enum class OsdAlign { LeftMiddle, Centre };

struct OsdRect {
    int left, top, right, bottom;
};

struct OsdImage {
    uint8_t* bgr;
    int stride;
    int width;
    int height;
};

class COsdTextRenderer {
public:
    COsdTextRenderer();
    ~COsdTextRenderer();
    COsdTextRenderer(const COsdTextRenderer&) = delete;
    COsdTextRenderer& operator=(const COsdTextRenderer&) = delete;

    // False when FreeType or either face could not be had.
    bool IsReady() const { return m_ready; }

    // Draws one line of `count` code points in `rect` (clipped to it), with
    // the cell height `height` pixels, in the colour (r, g, b).
    bool DrawLine(const OsdImage& image, const OsdRect& rect, const char32_t* text, int count, OsdFace face, int height,
                  OsdAlign align, uint8_t r, uint8_t g, uint8_t b);

private:
    struct Impl;
    Impl* m_impl;
    bool m_ready = false;
};

// UTF-16 text (to its first zero) as code points; text that does not
// convert gives no characters. Returns the count written (at most capacity).
int DecodeUtf16Title(const char16_t* text, char32_t* out, int capacity);

}  // namespace zr_filters
