/*
 * Empties the image list first, then attaches it only when the strip loads and the list is made
 * from it; otherwise the tree gets null.
 */
#include "orvik/panels/dvr_tree_images.h"

#include "platform/ui/bitmap_resource.h"

namespace orvik {

bool AttachTreeImages(ui::CTreeCtrl& tree, ui::CImageList& images) {
    constexpr int kGrowBy = 7;
    images.DeleteImageList();
    const QImage strip = ui::LoadBitmapResource(kTreeImagesBitmap);
    const bool made = !strip.isNull() && images.Create(strip, kTreeImageSide, kGrowBy, ui::RGB(0, 0, 0));
    tree.SetImageList(made ? &images : nullptr, ui::TVSIL_NORMAL);
    return made;
}

}  // namespace orvik
