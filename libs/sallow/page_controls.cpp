/*
 * Builds a page's passive controls from table rows and puts language texts on them. Create turns
 * each row into a child window of the page and keeps it in m_controls; SetCaptions then finds
 * controls by id through the page, so it also reaches controls made elsewhere but must run after
 * they exist. Controls start with an empty text.
 */
#include "libs/sallow/page_controls.h"

#include "libs/sallow/tindra_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace sallow {

namespace {

std::unique_ptr<ui::CWnd> MakeControl(ui::CWnd* page, const ControlRow& row) {
    const win::DWORD visible = ui::WS_CHILD | ui::WS_VISIBLE;
    switch (row.kind) {
    case ControlKind::CaptionGroup:
    case ControlKind::FlatGroup: {
        auto group = std::make_unique<ui::CButton>();
        group->Create(QString(), visible | ui::BS_GROUPBOX, row.rect, page, row.id);
        if (row.kind == ControlKind::CaptionGroup) group->SetFont(CreateBoldFont().GetQFont());
        return group;
    }
    case ControlKind::Label: {
        auto label = std::make_unique<ui::CStatic>();
        label->Create(QString(), visible | ui::SS_LEFT, row.rect, page, row.id);
        return label;
    }
    case ControlKind::CheckBox: {
        auto box = std::make_unique<CDvrCheckBox>();
        box->Create(QString(), visible, row.rect, page, row.id);
        return box;
    }
    case ControlKind::Button: {
        auto button = std::make_unique<ui::CButton>();
        button->Create(QString(), visible | ui::BS_PUSHBUTTON, row.rect, page, row.id);
        return button;
    }
    case ControlKind::Edit: {
        auto edit = std::make_unique<CExtFlatEdit>();
        edit->Create(visible | ui::ES_AUTOHSCROLL, row.rect, page, row.id);
        return edit;
    }
    case ControlKind::DropList: {
        auto list = std::make_unique<CExtFComboBox>();
        list->Create(visible | ui::CBS_DROPDOWNLIST, row.rect, page, row.id);
        return list;
    }
    }
    // Reached only by a kind outside the enumerators; Create skips such a row.
    return nullptr;
}

}  // namespace

void CPageControls::Create(ui::CWnd* page, std::initializer_list<ControlRow> rows) {
    for (const ControlRow& row : rows) {
        std::unique_ptr<ui::CWnd> control = MakeControl(page, row);
        if (!control) continue;
        // The styles above carry no disabled flag, so a disabled row is switched off after
        // creation.
        if (!row.enabled) control->EnableWindow(FALSE);
        // The page is only the window parent; ownership stays here, so the controls live as long
        // as this object. A further Create call adds to them.
        m_controls.push_back(std::move(control));
    }
}

void CPageControls::SetCaptions(ui::CWnd* page, std::initializer_list<CaptionRow> rows) {
    for (const CaptionRow& row : rows)
        if (ui::CWnd* control = page->GetDlgItem(static_cast<int>(row.id)))
            control->SetWindowText(LangText(row.section, row.key, row.defaultText));
}

}  // namespace sallow
