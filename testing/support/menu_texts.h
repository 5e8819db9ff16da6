#pragma once
// The entries of a menu and of its sub-menus that show no text, as paths of
// positions ("/1/3" is the fourth entry of the second drop-down); separators
// do not count. Tests of translated windows expect none.
#include "platform/ui/menu.h"

#include <string>
#include <vector>

namespace testutil {

inline void CollectEmptyMenuEntries(ui::CMenu& menu, const std::string& path, std::vector<std::string>& out) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const win::UINT p = static_cast<win::UINT>(i);
        if (menu.GetMenuState(p, ui::MF_BYPOSITION) & ui::MF_SEPARATOR) continue;
        const std::string here = path + "/" + std::to_string(i);
        if (menu.GetMenuString(p, ui::MF_BYPOSITION).trimmed().isEmpty()) out.push_back(here);
        if (ui::CMenu* sub = menu.GetSubMenu(i)) CollectEmptyMenuEntries(*sub, here, out);
    }
}

inline std::vector<std::string> EmptyMenuEntries(ui::CMenu& menu) {
    std::vector<std::string> out;
    CollectEmptyMenuEntries(menu, "", out);
    return out;
}

}  // namespace testutil
