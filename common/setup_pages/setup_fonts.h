#pragma once
// The bold caption font of the setup pages' group boxes: Tahoma, height 13,
// weight 700, default character set. The three libraries know it under
// three names; each page makes its own and frees it with the page.
#include "platform/ui/gdi_objects.h"
#include "platform/win/zr_export.h"

namespace setup_pages {

ZR_EXPORT win::BOOL CreateSetupFont(ui::CFont& font);
inline win::BOOL CreateBoldCaptionFont(ui::CFont& font) { return CreateSetupFont(font); }
inline win::BOOL CreateBoldFont(ui::CFont& font) { return CreateSetupFont(font); }

}  // namespace setup_pages
