/*
 * Both functions read QCursor::pos(); GetMessagePos packs x -5 and y 7 as 0x0007FFFB, which keeps
 * the signs.
 */
#include "platform/ui/cursor_pos.h"

#include <QCursor>

namespace ui {

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

DWORD GetMessagePos() {
    POINT p{0, 0};
    GetCursorPos(&p);
    return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

}  // namespace ui
