/*
 * Shows a block's text field in an edit and later stores it back, with the text read back from the
 * edit as the baseline for the comparison.
 */
#include "libs/ulmen/text_field.h"

namespace ulmen {

std::u16string ShowTextField(ui::CEdit& edit, const CBlockView& block, size_t offset, size_t width, TextCoding coding) {
    edit.SetWindowText(QString::fromStdU16String(block.Text(offset, width, coding)));
    return edit.GetWindowText().toStdU16String();
}

void StoreTextField(CBlockView& block, size_t offset, size_t width, std::u16string_view text, std::u16string_view shown,
                    TextCoding coding) {
    if (text != shown) block.SetText(offset, width, text, coding);
}

}  // namespace ulmen
