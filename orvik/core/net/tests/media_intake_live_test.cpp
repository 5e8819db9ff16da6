// Live video from simulated recorders through the receive workers, the
// media intake and the video manager to the painter.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/iocp_worker.h"
#include "orvik/core/net/media_intake.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "common/media/audio_player.h"
#include "common/media/frame_pool.h"
#include "common/media/picture_utils.h"
#include "orvik/media/pipeline/video_manager.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"
#include "platform/win/shared_memory.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/media/test_media.h"
#include "testing/pipeline/counting_painter.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_media_source.h"

namespace orvik {
namespace {

// The ceiling for a single wait. A wait returns once its condition holds, so the full time is
// spent just when something expected never happens.
constexpr win::DWORD kWaitMs = 30000;

bool WaitUntil(const std::function<bool()>& done, win::DWORD ms = kWaitMs) { return win::PumpWaitFor(done, ms) != 0; }

// Each site's cameras fill tiles site x cameras + camera.
void MapCameras(CSiteInfo& store, int sites, int cameras) {
    for (int site = 0; site < sites; ++site) {
        SITE_INFO* info = store.GetSiteInfo(site);
        info->Device.wChannelCount = uint16_t(cameras);
        info->nUserLevel = 1;
        // With 4 cameras per site, camera 3 of site 2 lands on tile 2 x 4 + 3 = 11. Tests that
        // look up paints by tile rely on the same formula.
        for (int camera = 0; camera < cameras; ++camera)
            store.GetTileMap().AssignCameraToTile(site * cameras + camera, camera, site);
    }
}

// The live side of a client: real receive workers with stand-ins for the
// log-in replies that also ask for live video of every camera, the media
// intake and the video manager with a counting painter.
struct LiveClient {
    // Starting the network comes last: by then the frame flags, painter, reply table and receive
    // parts are in place, so no receive worker meets a half-built client.
    LiveClient(CSiteInfo& store, bool keepPictures) : tk(store), painter(keepPictures) {
        tk.SetFrameFlags(&flags);
        pool.Allocate();
        VideoManagerOptions options;
        // The process id keeps test processes running side by side from meeting in one mapping.
        // The names are members declared before the manager, so the pointers given in the options
        // outlive it.
        setupName = "ZRSetupMemMap-live-" + std::to_string(getpid());
        hollinName = "HollinMemMap-live-" + std::to_string(getpid());
        options.setupMemoryName = setupName.c_str();
        options.hollinMemoryName = hollinName.c_str();
        video = std::make_unique<CVideoManager>(pool, store, flags, options);
        video->SetPainter(&painter);
        // The playback port, the audio link and the windows are null here; these tests exercise
        // live video and directly played sound.
        intake = std::make_unique<CMediaIntake>(MediaIntakeParts{video.get(), nullptr, nullptr, &audio, nullptr});
        auto& table = tk.GetReplyTable();
        auto loggedIn = [](const TK_REPLY& r) {
            r.owner->GetSiteStore().SetLoginStage(r.site, LOGIN_DONE);
            r.owner->RealTimeVideoRequest(r.connection, 0xFFFF);
        };
        // Full and limited log-ins share one handler, so video is requested whichever of the two
        // the recorder answers.
        table.Set(TK_LOGIN_ACCEPTED, loggedIn);
        table.Set(TK_LOGIN_LIMITED, loggedIn);
        intake->Register(table);
        TkNetworkParts parts;
        parts.receiveThreads = 4;
        parts.makeReceiveThread = CIOCPWorker::Make;
        tk.SetNetworkParts(std::move(parts));
        tk.StartNetwork();
    }
    // The workers stop first because their replies run through the intake, which was given a plain
    // pointer to the video manager. Resetting the manager earlier would leave a late frame with a
    // dead pointer.
    ~LiveClient() {
        tk.StopNetwork();
        video.reset();
    }
    CServerControlTK tk;
    CFrameFlags flags;
    media::CFramePool pool;
    CAudioPlayer audio;
    pipeline_doubles::CCountingPainter painter;
    std::string setupName, hollinName;
    std::unique_ptr<CVideoManager> video;
    std::unique_ptr<CMediaIntake> intake;
};

// Checksums of libavcodec's pictures of the recorder's clip after the
// manager's median deinterlace, and of their 24-bit forms.
struct ClipChecksums {
    // Sets, because a test can't know which picture of the clip it will catch: it asks whether a
    // checksum belongs to the clip, not whether it comes next.
    std::set<uint64_t> planes, rgb;
};
// Asks for the recorder's clip by codec, size and gop, so these arguments must match the scenario
// or no checksum will agree. The rgb set is made from the deinterlaced planes, in the same order
// of steps as the pictures it is compared with.
ClipChecksums Expected(int width, int height, int gop) {
    const auto clip = tk_recorder::VideoClipFor(media::CODEC_H264, width, height, gop);
    test_media::EncodedVideo video;
    video.width = width;
    video.height = height;
    video.units = clip->payloads;
    ClipChecksums sums;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (const auto& picture : test_media::ReferenceDecode(test_media::VideoCodec::H264, video)) {
        // The three planes are joined as Y, U, V without gaps, the layout handed to the
        // deinterlacer and the converter. At 704 x 480 that is 337920 + 2 x 84480 = 506880 bytes.
        std::vector<uint8_t> planes(picture.y);
        planes.insert(planes.end(), picture.u.begin(), picture.u.end());
        planes.insert(planes.end(), picture.v.begin(), picture.v.end());
        MedianDeinterlace(planes.data(), width, height);
        sums.planes.insert(pipeline_doubles::Checksum(planes.data(), planes.size()));
        media::ConvertYuv420ToRgb24(planes.data(), rgb.data(), width, height);
        sums.rgb.insert(pipeline_doubles::Checksum(rgb.data(), rgb.size()));
    }
    return sums;
}

TEST(MediaIntakeLive, SixteenCamerasReachThePainterAsLibavcodecDecodesThem) {
    testutil::WorkingFolder folder;
    auto s = nettest::Scenario();
    s.cameras = 16;
    s.fps = 10;
    s.gop = 5;
    for (int c = 0; c < 16; ++c) {
        s.camera[size_t(c)].width = 704;
        s.camera[size_t(c)].height = 480;
    }
    // Gives camera 0 a sound stream, which the check on the audio player further down depends on.
    s.camera[0].audioCodec = 13;
    nettest::Recorder recorder(s);
    // The recorder's constructor only records a failed start and carries on, so the test has to
    // stop here itself.
    ASSERT_TRUE(recorder.started);
    const ClipChecksums expected = Expected(704, 480, s.gop);
    auto store = nettest::MakeStore({{"127.0.0.1", recorder.Port()}});
    MapCameras(*store, 1, 16);
    LiveClient client(*store, false);
    ASSERT_EQ(client.tk.Login("admin", "", 0, 3), 1);
    // Waiting for this message first tells a conversation that stalled early apart from pictures
    // that fail to arrive or decode later.
    ASSERT_TRUE(recorder.recorder.WaitForReceived("221", 1, kWaitMs));

    for (int ch = 0; ch < 16; ++ch) {
        // With a single site the tile number equals the camera number, so ch serves as both.
        ASSERT_TRUE(client.painter.WaitForPaints(ch, 3, kWaitMs)) << ch;
        const auto r = client.painter.Record(ch);
        EXPECT_EQ(r.width, 704) << ch;
        EXPECT_EQ(r.height, 480) << ch;
        EXPECT_EQ(expected.planes.count(r.checksum), 1u) << "channel " << ch << " shows no picture of the clip";
    }
    tagZephranStamp playing{};
    EXPECT_TRUE(WaitUntil([&] { return client.audio.GetInterval(&playing) != 0; })) << "sound reached the device";

    // Remote setup: camera 3 is previewed through "ZRSetupMemMap".
    client.flags.m_nSetupPreviewChannel = 3;
    // The channel is chosen before the mode changes, so that the switch to remote setup already
    // finds camera 3 selected.
    client.flags.m_nScreenMode = SCREEN_REMOTE_SETUP;
    win::HANDLE mapping = win::OpenFileMapping(win::FILE_MAP_READ, FALSE, client.setupName.c_str());
    ASSERT_NE(mapping, nullptr);
    const auto* view = static_cast<const uint8_t*>(win::MapViewOfFile(mapping, win::FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    tagSharedFrameHeader head{};
    // The header is copied afresh on each look, since the manager writes it from its side. A
    // nonzero byte count is the sign that a picture has been put there.
    ASSERT_TRUE(WaitUntil([&] {
        std::memcpy(&head, view, sizeof head);
        return head.dwPixelBytes != 0;
    }));
    EXPECT_EQ(head.nWidth, 704);
    // Negative as in a Windows bitmap header, where that means the first row in memory is the top
    // one.
    EXPECT_EQ(head.nHeight, -480);
    // A picture may be rewritten while it is read: one of a few reads is whole.
    bool whole = false;
    for (int i = 0; i < 20 && !whole; ++i)
        whole = expected.rgb.count(pipeline_doubles::Checksum(view + 16, head.dwPixelBytes)) == 1;
    EXPECT_TRUE(whole);
    win::UnmapViewOfFile(view);
    win::CloseHandle(mapping);
}

TEST(MediaIntakeLive, AFaultOnOneOfFourRecordersKeepsTheOthersFlowingUntilItStreamsAgain) {
    testutil::WorkingFolder folder;
    constexpr int kSites = 4, kCameras = 4;
    std::vector<std::unique_ptr<nettest::Recorder>> recorders;
    auto scenario = [] {
        auto s = nettest::Scenario();
        s.cameras = kCameras;
        s.fps = 15;
        s.gop = 5;
        return s;
    };
    for (int i = 0; i < kSites; ++i) recorders.push_back(std::make_unique<nettest::Recorder>(scenario()));
    std::vector<nettest::SiteAddress> sites;
    for (auto& r : recorders) sites.emplace_back("127.0.0.1", r->Port());
    auto store = nettest::MakeStore(sites);
    MapCameras(*store, kSites, kCameras);
    // A copy, not a reference, so that the list can be compared at the end with what it was before
    // the fault.
    const std::vector<CONNECT_ENTRY> configured = store->GetConnectList();

    LiveClient client(*store, false);
    clienthost::CTkFacade facade(client.tk);
    client.tk.SetFacade(&facade);
    // Installed before the queue is made, so the wait for the reconnection passes by advancing
    // this clock instead of by a real minute.
    win::CManualClock clock;
    win::CScopedClock scoped(&clock);
    CConnectionQueue queue(*store, client.flags, facade);
    client.tk.SetConnectionQueue(&queue);
    for (int site = 0; site < kSites; ++site) {
        ASSERT_EQ(client.tk.Login("admin", "", site, 3), 1) << site;
        store->SetConnectState(site, 3);
    }
    // The lowest count among a site's cameras: a site with counts 9, 9, 2 and 9 yields 2, so one
    // stalled camera can't hide behind the others.
    auto paints = [&](int site) {
        int least = INT32_MAX;
        for (int c = 0; c < kCameras; ++c) least = std::min(least, client.painter.Record(site * kCameras + c).count);
        return least;
    };
    ASSERT_TRUE(WaitUntil([&] {
        for (int site = 0; site < kSites; ++site)
            if (paints(site) < 3) return false;
        return true;
    }));

    // Recorder 1 goes away: its link is lost, the others go on.
    const int port = recorders[1]->recorder.Port();
    // The port was read beforehand because the recorder object is gone after this, and its
    // successor must listen where the store still points.
    recorders[1].reset();
    ASSERT_TRUE(WaitUntil([&] { return !facade.Disconnects().empty(); }));
    EXPECT_EQ(facade.Disconnects()[0].site, 1);
    std::array<int, kSites> before{};
    for (int site = 0; site < kSites; ++site) before[size_t(site)] = paints(site);
    ASSERT_TRUE(WaitUntil(
        [&] { return paints(0) >= before[0] + 5 && paints(2) >= before[2] + 5 && paints(3) >= before[3] + 5; }));
    // The one extra paint allows for a picture that was already on its way when the count was
    // taken: from 12, a count of 13 still passes.
    EXPECT_LE(paints(1), before[1] + 1) << "nothing more from the lost recorder";

    // It comes back on its port; the reconnection a minute later streams again.
    auto s = scenario();
    s.port = port;
    recorders[1] = std::make_unique<nettest::Recorder>(s);
    ASSERT_TRUE(recorders[1]->started);
    // The new recorder object starts with no accepted connections, so a count of one can only come
    // from the reconnection.
    ASSERT_TRUE(clock.AdvanceUntil([&] { return recorders[1]->recorder.AcceptedCount() >= 1; }, 70000, 100, 30000));
    ASSERT_TRUE(recorders[1]->recorder.WaitForReceived("221", 1, kWaitMs));
    // Paint counts carry on from before the fault, so progress is measured from here and not from
    // zero.
    const int resumed = paints(1);
    ASSERT_TRUE(WaitUntil([&] { return paints(1) >= resumed + 3; }));

    const auto& now = store->GetConnectList();
    ASSERT_EQ(now.size(), configured.size());
    // Compared byte for byte: losing and regaining a recorder must not alter the configured
    // entries.
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(std::memcmp(&now[i], &configured[i], sizeof now[i]), 0) << i;
    queue.StartWorker(0);
    // The queue is declared after the client and is therefore destroyed first, while the client's
    // network still runs. The client must let go of it before that.
    client.tk.SetConnectionQueue(nullptr);
}

}  // namespace
}  // namespace orvik
