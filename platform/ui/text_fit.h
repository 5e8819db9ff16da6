#pragma once
// Widths that let a control show its whole text in its own font, for
// layouts whose texts come from language files of any length.
#include "platform/win/zr_export.h"

#include <QString>

namespace ui {

class CWnd;

// The width of `text` in the control's font ('&' marks left out); 0 for a
// control not yet created.
ZR_EXPORT int TextWidthIn(const CWnd& control, const QString& text);
// The width a check box needs for `text` whole: its box, the gap and the text.
ZR_EXPORT int CheckBoxWidthFor(const CWnd& control, const QString& text);

}  // namespace ui
