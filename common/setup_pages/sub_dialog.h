#pragma once
// The sub-dialogs of the setup pages open as windows of their own, 320
// pixels right of and 100 pixels below where they were created, at their
// template's size.
#include "platform/ui/dialog.h"

namespace setup_pages {

constexpr int kSubDialogShiftX = 320;
constexpr int kSubDialogShiftY = 100;

// Makes `dialog` from its template without a parent, shown and moved by the
// sub-dialogs' shift. FALSE when the window could not be made.
ZR_EXPORT win::BOOL CreateSubDialog(ui::CDialog& dialog);

}  // namespace setup_pages
