#pragma once
// The one picture strip of the program's trees (bitmap 157 of the working
// folder: 25 pictures of 16 x 16, black shows as transparent), shared by the
// site tree, the favourites tree, the backup tree and the site list's tree.
#include "platform/ui/image_list.h"
#include "platform/ui/tree_ctrl.h"

namespace orvik {

constexpr win::UINT kTreeImagesBitmap = 157;
constexpr int kTreeImageSide = 16;

// Makes `images` from the strip and sets it as the tree's normal list; a
// missing strip leaves the tree without pictures. False then.
bool AttachTreeImages(ui::CTreeCtrl& tree, ui::CImageList& images);

}  // namespace orvik
