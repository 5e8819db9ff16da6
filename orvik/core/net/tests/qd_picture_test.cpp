// Pictures of a logged-in QD site through the protocol client's callback,
// the video manager and the display worker to the painter: which are shown,
// which are dropped, and records that must not be trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "orvik/core/net/tests/qd_test_env.h"
#include "orvik/core/time_utils.h"
#include "common/media/frame_pool.h"

namespace orvik {
namespace {

using qdtest::Rig;
using qdtest::RigOptions;

constexpr int kWidth = 64, kHeight = 32;
constexpr int kMarker = 3;  // its picture follows every case

// Upright 24-bit RGB: the upper half white, the lower half black.
std::vector<uint8_t> UpperHalfWhite() {
    // 64 x 32 pixels of three bytes make 6144 bytes. An upright picture stores its top row first,
    // so the first 3072 bytes are the upper 16 rows.
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3, 0);
    std::fill(rgb.begin(), rgb.begin() + rgb.size() / 2, uint8_t(255));
    return rgb;
}

struct PictureRig : Rig {
    PictureRig() : Rig(RigOptions{.video = true}) {
        // Must be set before UpdateVisibleTiles() below, so that tile 0 starts in the camera-off
        // state that the first test asserts.
        store->GetSiteInfo(0)->Camera[0].byCameraOff = 1;
        client = LogIn();
        for (int c = 0; c < 4; ++c) {
            store->GetTileMap().AssignCameraToTile(c, c, 0);
            sim.SetCameraPicture(c, kWidth, kHeight, UpperHalfWhite());
        }
        store->GetTileMap().UpdateVisibleTiles();
    }
    // Sends a live picture of the camera while `prepare` holds, then one of
    // the marker camera in live mode. The camera's paints.
    int PaintsOf(int camera, const std::function<void()>& prepare = {}, const std::function<void()>& restore = {}) {
        // The count returned adds up over calls until painter.Reset(), so it is not the paints of
        // this call alone.
        if (prepare) prepare();
        qd->RequestLiveVideo(client, 1u << camera);
        sim.SendLivePictures();
        EXPECT_TRUE(sim.Flush());
        // Restoring has to come before Marker(): in search mode or while logged out the marker's
        // own live picture would be dropped too, and the wait for it would time out.
        if (restore) restore();
        Marker();
        return painter.Record(camera).count;
    }
    // Once the marker camera's picture is painted, every picture handed on
    // before it is painted too.
    void Marker() {
        // Read before the request, so that the wait below is for one paint more and an earlier
        // marker paint cannot satisfy it.
        const int marker = painter.Record(kMarker).count;
        qd->RequestLiveVideo(client, 1u << kMarker);
        sim.SendLivePictures();
        EXPECT_TRUE(painter.WaitForPaints(kMarker, marker + 1, qdtest::kWaitMs));
    }
    uintptr_t client = 0;
};

TEST(QdPictures, ALivePictureReachesThePainterUprightAndSwitchesACameraOffTileOn) {
    PictureRig r;
    ASSERT_NE(r.client, 0u);
    ASSERT_EQ(r.store->GetTileMap().GetTileState(0), TILE_STATE_CAMERA_OFF);
    EXPECT_EQ(r.PaintsOf(0), 1);

    const pipeline_doubles::PaintRecord shown = r.painter.Record(0);
    EXPECT_EQ(shown.width, kWidth);
    EXPECT_EQ(shown.height, kHeight);
    EXPECT_EQ(shown.recorded, 0);
    const std::vector<uint8_t> picture = r.painter.Picture(0);
    // One and a half bytes a pixel make 3072, and the first 2048 are one brightness byte for each
    // pixel. Index 0 is therefore in the top row and 64 x 31 = 1984 begins the bottom one. The
    // bounds 200 and 40 leave room for the colour conversion.
    ASSERT_EQ(picture.size(), size_t(kWidth) * kHeight * 3 / 2);
    EXPECT_GT(picture[0], 200) << "the top row is white";
    EXPECT_LT(picture[size_t(kWidth) * (kHeight - 1)], 40) << "the bottom row is black";

    EXPECT_EQ(r.store->GetTileMap().GetTileState(0), TILE_STATE_VIDEO);
    EXPECT_EQ(r.store->GetSiteInfo(0)->Camera[0].byCameraOff, 0);
    EXPECT_TRUE(r.windows.Called("InvalidateChannel 0 0"));
    EXPECT_NE(r.store->GetTileMap().GetKeyFrameSeen(0), 0u);
    EXPECT_TRUE(r.Worker()->Called("SetMode 1"));
}

TEST(QdPictures, PicturesThatMustNotBeShownAreDropped) {
    PictureRig r;
    ASSERT_NE(r.client, 0u);
    CTileMap& tiles = r.store->GetTileMap();
    struct Case {
        const char* name;
        // PaintsOf() skips an empty restore. The format case needs none, because the client sets
        // the format back itself, as the checks after the loop confirm.
        std::function<void()> prepare, restore;
    } cases[] = {
        {"covert tile", [&] { tiles.SetTileState(1, TILE_STATE_COVERT); },
         [&] { tiles.SetTileState(1, TILE_STATE_VIDEO); }},
        {"search mode", [&] { r.flags.m_nScreenMode = SCREEN_PLAYBACK; }, [&] { r.flags.m_nScreenMode = SCREEN_LIVE; }},
        {"not logged in", [&] { r.store->SetConnectState(0, 1); }, [&] { r.store->SetConnectState(0, 3); }},
        {"no tile", [&] { tiles.RemoveCameraFromTiles(1, 0); }, [&] { tiles.AssignCameraToTile(1, 1, 0); }},
        {"playback tile", [&] { tiles.SetPlaybackTile(1, 0, 1); }, [&] { tiles.ClearPlaybackTile(1); }},
        {"another format", [&] { r.sim.SetImageFormat(WENDLE_FORMAT_NATIVE); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.PaintsOf(1, c.prepare, c.restore), 0);
        // The dropped picture added nothing, so the count is exactly 1. This also shows that the
        // case's obstacle held the first picture back, and that its restore worked before the next
        // case uses the same rig.
        EXPECT_EQ(r.PaintsOf(1), 1) << "shown once nothing stands in the way";
        // Without this the next case would start at 1 and its expected 0 would fail.
        r.painter.Reset();
    }
    // The picture in another format asked for RGB pictures again.
    EXPECT_EQ(r.sim.ArgsOf("SetImageFormat"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(r.sim.ImageFormat(), WENDLE_FORMAT_RGB24);
}

// Records are checked against the largest picture and the bytes they give;
// nothing of a bad one is read.
TEST(QdPictures, PictureRecordsAreCheckedBeforeUse) {
    PictureRig r;
    ASSERT_NE(r.client, 0u);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3, 0x80);
    auto record = [&](uint16_t w, uint16_t h, uint32_t size, const uint8_t* data) {
        WENDLE_PICTURE p{};
        p.dwCamera = 2;
        p.wWidth = w;
        p.wHeight = h;
        p.dwFormat = WENDLE_FORMAT_RGB24;
        p.dwDataSize = size;
        p.pPixels = data;
        return p;
    };
    // 6144 bytes, exactly what 64 x 32 pixels of three bytes need; the record that gives one byte
    // less, 6143, must be refused.
    const uint32_t full = uint32_t(pixels.size());
    WENDLE_PICTURE bad[] = {
        record(0, kHeight, full, pixels.data()),
        record(kWidth, 0, full, pixels.data()),
        record(2593, 1, full, pixels.data()),
        record(8, 1953, full, pixels.data()),
        record(kWidth, kHeight, full - 1, pixels.data()),
        record(kWidth, kHeight, full, nullptr),
    };
    // Event() calls the client's callback directly on this thread, so each record arrives just as
    // it was built, without the simulator filling in its fields.
    for (const WENDLE_PICTURE& p : bad) {
        r.Event(QD_EVT_LIVE_FRAME, reinterpret_cast<intptr_t>(&p));
        r.Event(QD_EVT_PLAY_FRAME, reinterpret_cast<intptr_t>(&p));
    }
    r.Event(QD_EVT_LIVE_FRAME, 0);
    r.Event(QD_EVT_PLAY_FRAME, 0);
    // A count of zero means something only once no earlier picture can still be on its way to the
    // painter.
    r.Marker();
    EXPECT_EQ(r.painter.Record(2).count, 0);

    const WENDLE_PICTURE good = record(kWidth, kHeight, full, pixels.data());
    r.Event(QD_EVT_LIVE_FRAME, reinterpret_cast<intptr_t>(&good));
    EXPECT_TRUE(r.painter.WaitForPaints(2, 1, qdtest::kWaitMs));
}

TEST(QdPictures, PlayedPicturesAreShownWithTheirTimeOnlyWhilePlaying) {
    PictureRig r;
    ASSERT_NE(r.client, 0u);
    auto play = [&](int camera, uint16_t minute) {
        const win::SYSTEMTIME when{2024, 3, 0, 5, 10, minute, 30, 0};
        r.sim.SendPlayPicture(camera, when);
        EXPECT_TRUE(r.sim.Flush());
        TIME32 t = 0;
        SystemTimeToTimeT(when, &t, FALSE);
        return t;
    };
    play(2, 1);  // live mode
    EXPECT_TRUE(r.Worker()->Called("SetEvent")) << "the worker's event, whatever the mode";
    // Possible here because the rig is still in live mode. In playback mode, further down, the
    // last played picture takes the marker's place.
    r.Marker();
    EXPECT_EQ(r.painter.Record(2).count, 0);

    r.flags.m_nScreenMode = SCREEN_PLAYBACK;
    // 0x6 has bits 1 and 2 set, the cameras played below. The two starts differ in the last
    // argument alone: after 3 the picture is not shown, after 4 it is.
    ASSERT_EQ(r.qd->StartPlayback(r.client, 1700000000, 0x6, 2, 3), 1);
    play(2, 2);  // no play direction
    r.qd->StopPlayback();
    ASSERT_EQ(r.qd->StartPlayback(r.client, 1700000000, 0x6, 2, 4), 1);
    r.store->GetSiteInfo(0)->Camera[1].byVideoLoss = 1;
    play(1, 3);  // video loss
    const TIME32 shown = play(2, 4);
    // The picture of minute 4 was sent last, so once it is painted the counts below are final. A
    // count of 1 for camera 2 then means that minutes 1 and 2 were dropped.
    ASSERT_TRUE(r.painter.WaitForFrameTime(2, shown, qdtest::kWaitMs));
    EXPECT_EQ(r.painter.Record(2).count, 1);
    EXPECT_EQ(r.painter.Record(2).recorded, 1);
    EXPECT_EQ(r.painter.Record(1).count, 0);
    EXPECT_EQ(r.qd->GetPlayState().lastFrame.wMinute, 4);
}

}  // namespace
}  // namespace orvik
