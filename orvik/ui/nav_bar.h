#pragma once
// CNavBar: the remote-setup panels' navigation bar (control 1700), an
// owner-drawn list of variable height with one icon-and-text item per setup
// page. A selection change is sent to the owner as WM_NAVBAR_SELCHANGE.
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

#include "platform/ui/owner_draw_list_box.h"

namespace orvik {

constexpr win::UINT WM_NAVBAR_SELCHANGE = 1124;
constexpr win::UINT IDC_NAV_BAR = 1700;

class CNavBar : public ui::COwnerDrawListBox {
public:
    struct Item {
        QString m_strText;
        QImage m_Icon;  // 32 x 32, magenta transparent; null when the resource is missing
        uint32_t m_nValue = 0;
    };

    // Appends an item with the icon resource `iconId` (res/<id>.bmp).
    void AddItem(win::UINT iconId, const QString& text, uint32_t value);
    void ResetItems();
    void SetOwner(win::HWND owner) { m_hOwner = owner; }
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    const Item* GetItem(int index) const;

    void MeasureItem(ui::MEASUREITEMSTRUCT* item) override;
    void DrawItem(ui::DRAWITEMSTRUCT* item) override;
    void DrawBackground(ui::CDC* dc, const win::RECT& client) override;
    win::BOOL OnChildNotify(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    static constexpr int kIconSize = 32;
    std::vector<std::unique_ptr<Item>> m_Items;
    win::HWND m_hOwner = 0;
};

}  // namespace orvik
