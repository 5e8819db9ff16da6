#pragma once
// What loading the configuration does with the file's content beyond
// reading it: icons of sites that are not in the site tree are dropped,
// maps whose picture file is missing are dropped, the remaining icons are
// linked to the tree (their site index refreshed, their entries marked
// mapped), and the layout is handed to the e-map window, which builds its
// list box and canvases through IHollinConfigHost.
#include "libs/hollin/hollin_config_format.h"
#include "libs/hollin/hollin_tree_info.h"

namespace hollin {

class IHollinConfigHost {
public:
    virtual ~IHollinConfigHost() = default;
    // A map whose picture exists has joined the end of the map list, at
    // `position`: the window makes its thumbnail (loading it once into
    // canvas 0, then clearing that canvas) and appends it to the map list box.
    virtual void AddLoadedMap(S_HOLLIN_INFO& map, int position) = 0;
    // Show the map at `position` of the map list on layout canvas `canvas`.
    virtual void AttachLayoutToMultiView(int canvas, int position) = 0;
    // Last: the saved division (1, 4, 9 or 16) and selected layout canvas
    // (-1 none); the window lays its canvases out and marks the selection.
    virtual void ApplyLoadedLayout(uint32_t division, int selectedCanvas) = 0;
};

// Where a map's stored picture path ("C:\\Maps\\Erdgeschoss.bmp", or a path
// of this machine) lies on disk, through the platform's path mapping.
std::string MapPictureDiskPath(const std::u16string& storedPath);
// True when the picture file of a map exists.
bool MapPictureExists(const S_HOLLIN_INFO& map);

// Takes the content into `maps` (replacing what they held) and `settings`.
// Layout words name positions as the file stored them: a word whose map
// was dropped, or outside the list, leaves its canvas empty; an unknown
// division opens as 16 and an unknown selected canvas as none.
void TakeHollinConfig(HOLLIN_CONFIG_CONTENT&& content, _tagHollinTreeInfo* tree, IHollinConfigHost& host,
                      HollinMapList& maps, CHollinSettings& settings);

}  // namespace hollin
