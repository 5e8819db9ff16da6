/*
 * Draws a line of text into BGR rows by blending FreeType coverage bitmaps, with the glyphs kept
 * between calls. The constructor has fontconfig match two faces and opens them; DrawLine picks
 * one, sets its cell height, sums the advances to place the line and then blends glyph after
 * glyph. Both passes take their glyphs from Impl::Glyph, so a character is not loaded again while
 * its store lasts. Each face has its own size and store, and a change of height empties that
 * store. DecodeUtf16Title turns UTF-16 into code points of the kind DrawLine takes.
 */
#include "filters/common/osd_text_renderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace zr_filters {
namespace {

// The file and index of the face fontconfig matches for a family and weight.
bool MatchFace(const char* family, int weight, std::string* file, int* index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig needs both substitutions before FcFontMatch: they apply the configured aliases
    // and fill in defaults. The match is the nearest installed face, so it can belong to another
    // family.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    int i = 0;
    // The path belongs to `match`, so it is copied into `file` before that pattern is destroyed.
    const bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (ok) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &i) != FcResultMatch) i = 0;
        *index = i;
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

// A character of one face at the face's current size, as FreeType loaded
// and rendered it: its advance for centring the line, and its coverage
// bitmap with its place and advance for drawing.
struct CachedGlyph {
    // Measuring and rendering are separate loads, so either flag can be set without the other. A
    // glyph with neither stays in the store and is not tried again until the store is emptied.
    bool measured = false;
    int measuredAdvance = 0;
    bool rendered = false;
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;  // rows of `width` bytes
};

// Glyphs kept per face; a title of many different characters starts the
// store anew rather than growing it without bound.
constexpr size_t kMaxCachedGlyphs = 512;

struct COsdTextRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    // Cell height last set on each face, 0 before the first line; the stored glyphs belong to this
    // height.
    int sizes[2] = {0, 0};
    std::unordered_map<char32_t, CachedGlyph> glyphs[2];

    // The glyph of `ch` in face `f`, loaded and rendered on first use.
    const CachedGlyph& Glyph(int f, char32_t ch) {
        auto& store = glyphs[f];
        if (auto found = store.find(ch); found != store.end()) return found->second;
        // Clearing ends the life of references given out before, so a caller must be done with one
        // glyph before it asks for the next.
        if (store.size() >= kMaxCachedGlyphs) store.clear();
        CachedGlyph& g = store[ch];
        FT_Face face = faces[f];
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_DEFAULT) == 0) {
            g.measured = true;
            g.measuredAdvance = int(face->glyph->advance.x >> 6);
        }
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            g.rendered = true;
            g.left = glyph->bitmap_left;
            g.top = glyph->bitmap_top;
            g.width = int(bitmap.width);
            g.rows = int(bitmap.rows);
            g.advance = int(glyph->advance.x >> 6);
            g.coverage.resize(size_t(g.width) * g.rows);
            // The next load overwrites the slot's bitmap, and its pitch may differ from the width,
            // so the rows are copied out tightly.
            for (int row = 0; row < g.rows; ++row)
                std::copy_n(bitmap.buffer + row * bitmap.pitch, g.width, g.coverage.data() + size_t(row) * g.width);
        }
        return g;
    }
};

COsdTextRenderer::COsdTextRenderer() : m_impl(new Impl) {
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        m_impl->library = nullptr;
        return;
    }
    const struct {
        const char* family;
        int weight;
    } wanted[2] = {{"Tahoma", FC_WEIGHT_BOLD}, {"Arial", FC_WEIGHT_REGULAR}};
    m_ready = true;
    for (int f = 0; f < 2; ++f) {
        std::string file;
        int index = 0;
        if (!MatchFace(wanted[f].family, wanted[f].weight, &file, &index) ||
            FT_New_Face(m_impl->library, file.c_str(), index, &m_impl->faces[f]) != 0) {
            m_impl->faces[f] = nullptr;
            m_ready = false;
        }
    }
}

COsdTextRenderer::~COsdTextRenderer() {
    // FT_Done_FreeType also discards the faces of its library, so they have to be released before
    // it.
    for (FT_Face face : m_impl->faces)
        if (face) FT_Done_Face(face);
    if (m_impl->library) FT_Done_FreeType(m_impl->library);
    delete m_impl;
}

bool COsdTextRenderer::DrawLine(const OsdImage& image, const OsdRect& rect, const char32_t* text, int count,
                                OsdFace which, int height, OsdAlign align, uint8_t r, uint8_t g, uint8_t b) {
    const int f = which == OsdFace::TitleBold ? 0 : 1;
    FT_Face face = m_impl->faces[f];
    if (!m_ready || !face || height <= 0 || !image.bgr) return false;
    if (m_impl->sizes[f] != height) {
        // The cell height, ascender to descender, as the text's height.
        FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(height) << 6, 0, 0};
        if (FT_Request_Size(face, &request) != 0) return false;
        m_impl->sizes[f] = height;
        m_impl->glyphs[f].clear();
    }
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int cell = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    // The advance of the whole line, for centring.
    int advance = 0;
    for (int i = 0; i < count; ++i)
        if (const CachedGlyph& glyph = m_impl->Glyph(f, text[i]); glyph.measured) advance += glyph.measuredAdvance;
    // A line of 100 pixels in a rect from 0 to 352 starts at 126. A line wider than the rect
    // starts left of it and loses both ends to the clip.
    const int left = align == OsdAlign::Centre ? rect.left + (rect.right - rect.left - advance) / 2 : rect.left;
    // With a rect from row 0 to 20, a cell of 16 and an ascender of 13, the baseline is row 2 + 13
    // = 15.
    const int baseline = rect.top + (rect.bottom - rect.top - cell) / 2 + ascender;
    const int clipLeft = std::max(rect.left, 0), clipTop = std::max(rect.top, 0);
    const int clipRight = std::min(rect.right, image.width), clipBottom = std::min(rect.bottom, image.height);
    const uint8_t colour[3] = {b, g, r};
    int pen = left;
    for (int i = 0; i < count; ++i) {
        const CachedGlyph& glyph = m_impl->Glyph(f, text[i]);
        if (!glyph.rendered) continue;
        const int x0 = pen + glyph.left, y0 = baseline - glyph.top;
        for (int row = 0; row < glyph.rows; ++row) {
            const int y = y0 + row;
            if (y < clipTop || y >= clipBottom) continue;
            const uint8_t* coverage = glyph.coverage.data() + size_t(row) * glyph.width;
            uint8_t* dst = image.bgr + size_t(y) * image.stride;
            for (int col = 0; col < glyph.width; ++col) {
                const int x = x0 + col;
                const int a = coverage[col];
                if (x < clipLeft || x >= clipRight || a == 0) continue;
                uint8_t* p = dst + size_t(x) * 3;
                // Coverage 255 gives the full colour; from 200 towards 5 with coverage 51 the byte
                // becomes 200 - 195 * 51 / 255 = 161.
                for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] + (int(colour[k]) - p[k]) * a / 255);
            }
        }
        pen += glyph.advance;
    }
    return true;
}

int DecodeUtf16Title(const char16_t* text, char32_t* out, int capacity) {
    int n = 0;
    for (size_t i = 0; text[i] && n < capacity; ++i) {
        char32_t cp = text[i];
        // text[i] is not zero here, so text[i + 1] is at worst the terminator. The pair D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600 and counts once towards the capacity.
        if (cp >= 0xD800 && cp <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate rejects the whole title, though `out` may already hold the
            // characters before it; callers must go by the count.
            return 0;
        }
        out[n++] = cp;
    }
    return n;
}

}  // namespace zr_filters
