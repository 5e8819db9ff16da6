#pragma once
// Text fields of a block shown in edits and stored back. A field is written
// only when the edit's text differs from what the edit showed, so a field
// the user left alone keeps its bytes: bytes after its NUL, a text without
// a NUL, or one longer than the edit takes.
#include "libs/ulmen/block_view.h"

#include "platform/ui/edit.h"

#include <string>
#include <string_view>

namespace ulmen {

// The field into the edit; what the edit then shows.
std::u16string ShowTextField(ui::CEdit& edit, const CBlockView& block, size_t offset, size_t width, TextCoding coding);

// `text` into the field (cut on whole characters to width - 1 bytes and a
// NUL) unless it equals `shown`.
void StoreTextField(CBlockView& block, size_t offset, size_t width, std::u16string_view text, std::u16string_view shown,
                    TextCoding coding);

}  // namespace ulmen
