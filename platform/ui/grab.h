#pragma once
// Screenshots of windows.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <QImage>
#include <QString>

namespace ui {

// The window as it is painted now; a null image for an unknown handle.
ZR_EXPORT QImage GrabImage(win::HWND hwnd);
// Written as PNG; FALSE for an unknown handle or a file that cannot be written.
ZR_EXPORT win::BOOL Grab(win::HWND hwnd, const QString& pngPath);

}  // namespace ui
