#pragma once
// One QD site of a simulated recorder, logged in, its cameras on the tiles
// of the same number, and the video manager that the QD client hands its
// pictures to. The QD fuzzer and the picture benchmark share it; neither
// runs under the test framework. The site list that placing the cameras
// saves goes to a temporary folder.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "imports/wendle/qd_simulator.h"
#include "imports/wendle/wendle_client.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control_qd.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "common/media/frame_pool.h"
#include "orvik/media/pipeline/video_manager.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace qdtest {

struct QdVideoSite {
    static constexpr int kPort = 9091;

    // `tag` keeps the video manager's shared memories apart from those of
    // other programs.
    QdVideoSite(const char* address, int channels, const std::string& tag)
        : setupName("ZRSetupMemMap-" + tag + "-" + std::to_string(getpid())),
          hollinName("HollinMemMap-" + tag + "-" + std::to_string(getpid())) {
        storetest::UseTestSettings();
        const testutil::ScopedWorkingFolder inWork(work.path());
        sim.Register(address, kPort);
        sim.AddAccount("admin", "");
        orvik::CONNECT_ENTRY e{};
        std::strncpy(e.szAddress, address, sizeof e.szAddress - 1);
        std::strcpy(e.szPort, std::to_string(kPort).c_str());
        e.dwSystemType = 1;
        store.GetConnectList().push_back(e);
        store.MergeSiteList();
        if (orvik::SITE_INFO* site = store.GetSiteInfo(0)) {
            site->dwSystemType = 1;
            site->Device.wChannelCount = uint16_t(channels);
            site->nUserLevel = 1;
        }
        for (int c = 0; c < channels; ++c) store.GetTileMap().AssignCameraToTile(c, c, 0);
        pool.Allocate();
        orvik::VideoManagerOptions options;
        options.setupMemoryName = setupName.c_str();
        options.hollinMemoryName = hollinName.c_str();
        video = std::make_unique<orvik::CVideoManager>(pool, store, flags, options);
        orvik::QdClientParts parts;
        parts.video = video.get();
        parts.display = &windows;
        parts.view = &view;
        qd = std::make_unique<orvik::CServerControlQD>(store, flags, parts);
        if (qd->Login("admin", "", 0, 10)) client = reinterpret_cast<WendleClient*>(store.GetConnectHandle(0));
    }
    ~QdVideoSite() {
        qd.reset();
        video.reset();
    }
    QdVideoSite(const QdVideoSite&) = delete;
    QdVideoSite& operator=(const QdVideoSite&) = delete;

    testutil::TempFolder work{"qd-video-site"};
    std::string setupName, hollinName;
    wendle::CQdSimulator sim;
    orvik::CSiteInfo store;
    orvik::CFrameFlags flags;
    media::CFramePool pool;
    clienthost::CRecordingViewHost view;
    clienthost::CRecordingWindows windows;
    std::unique_ptr<orvik::CVideoManager> video;
    std::unique_ptr<orvik::CServerControlQD> qd;
    // Null when the log-in failed.
    WendleClient* client = nullptr;
};

}  // namespace qdtest
