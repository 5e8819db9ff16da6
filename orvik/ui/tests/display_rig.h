#pragma once
// A display window over the fake sites and a recording main window, as the
// window tests and the benchmark build it.
#include <mutex>

#include "orvik/ui/display_wnd.h"
#include "orvik/ui/tests/fake_tile_sites.h"
#include "testing/client_host/fake_main_window.h"

namespace testutil {

struct DisplayRig {
    FakeSites sites;
    std::recursive_mutex lock;
    orvik::CTileMap tiles{sites, lock};
    orvik::CFrameFlags flags;
    CFakeMainWindow main;
    orvik::OsdSwitches osd;
    orvik::CDisplayWnd wnd{tiles, sites, flags, main, osd};
};

}  // namespace testutil
