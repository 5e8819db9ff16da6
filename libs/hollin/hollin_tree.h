#pragma once
// Lookups in the host's site tree. Its counts come from the host and are
// taken only as far as the block has room.
#include "libs/hollin/hollin_tree_info.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace hollin {

// The name of a site entry, up to its first NUL (at most 32 characters).
std::u16string_view SiteName(const HOLLIN_SITE_ENTRY& site);

// Calls `visit` for every site entry in tree order (groups, then their
// sites), with the group's index; stops when it returns false.
void ForEachSite(_tagHollinTreeInfo& tree, const std::function<bool(HOLLIN_SITE_ENTRY&, int group)>& visit);

// The first site entry of that name; null when there is none.
HOLLIN_SITE_ENTRY* FindSiteByName(_tagHollinTreeInfo& tree, std::u16string_view name);

// The last site entry of that name, or with that site index (the entry
// the e-map's events and log rows go by); null when there is none.
HOLLIN_SITE_ENTRY* FindLastSiteByName(_tagHollinTreeInfo& tree, std::u16string_view name);
HOLLIN_SITE_ENTRY* FindLastSiteByIndex(_tagHollinTreeInfo& tree, int site);

// The mapped flags are read by the host's receive threads while the
// window's thread writes them: both go through these, as 32-bit atomics.
uint32_t LoadMappedFlag(const uint32_t& flag);
void StoreMappedFlag(uint32_t& flag, uint32_t value);

// True when any of the site's 24 cameras or 16 sensors is marked mapped.
bool SiteHasMappedEntry(const HOLLIN_SITE_ENTRY& site);

// Sets the mapped flag of the site's camera (kind 1) or sensor (kind 2)
// entry; false for another kind or an index past the used entries.
bool SetEntryMapped(HOLLIN_SITE_ENTRY& site, uint16_t kind, uint32_t index, uint32_t mapped);

}  // namespace hollin
