#pragma once
// The status page's copy of the current site's user level and login user
// block, refreshed by whichever recorder family learnt them anew.
namespace orvik {

class CSiteInfo;
class IViewHost;

// For the current site only: the status page is given the stored user
// level and a copy of the site's 32-byte login user block.
void RefreshStatusPageCopy(CSiteInfo& store, IViewHost* view, int site);

}  // namespace orvik
