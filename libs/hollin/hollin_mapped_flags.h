#pragma once
// The mapped flags of a site tree set aside before the map editor runs and
// put back when its map is not kept, so that no camera or sensor stays
// marked for a map that was never added. Only the flags are kept: the
// editor changes nothing else in the tree, and the host's receive threads
// read the flags meanwhile, so they are put back one atomic word at a time.
#include "libs/hollin/hollin_tree_info.h"

#include <vector>

namespace hollin {

class CMappedFlagsCopy {
public:
    explicit CMappedFlagsCopy(_tagHollinTreeInfo* tree);
    void Restore();

private:
    _tagHollinTreeInfo* m_pTree;
    std::vector<uint32_t> m_flags;
};

}  // namespace hollin
