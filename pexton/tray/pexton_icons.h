#pragma once
// The program's built-in icons: 128, the tray and window icon, and 162,
// the About box's picture. Null for any other number.
#include "platform/ui/ui_defs.h"

#include <QImage>

namespace pexton {

QImage LoadPextonIcon(win::UINT id);

// The program's picture at any size (the desktop icons are drawn from it).
QImage DrawPextonIcon(int size);

}  // namespace pexton
