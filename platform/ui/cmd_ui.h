#pragma once
// The update of one command (menu item or tool bar button) before it is
// shown: the owner's OnUpdateCmdUI sets enable, check, radio and text.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QString>

namespace ui {

class CMenu;
class CToolBar;

struct ZR_EXPORT CCmdUI {
    UINT m_nID = 0;
    CMenu* m_pMenu = nullptr;        // the menu being shown, or null
    CToolBar* m_pToolBar = nullptr;  // the tool bar being updated, or null
    bool m_bEnabled = true;
    int m_nCheck = 0;  // 0 unchecked, 1 checked, 2 indeterminate
    bool m_bRadio = false;
    bool m_bTextSet = false;
    QString m_strText;

    void Enable(BOOL on = TRUE) { m_bEnabled = on != FALSE; }
    void SetCheck(int check = 1) {
        m_nCheck = check;
        m_bRadio = false;
    }
    void SetRadio(BOOL on = TRUE) {
        m_nCheck = on ? 1 : 0;
        m_bRadio = true;
    }
    void SetText(const QString& text) {
        m_strText = text;
        m_bTextSet = true;
    }
};

}  // namespace ui
