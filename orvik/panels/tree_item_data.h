#pragma once
// The data word of every item of the program's trees (site tree and backup
// tree): an owned 8-byte record the tree allocates when it inserts the item
// and frees when the item is deleted.
#include <cstdint>

namespace orvik {

struct TREE_ITEM_DATA {
    uint32_t site = 0;      // site index; 0 for group items
    uint8_t kind = 0;       // TREE_KIND_*: the item's level
    uint8_t subKind = 0;    // folders and leaves: TREE_SUB_*; 0 for the information and link leaves
    uint8_t index = 0;      // 1-based camera, input or output number of a leaf
    uint8_t expanded = 0;   // 1: shown expanded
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

}  // namespace orvik
