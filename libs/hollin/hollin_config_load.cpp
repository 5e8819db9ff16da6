/*
 * Fits parsed configuration content to the machine and site tree at hand. For each stored map,
 * icons of unknown sites go first, then the map itself if its picture is missing; a surviving map
 * moves into the list and is announced to the host. Only then are the icons linked to the tree and
 * the layout passed on, with stored map positions translated to the new ones. The host therefore
 * hears of maps first, canvases next and the division last.
 */
#include "libs/hollin/hollin_config_load.h"

#include "libs/hollin/hollin_tree.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace hollin {

namespace {

bool KnownDivision(uint32_t division) { return division == 1 || division == 4 || division == 9 || division == 16; }

// Keeps the icons whose site is in the tree, each marked mapped.
void DropIconsOfUnknownSites(S_HOLLIN_INFO& map, _tagHollinTreeInfo* tree) {
    auto& icons = map.icons;
    // Without a tree no site can be found, so every icon is dropped.
    icons.erase(std::remove_if(icons.begin(), icons.end(),
                               [&](const std::unique_ptr<S_HOLLIN_ICON>& icon) {
                                   return !tree || !FindSiteByName(*tree, icon->strSite);
                               }),
                icons.end());
    // Whatever flag the file held, an icon that stays counts as mapped, which LinkIconsToTree then
    // relies on.
    for (auto& icon : icons) icon->byMapped = 1;
}

// The icon takes the site index the tree now gives its site, and the
// site's camera or sensor entry is marked as placed.
void LinkIconsToTree(S_HOLLIN_INFO& map, _tagHollinTreeInfo& tree) {
    for (auto& icon : map.icons) {
        if (icon->byMapped != 1) continue;
        HOLLIN_SITE_ENTRY* site = FindSiteByName(tree, icon->strSite);
        if (!site) continue;
        // Sites are matched by name, so the index stored in the file may be outdated; later
        // lookups by index need the current one.
        icon->dwSite = static_cast<uint32_t>(site->nSite);
        SetEntryMapped(*site, icon->wKind, icon->wKind == HOLLIN_KIND_CAMERA ? icon->dwCamera : icon->dwSensor, 1);
    }
}

}  // namespace

std::string MapPictureDiskPath(const std::u16string& storedPath) {
    return win::ResolvePath(win::Utf16ToUtf8(storedPath));
}

bool MapPictureExists(const S_HOLLIN_INFO& map) {
    if (map.strPath.empty()) return false;
    // With the error code an unreachable path counts as missing instead of throwing. A folder does
    // not count as a picture either.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(MapPictureDiskPath(map.strPath)), ec);
}

void TakeHollinConfig(HOLLIN_CONFIG_CONTENT&& content, _tagHollinTreeInfo* tree, IHollinConfigHost& host,
                      HollinMapList& maps, CHollinSettings& settings) {
    settings = content.settings;
    maps.clear();

    // Stored position -> position after the maps without a picture are gone.
    std::vector<int> newPosition(content.maps.size(), -1);
    for (size_t old = 0; old < content.maps.size(); ++old) {
        std::unique_ptr<S_HOLLIN_INFO>& map = content.maps[old];
        DropIconsOfUnknownSites(*map, tree);
        if (!MapPictureExists(*map)) continue;
        // Maps 0, 1 and 2 with the picture of 1 missing give 0, -1, 1: a canvas that stored 2 now
        // shows position 1, and one that stored 1 stays empty.
        newPosition[old] = static_cast<int>(maps.size());
        maps.push_back(std::move(map));
        // The reference is taken from the list after the move. The map is held by pointer, so it
        // stays where it is when the list grows. Its site indexes are not yet refreshed at this
        // point.
        host.AddLoadedMap(*maps.back(), newPosition[old]);
    }

    if (tree)
        for (auto& map : maps) LinkIconsToTree(*map, *tree);

    const HOLLIN_LAYOUT& layout = content.layout;
    for (int canvas = 0; canvas < kCanvasCount; ++canvas) {
        const int32_t stored = layout.positions[static_cast<size_t>(canvas)];
        // Negative words mean no map, and the range test comes before the word is used as an
        // index.
        if (stored < 0 || static_cast<size_t>(stored) >= newPosition.size()) continue;
        if (newPosition[static_cast<size_t>(stored)] >= 0)
            host.AttachLayoutToMultiView(canvas, newPosition[static_cast<size_t>(stored)]);
    }

    const uint32_t division = KnownDivision(layout.dwDivision) ? layout.dwDivision : 16;
    const int selected = layout.nSelected >= -1 && layout.nSelected < kCanvasCount ? layout.nSelected : -1;
    host.ApplyLoadedLayout(division, selected);
}

}  // namespace hollin
