#pragma once
// The Qt action a menu shows for a command.
#include "platform/ui/ui_defs.h"

#include <QAction>
#include <QMenu>

inline QAction* ActionOf(QMenu* menu, ui::UINT id) {
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == id) return a;
    return nullptr;
}
