#pragma once
// What the pages and dialogs of the library share for their controls:
// language texts, drop-down lists that show stored values (nothing chosen
// for a value outside the list, and then nothing written back), check boxes
// and text edits that write their field only when the user changed what
// they show, and the numbers of setup.cfg read and written in the file's
// byte order.
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/fixed_controls.h"
#include "platform/ui/button.h"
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

// A plain message box owned by `owner` with the text "MESSAGE"/`key`.
void ShowMessage(CQuorraApp& app, ui::CWnd* owner, std::u16string_view key);

// The group boxes and labels of a page's template, which the page does not
// drive (the setup pages' shared table of them).
using setup_pages::CreateFixedControls;
using setup_pages::Fixed;
using setup_pages::FixedControl;
using setup_pages::kGroup;
using setup_pages::kLabel;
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
// The same into a u16 of setup.cfg.
void GatherChoice16(const CExtFComboBox& list, uint8_t* p);

// A check box from a stored flag (any value but 0 checks it), and back: a
// stored value other than 0 and 1 stays while the box stays checked.
void ShowCheck(ui::CButton& box, uint32_t value);
void GatherCheck(const ui::CButton& box, uint8_t* byte);
// The same for a u32 flag of setup.cfg.
void GatherCheck32(const ui::CButton& box, uint8_t* p);

// The ANSI text of a field of `width` bytes into `edit`; `shown` keeps what
// the edit showed. Gathering writes the edit's text (cut on whole characters
// to width - 1 bytes, cleared behind) only when it differs from `shown`,
// which then becomes the new text.
void ShowFieldText(ui::CEdit& edit, const uint8_t* field, size_t width, QString* shown);
void GatherFieldText(const ui::CEdit& edit, QString* shown, uint8_t* field, size_t width);

// Numbers of setup.cfg at `p`, converted with FileOrder16 / FileOrder32.
uint16_t LoadFile16(const uint8_t* p);
void StoreFile16(uint8_t* p, uint16_t value);
uint32_t LoadFile32(const uint8_t* p);
void StoreFile32(uint8_t* p, uint32_t value);

}  // namespace quorra
