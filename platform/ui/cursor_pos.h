#pragma once
// Where the mouse pointer is, in screen coordinates.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

namespace ui {

ZR_EXPORT BOOL GetCursorPos(POINT* point);
// The pointer position of the message being handled, packed as x in the low
// and y in the high 16 bits (signed); read it with GET_X_LPARAM/GET_Y_LPARAM.
// Messages are handled as they arrive, so this is the pointer position now.
ZR_EXPORT DWORD GetMessagePos();

}  // namespace ui
