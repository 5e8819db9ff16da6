#include "libs/quorra/page_helpers.h"

#include "libs/quorra/quorra_app.h"

#include "common/controls/grid_list.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <QTableWidget>

#include <cstring>

namespace quorra {

QString LangText(CQuorraApp& app, std::u16string_view section, std::u16string_view key, std::u16string_view defaultText) {
    std::u16string text;
    return QString::fromStdU16String(app.Lang().GetString(text, section, key, defaultText));
}

void CreateFixedControls(ui::CWnd* page, std::span<const FixedControl> rows, const ui::CFont& bold,
                         std::vector<std::unique_ptr<ui::CWnd>>& owned) {
    const win::DWORD visible = ui::WS_CHILD | ui::WS_VISIBLE;
    for (const FixedControl& row : rows) {
        if (row.kind == Fixed::GroupBox) {
            auto group = std::make_unique<ui::CButton>();
            group->Create(QString(), visible | ui::BS_GROUPBOX, row.rect, page, row.id);
            group->SetFont(bold.GetQFont());
            owned.push_back(std::move(group));
        } else {
            auto label = std::make_unique<ui::CStatic>();
            label->Create(QString(), visible | ui::SS_LEFT, row.rect, page, row.id);
            owned.push_back(std::move(label));
        }
    }
}

void SetCaptions(CQuorraApp& app, ui::CWnd* page, std::span<const CaptionRow> rows) {
    for (const CaptionRow& row : rows)
        if (ui::CWnd* control = page->GetDlgItem(static_cast<int>(row.id)))
            control->SetWindowText(LangText(app, row.section, row.key));
}

void FillList(CExtFComboBox& list, const QStringList& texts) {
    list.ResetContent();
    for (const QString& text : texts) list.AddString(text);
}

void ShowStoredChoice(CExtFComboBox& list, int64_t value) {
    list.SetCurSel(value >= 0 && value < list.GetCount() ? static_cast<int>(value) : -1);
}

void GatherChoice(const CExtFComboBox& list, uint8_t* byte) {
    const int choice = list.GetCurSel();
    if (choice >= 0 && byte) *byte = static_cast<uint8_t>(choice);
}

int GridClientWidth(const CExtGridList& grid) {
    const QTableWidget* table = grid.GetTable();
    return table ? table->contentsRect().width() : 0;
}

uint16_t LoadFile16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return FileOrder16(v);
}

void StoreFile16(uint8_t* p, uint16_t value) {
    const uint16_t v = FileOrder16(value);
    std::memcpy(p, &v, sizeof v);
}

uint32_t LoadFile32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return FileOrder32(v);
}

void StoreFile32(uint8_t* p, uint32_t value) {
    const uint32_t v = FileOrder32(value);
    std::memcpy(p, &v, sizeof v);
}

}  // namespace quorra
