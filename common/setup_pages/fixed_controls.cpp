/*
 * Builds a page's undriven controls from table rows, with empty captions, so their texts have to
 * be set afterwards through the row ids.
 */
#include "common/setup_pages/fixed_controls.h"

#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace setup_pages {

void CreateFixedControls(ui::CWnd* page, std::span<const FixedControl> rows, const ui::CFont& bold,
                         std::vector<std::unique_ptr<ui::CWnd>>& owned) {
    const win::DWORD visible = ui::WS_CHILD | ui::WS_VISIBLE;
    for (const FixedControl& row : rows) {
        if (row.kind == Fixed::GroupBox) {
            auto group = std::make_unique<ui::CButton>();
            group->Create(QString(), visible | ui::BS_GROUPBOX, row.rect, page, row.id);
            group->SetFont(bold.GetQFont());
            // The page is the window parent, but the C++ object belongs to `owned`; dropping the
            // vector's entries destroys the controls, so it must last as long as they are needed.
            owned.push_back(std::move(group));
        } else {
            auto label = std::make_unique<ui::CStatic>();
            label->Create(QString(), visible | ui::SS_LEFT, row.rect, page, row.id);
            owned.push_back(std::move(label));
        }
    }
}

}  // namespace setup_pages
