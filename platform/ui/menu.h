#pragma once
// Menus built in code, in the manner of menu resources: items by command id
// or position, check/radio/grey states updated before the menu shows
// (WM_INITMENUPOPUP, then the owner's OnUpdateCmdUI per item), and popup
// menus at the cursor that send WM_COMMAND or return the chosen id.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QString>

#include <memory>
#include <vector>

class QMenu;

namespace ui {

class CWnd;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT kMenuNotFound = 0xFFFFFFFF;

class ZR_EXPORT CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    // A command, a separator (MF_SEPARATOR) or, with MF_POPUP, an empty
    // sub-menu that AppendPopup returns.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const QString& text = QString());
    CMenu* AppendPopup(const QString& text, UINT flags = 0);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const QString& text = QString());
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR newId = 0, const QString& text = QString());
    BOOL DeleteMenu(UINT position, UINT flags);
    // Previous state (MF_CHECKED / MF_UNCHECKED), kMenuNotFound for no item.
    UINT CheckMenuItem(UINT item, UINT check);
    // Previous state (MF_ENABLED / MF_GRAYED), kMenuNotFound for no item.
    UINT EnableMenuItem(UINT item, UINT enable);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    QString GetMenuString(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    // (UINT)-1 for a sub-menu, 0 for a separator.
    UINT GetMenuItemID(int position) const;
    CMenu* GetSubMenu(int position) const;

    // At screen point (x, y). TPM_RETURNCMD: returns the chosen id (0 for
    // none); otherwise sends WM_COMMAND to `owner` and returns TRUE.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
    // WM_INITMENUPOPUP and OnUpdateCmdUI for every item, as before showing.
    void UpdateForShow(CWnd* owner, UINT positionInParent = 0);
    // Items into a Qt menu, updated again each time it opens; chosen items
    // send WM_COMMAND to `owner` (used by frames' menu bars).
    void FillQMenu(QMenu* qmenu, CWnd* owner);
    // The on-screen popup (what the modal service runs).
    UINT ExecOnScreen(int x, int y, CWnd* owner);

    bool m_bCreated = false;

private:
    struct Item {
        UINT flags;
        UINT id;
        QString text;
        std::unique_ptr<CMenu> sub;
    };
    // The item and its menu, by command (searching sub-menus) or position.
    Item* Find(UINT item, UINT flags, CMenu** owner = nullptr);
    const Item* Find(UINT item, UINT flags) const;
    std::vector<Item> m_items;
};

}  // namespace ui
