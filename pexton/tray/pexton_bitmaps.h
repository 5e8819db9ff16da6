#pragma once
// The bitmaps built into the tray program: the event-kind icons of the
// message list (182) and its five buttons, whose resource numbers depend on
// the language index. One picture per button, without words, stands for
// every language's number of that button.
#include "platform/ui/ui_defs.h"

#include <QImage>

#include <cstdint>

namespace pexton {

constexpr win::UINT IDB_EVENT_ICONS = 182;

enum class ListButton { Port, Search, Refresh, Delete, Close };

// The resource number of a button for a language index; an index outside
// 0..14 takes English's.
win::UINT ListButtonBitmapId(uint32_t languageIndex, ListButton button);

// The bitmap `id` (182 or a button's number of any language); null for any
// other number.
QImage LoadPextonBitmap(win::UINT id);

}  // namespace pexton
