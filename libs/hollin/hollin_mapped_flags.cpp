/*
 * Copies the mapped flags of every camera and sensor in the site tree and can write them back,
 * matching each value to its flag by visiting order alone, so both passes must walk the tree
 * alike.
 */
#include "libs/hollin/hollin_mapped_flags.h"

#include "libs/hollin/hollin_tree.h"

namespace hollin {

namespace {

// Every group's room, used or not: the counts cannot change while a copy lives.
template <typename Visit>
void ForEachFlag(_tagHollinTreeInfo& tree, Visit visit) {
    for (HOLLIN_GROUP_ENTRY& group : tree.Group)
        for (HOLLIN_SITE_ENTRY& site : group.Site) {
            for (int c = 0; c < HOLLIN_CAMERAS_USED; ++c) visit(site.Camera[c].dwMapped);
            for (int s = 0; s < HOLLIN_SENSORS_USED; ++s) visit(site.Sensor[s].dwMapped);
        }
}

}  // namespace

CMappedFlagsCopy::CMappedFlagsCopy(_tagHollinTreeInfo* tree) : m_pTree(tree) {
    if (!m_pTree) return;
    m_flags.reserve(size_t{HOLLIN_MAX_GROUPS} * HOLLIN_MAX_SITES * (HOLLIN_CAMERAS_USED + HOLLIN_SENSORS_USED));
    ForEachFlag(*m_pTree, [&](uint32_t& flag) { m_flags.push_back(LoadMappedFlag(flag)); });
}

void CMappedFlagsCopy::Restore() {
    if (!m_pTree) return;
    size_t i = 0;
    ForEachFlag(*m_pTree, [&](uint32_t& flag) {
        // Only flags that differ are stored, so unchanged ones are not written at all.
        if (LoadMappedFlag(flag) != m_flags[i]) StoreMappedFlag(flag, m_flags[i]);
        ++i;
    });
}

}  // namespace hollin
