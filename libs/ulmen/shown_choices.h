#pragma once
// Drop-down lists that show stored numbers. Each list remembers the entry it
// showed; taking it back yields an entry only when the selection has moved
// since (by the user or by a rule of the page), so a stored number the list
// has no entry for, or shows through another entry, stays as the recorder
// sent it while nobody touches the list.
#include "platform/ui/combo_box.h"

#include <climits>
#include <cstdint>
#include <map>
#include <optional>

namespace ulmen {

class CShownChoices {
public:
    // Selects `entry` (none when the list has no such entry) and remembers it.
    void Show(ui::CComboBox& list, int entry) {
        list.SetCurSel(entry);
        m_shown[list.GetDlgCtrlID()] = list.GetCurSel();
    }
    // Selects the entry of a stored number (none for a number past the list).
    void ShowStored(ui::CComboBox& list, uint32_t value) {
        Show(list, value > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(value));
    }
    // The list's entry when it moved from what was shown to an entry; nothing
    // for a list that showed nothing since the last Clear.
    std::optional<int> Moved(const ui::CComboBox& list) const {
        const auto it = m_shown.find(list.GetDlgCtrlID());
        const int now = list.GetCurSel();
        if (it == m_shown.end() || now < 0 || now == it->second) return std::nullopt;
        return now;
    }
    void Clear() { m_shown.clear(); }

private:
    std::map<int, int> m_shown;
};

}  // namespace ulmen
