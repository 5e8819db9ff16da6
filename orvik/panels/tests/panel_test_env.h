#pragma once
// Ground of the panel tests: a site store with one TK site on loopback, a
// facade over it, the recording panel host, a stand-in view window and the
// left panel created in it.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/panels/tab_dlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/system_metrics.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/client_host/recording_panel_host.h"
#include "testing/support/temp_folder.h"

namespace paneltest {

// A screen height for the life of the object.
class ScopedScreenHeight {
public:
    explicit ScopedScreenHeight(int height) { ui::SetSystemMetricsOverride(ui::SM_CYSCREEN, height); }
    ~ScopedScreenHeight() { ui::SetSystemMetricsOverride(ui::SM_CYSCREEN, -1); }
};

// A working folder with the pictures of the PTZ page.
class ArtFolder : public testutil::WorkingFolder {
public:
    ArtFolder() {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(ZR_SOURCE_DIR) / "data";
        fs::create_directories(fs::path(path()) / "res");
        fs::create_directories(fs::path(path()) / "Image");
        for (int id : {186, 227, 230, 231, 232, 233, 234, 235}) {
            const std::string name = "res/" + std::to_string(id) + ".bmp";
            fs::copy_file(data / name, fs::path(path()) / name);
        }
        fs::copy_file(data / "Image/ptz_button.bmp", fs::path(path()) / "Image/ptz_button.bmp");
    }
};

// The core objects the pages reach through the host.
struct Core {
    explicit Core(const std::vector<nettest::SiteAddress>& sites = {{"127.0.0.1", "1"}})
        : store(nettest::MakeStore(sites)),
          control(*store, flags, std::make_unique<clienthost::CRecordingQdClient>()) {}
    // Camera `camera` of the site, with or without PTZ, shown in `tile` and selected.
    void ShowCamera(int site, int camera, int tile, bool ptz, int model = 5) {
        orvik::SITE_INFO* info = store->GetSiteInfo(site);
        info->Device.dwModelIndex = static_cast<uint32_t>(model);
        info->Device.wChannelCount = 16;
        info->Camera[camera].bySecondDisplay = ptz ? 1 : 0;
        store->GetTileMap().AssignCameraToTile(tile, camera, site);
        store->GetTileMap().SelectTile(tile);
    }
    orvik::CFrameFlags flags;
    std::unique_ptr<orvik::CSiteInfo> store;
    orvik::CServerControl control;
};

// The view the panel lives in.
class ViewStandIn : public ui::CDialog {
public:
    ViewStandIn() : ui::CDialog(101) { SetInitialSize(1024, 900); }
};

}  // namespace paneltest
