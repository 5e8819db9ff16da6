#pragma once
// What the pages and dialogs of the library share for their controls:
// language texts, drop-down lists that show stored values (nothing chosen
// for a value outside the list, and then nothing written back), and the
// numbers of setup.cfg read and written in the file's byte order.
#include "common/controls/flat_combo_box.h"
#include "platform/ui/gdi_objects.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class CExtGridList;

namespace quorra {

class CQuorraApp;

// The language text of (section, key), `defaultText` when it is missing.
QString LangText(CQuorraApp& app, std::u16string_view section, std::u16string_view key,
                 std::u16string_view defaultText = u"");

// The group boxes and labels of a page's template, which the page does not
// drive: made on `page` (groups with the bold caption font) and kept in `owned`.
enum class Fixed { GroupBox, Label };
constexpr Fixed kGroup = Fixed::GroupBox;
constexpr Fixed kLabel = Fixed::Label;
struct FixedControl {
    Fixed kind;
    win::UINT id;
    win::RECT rect;
};
void CreateFixedControls(ui::CWnd* page, std::span<const FixedControl> rows, const ui::CFont& bold,
                         std::vector<std::unique_ptr<ui::CWnd>>& owned);
// The language text of each row on the page's control of that id.
struct CaptionRow {
    win::UINT id;
    const char16_t* section;
    const char16_t* key;
};
void SetCaptions(CQuorraApp& app, ui::CWnd* page, std::span<const CaptionRow> rows);

// Replaces the list's entries.
void FillList(CExtFComboBox& list, const QStringList& texts);
// Chooses entry `value`, or nothing when no entry has that number.
void ShowStoredChoice(CExtFComboBox& list, int64_t value);
// The chosen entry's number into `byte`; without a choice the byte stays.
void GatherChoice(const CExtFComboBox& list, uint8_t* byte);

// The width inside the grid's frame, which its columns share.
int GridClientWidth(const CExtGridList& grid);

// Numbers of setup.cfg at `p`, converted with FileOrder16 / FileOrder32.
uint16_t LoadFile16(const uint8_t* p);
void StoreFile16(uint8_t* p, uint16_t value);
uint32_t LoadFile32(const uint8_t* p);
void StoreFile32(uint8_t* p, uint32_t value);

}  // namespace quorra
