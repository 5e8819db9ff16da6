/*
 * Moves values between the setup pages' controls and the raw bytes of the settings, and fetches
 * the pages' texts in the current language. The Show functions fill a control and the Gather
 * functions write it back, skipping the write where the control holds no choice or nothing has
 * changed. The LoadFile and StoreFile functions under them handle numbers in the file's byte
 * order.
 */
#include "libs/quorra/page_helpers.h"

#include "libs/quorra/quorra_app.h"

#include "common/controls/grid_list.h"
#include "common/setup_pages/field_text.h"
#include "platform/ui/modal_service.h"

#include <QTableWidget>

#include <cstring>

namespace quorra {

QString LangText(CQuorraApp& app, std::u16string_view section, std::u16string_view key,
                 std::u16string_view defaultText) {
    std::u16string text;
    return QString::fromStdU16String(app.Lang().GetString(text, section, key, defaultText));
}

void ShowMessage(CQuorraApp& app, ui::CWnd* owner, std::u16string_view key) {
    ui::MessageBox(owner, LangText(app, u"MESSAGE", key), QString(), ui::MB_OK);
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

// A value with no entry selects nothing. GatherChoice then sees -1 and leaves the byte alone: with
// four entries, a stored 7 stays 7.
void ShowStoredChoice(CExtFComboBox& list, int64_t value) {
    list.SetCurSel(value >= 0 && value < list.GetCount() ? static_cast<int>(value) : -1);
}

void GatherChoice(const CExtFComboBox& list, uint8_t* byte) {
    const int choice = list.GetCurSel();
    if (choice >= 0 && byte) *byte = static_cast<uint8_t>(choice);
}

void GatherChoice16(const CExtFComboBox& list, uint8_t* p) {
    const int choice = list.GetCurSel();
    if (choice >= 0 && p) StoreFile16(p, static_cast<uint16_t>(choice));
}

void ShowCheck(ui::CButton& box, uint32_t value) { box.SetCheck(value != 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED); }

void GatherCheck(const ui::CButton& box, uint8_t* byte) {
    const bool checked = box.GetCheck() == ui::BST_CHECKED;
    // Only a change between zero and non-zero is written, so a stored 5 under a checked box is not
    // turned into 1.
    if (byte && checked != (*byte != 0)) *byte = checked ? 1 : 0;
}

void GatherCheck32(const ui::CButton& box, uint8_t* p) {
    const bool checked = box.GetCheck() == ui::BST_CHECKED;
    if (p && checked != (LoadFile32(p) != 0)) StoreFile32(p, checked ? 1 : 0);
}

void ShowFieldText(ui::CEdit& edit, const uint8_t* field, size_t width, QString* shown) {
    edit.SetWindowText(
        QString::fromStdU16String(setup_pages::ReadFieldText(field, width, setup_pages::TextCoding::Ansi)));
    // Read back from the control, so that GatherFieldText later compares with the text the control
    // really returns.
    if (shown) *shown = edit.GetWindowText();
}

void GatherFieldText(const ui::CEdit& edit, QString* shown, uint8_t* field, size_t width) {
    const QString text = edit.GetWindowText();
    // Untouched text leaves the field's bytes as they were; without `shown` the field is rewritten
    // each time. The width must be at least 1, as width - 1 below would wrap at 0.
    if (shown && text == *shown) return;
    setup_pages::WriteFieldText(field, width, text.toStdU16String(), setup_pages::TextCoding::Ansi, width - 1);
    if (shown) *shown = text;
}

uint16_t LoadFile16(const uint8_t* p) {
    uint16_t v;
    // Copied with memcpy because the number may sit at an unaligned address.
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
