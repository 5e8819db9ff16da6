/*
 * Keeps a heap copy of each item's record behind the tree's data word: insertion stores the
 * pointer there, and lookup casts the same word back.
 */
#include "orvik/panels/tree_item_data.h"

namespace orvik {

ui::HTREEITEM InsertRecordItem(ui::CTreeCtrl& tree, const QString& text, int image, ui::HTREEITEM parent,
                               const TREE_ITEM_DATA& data) {
    auto* record = new TREE_ITEM_DATA(data);
    const ui::HTREEITEM item =
        tree.InsertItem(ui::TVIF_TEXT | ui::TVIF_IMAGE | ui::TVIF_SELECTEDIMAGE | ui::TVIF_PARAM, text, image, image, 0,
                        0, reinterpret_cast<ui::LPARAM>(record), parent, ui::TVI_LAST);
    // Without an item nothing would hold the pointer, so the copy is freed here.
    if (!item) delete record;
    return item;
}

TREE_ITEM_DATA* GetTreeItemRecord(const ui::CTreeCtrl& tree, ui::HTREEITEM item) {
    return item ? reinterpret_cast<TREE_ITEM_DATA*>(tree.GetItemData(item)) : nullptr;
}

}  // namespace orvik
