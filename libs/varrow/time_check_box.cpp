#include "libs/varrow/time_check_box.h"

#include "libs/varrow/status_art.h"

namespace varrow {

win::BOOL CTimeCheckBox::Create(win::DWORD style, const ui::RECT& rect, ui::CWnd* parent, win::UINT id) {
    if (!CDvrCheckBox::Create(QString(), style, rect, parent, id)) return FALSE;
    // Without the strip the plain box of the window layer is drawn.
    const QImage strip = LoadStatusBitmap(IDB_TIME_CHECK_BOX);
    SetBoxStrip(strip.isNull() ? 0u : static_cast<uint32_t>(IDB_TIME_CHECK_BOX), strip);
    return TRUE;
}

}  // namespace varrow
