/*
 * Walks the shared site tree and reads or writes its mapped flags. The lookups are visitors passed
 * to ForEachSite, the one place that limits the host's counts to the array sizes. Flag access goes
 * through the atomic load and store helpers, so a new reader or writer must use them too.
 */
#include "libs/hollin/hollin_tree.h"

#include "libs/hollin/hollin_map.h"

#include <algorithm>
#include <atomic>

namespace hollin {

// A name that fills all 32 characters has no NUL; the search then ends at the array's end, so
// nothing beyond it is read.
std::u16string_view SiteName(const HOLLIN_SITE_ENTRY& site) {
    const char16_t* end = std::find(std::begin(site.szName), std::end(site.szName), u'\0');
    return std::u16string_view(site.szName, static_cast<size_t>(end - site.szName));
}

// A group count of 40 is walked as 32. The early return leaves both loops, not just the current
// group.
void ForEachSite(_tagHollinTreeInfo& tree, const std::function<bool(HOLLIN_SITE_ENTRY&, int group)>& visit) {
    const uint32_t groups = std::min<uint32_t>(tree.dwGroupCount, HOLLIN_MAX_GROUPS);
    for (uint32_t g = 0; g < groups; ++g) {
        HOLLIN_GROUP_ENTRY& group = tree.Group[g];
        const uint32_t sites = std::min<uint32_t>(group.dwSiteCount, HOLLIN_MAX_SITES);
        for (uint32_t s = 0; s < sites; ++s)
            if (!visit(group.Site[s], static_cast<int>(g))) return;
    }
}

HOLLIN_SITE_ENTRY* FindSiteByName(_tagHollinTreeInfo& tree, std::u16string_view name) {
    HOLLIN_SITE_ENTRY* found = nullptr;
    ForEachSite(tree, [&](HOLLIN_SITE_ENTRY& site, int) {
        if (SiteName(site) == name) found = &site;
        return found == nullptr;
    });
    return found;
}

// The walk never stops early, so a later match overwrites an earlier one.
HOLLIN_SITE_ENTRY* FindLastSiteByName(_tagHollinTreeInfo& tree, std::u16string_view name) {
    HOLLIN_SITE_ENTRY* found = nullptr;
    ForEachSite(tree, [&](HOLLIN_SITE_ENTRY& site, int) {
        if (SiteName(site) == name) found = &site;
        return true;
    });
    return found;
}

// Entries of unknown site hold -1, so asking for -1 finds the last of those.
HOLLIN_SITE_ENTRY* FindLastSiteByIndex(_tagHollinTreeInfo& tree, int index) {
    HOLLIN_SITE_ENTRY* found = nullptr;
    ForEachSite(tree, [&](HOLLIN_SITE_ENTRY& site, int) {
        if (site.nSite == index) found = &site;
        return true;
    });
    return found;
}

uint32_t LoadMappedFlag(const uint32_t& flag) {
    // The const is cast away only because the atomic reference needs a non-const object; nothing
    // is written. Relaxed order keeps the word whole but orders no other memory around it.
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(flag)).load(std::memory_order_relaxed);
}

void StoreMappedFlag(uint32_t& flag, uint32_t value) {
    std::atomic_ref<uint32_t>(flag).store(value, std::memory_order_relaxed);
}

bool SiteHasMappedEntry(const HOLLIN_SITE_ENTRY& site) {
    // Checks the used slots whatever the site's own camera and sensor counts say.
    for (int c = 0; c < HOLLIN_CAMERAS_USED; ++c)
        if (LoadMappedFlag(site.Camera[c].dwMapped)) return true;
    for (int s = 0; s < HOLLIN_SENSORS_USED; ++s)
        if (LoadMappedFlag(site.Sensor[s].dwMapped)) return true;
    return false;
}

bool SetEntryMapped(HOLLIN_SITE_ENTRY& site, uint16_t kind, uint32_t index, uint32_t mapped) {
    // The index is unsigned, so the upper bound is enough. Camera 24 is refused although the array
    // has 36 slots.
    if (kind == HOLLIN_KIND_CAMERA && index < static_cast<uint32_t>(HOLLIN_CAMERAS_USED)) {
        StoreMappedFlag(site.Camera[index].dwMapped, mapped);
        return true;
    }
    if (kind == HOLLIN_KIND_SENSOR && index < static_cast<uint32_t>(HOLLIN_SENSORS_USED)) {
        StoreMappedFlag(site.Sensor[index].dwMapped, mapped);
        return true;
    }
    return false;
}

}  // namespace hollin
