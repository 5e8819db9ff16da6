#pragma once
// The standard cursors a window shows while the mouse is over it (or while
// it holds the capture).
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

namespace ui {

class CWnd;

constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_HAND = 32649;

// FALSE for a window without a widget or an unknown cursor.
ZR_EXPORT BOOL SetWindowCursor(CWnd* wnd, UINT cursorId);
// The cursor the window shows; IDC_ARROW unless another was set.
ZR_EXPORT UINT GetWindowCursor(const CWnd* wnd);

}  // namespace ui
