#pragma once
// A menu bar built from a CMenu: its drop-downs are updated (WM_INITMENUPOPUP
// and OnUpdateCmdUI of the owner) each time they open, and chosen items send
// WM_COMMAND to the owner. Frames and dialogs with a menu share it.
#include "platform/ui/ui_defs.h"

class QMenuBar;
class QWidget;

namespace ui {

class CMenu;
class CWnd;

// A bar across the top of `window` that keeps the window's width.
QMenuBar* CreateMenuBar(QWidget* window);
// Fills `bar` from `menu` (null empties and hides it) for `owner`.
void FillMenuBar(QMenuBar* bar, CMenu* menu, CWnd* owner);

}  // namespace ui
