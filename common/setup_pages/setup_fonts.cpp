/*
 * Builds the shared bold Tahoma caption font of the setup pages.
 */
#include "common/setup_pages/setup_fonts.h"

namespace setup_pages {

win::BOOL CreateSetupFont(ui::CFont& font) {
    return font.CreateFont(13, 0, 0, 0, ui::FW_BOLD, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
}

}  // namespace setup_pages
