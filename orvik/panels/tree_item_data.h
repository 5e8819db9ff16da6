#pragma once
// The data word of every item of the program's trees (site tree and backup
// tree): an owned 8-byte record the tree allocates when it inserts the item
// and frees when the item is deleted.
#include <cstdint>

#include <QString>

#include "platform/ui/tree_ctrl.h"

namespace orvik {

struct TREE_ITEM_DATA {
    uint32_t site = 0;     // site index; 0 for group items
    uint8_t kind = 0;      // TREE_KIND_*: the item's level
    uint8_t subKind = 0;   // folders and leaves: TREE_SUB_*; 0 for the information and link leaves
    uint8_t index = 0;     // 1-based camera, input or output number of a leaf
    uint8_t expanded = 0;  // 1: shown expanded
};
static_assert(sizeof(TREE_ITEM_DATA) == 8);
using tagTreeItemData = TREE_ITEM_DATA;

enum : uint8_t {
    TREE_KIND_SITE = 0,
    TREE_KIND_FOLDER = 1,
    TREE_KIND_LEAF = 2,
    TREE_KIND_GROUP = 200,  // never a camera
};

enum : uint8_t {
    TREE_SUB_NONE = 0,
    TREE_SUB_CAMERAS = 1,
    TREE_SUB_INPUTS = 2,
    TREE_SUB_OUTPUTS = 4,
};

// Inserts an item (last under `parent`, with `image` for both states) that
// owns a copy of `data`; null, with nothing kept, when it cannot be made.
ui::HTREEITEM InsertRecordItem(ui::CTreeCtrl& tree, const QString& text, int image, ui::HTREEITEM parent,
                               const TREE_ITEM_DATA& data);
// The record of an item; null for none.
TREE_ITEM_DATA* GetTreeItemRecord(const ui::CTreeCtrl& tree, ui::HTREEITEM item);

}  // namespace orvik
