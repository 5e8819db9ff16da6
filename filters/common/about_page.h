#pragma once
// The About page every player plug-in carries (its page dialog and title),
// and the entry through which a program reads it without a player: the
// configuration sheet shows it (filters/config_sheet). The page only names
// the decoder; it has no settings and stores nothing.
#include <cstdint>

#include "platform/win/zr_export.h"

namespace zr_filters {

// Sizes and places in dialog units of the page's font ("MS Shell Dlg", 8 pt).
struct tagAboutPage {
    uint32_t size;            // sizeof(tagAboutPage): a reader checks it first
    const char* deliverable;  // "TK9855_Audio"
    const char* element;      // "tk9855audiodec"
    int32_t audio;            // 1: an audio decoder's sheet, 0: a video decoder's
    const char* text;         // the page's one text
    int16_t width, height;    // the page
    int16_t textX, textY, textWidth, textHeight;
    int16_t iconX, iconY, iconWidth, iconHeight;  // the decoder's icon; width 0: none
};

// The name of the entry a plug-in exports: const tagAboutPage* ZrAboutPage().
inline constexpr char kAboutPageEntry[] = "ZrAboutPage";
using AboutPageEntry = const tagAboutPage* (*)();

}  // namespace zr_filters

// Defines the plug-in's entry for its page.
#define ZR_FILTER_ABOUT_PAGE(page) \
    extern "C" ZR_EXPORT const zr_filters::tagAboutPage* ZrAboutPage() { return &(page); }
