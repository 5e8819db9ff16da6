#pragma once
// The tree controls the host hands to the tree tabs: the site tree of the
// live and search containers and the favourites tree. The tab makes the
// control's window inside its page and asks it for the steps its messages
// need; the host keeps the control.
#include "platform/ui/tree_ctrl.h"

namespace orvik {

class IHostedTree {
public:
    virtual ui::CTreeCtrl& GetTreeCtrl() = 0;
    // Loads the tree's pictures, once its window exists.
    virtual void InitImageList() = 0;

protected:
    ~IHostedTree() = default;
};

// The site tree.
class ISiteTree : public IHostedTree {
public:
    // Selects the camera item of a display tile.
    virtual void SelectTileItem(int tile) = 0;

protected:
    ~ISiteTree() = default;
};

// The favourites tree.
class IFavoriteTree : public IHostedTree {
public:
    // Re-selects the remembered item.
    virtual void SelectSavedItem() = 0;

protected:
    ~IFavoriteTree() = default;
};

}  // namespace orvik
