// The start-up chain's replies and the recorder's notices against recording hosts.
#include <gtest/gtest.h>

#include "orvik/core/net/tests/reply_test_env.h"
#include "orvik/core/view_messages.h"
#include "testing/support/recording_target.h"

using namespace orvik;
using replytest::Body;
using replytest::Replies;

namespace {

// Hand-built reply bodies go through Replies::Dispatch, and the tests then read what the handler
// left behind. The effects show up in the site record and tile map of the store, and in the calls
// and posts recorded by the facade, windows and view doubles. Before a site is ready, most of
// these replies also send the next request of the start-up chain, so the ready flag set or left
// unset before a dispatch decides which calls are expected. Placed prepares a site with cameras on
// tiles for the tests that look at tile states.
constexpr win::UINT kServerEvent = WM_SERVER_EVENT;

// A "422" record: channel count, the model word at +8, stream kind, I/O
// counts, form word and capability bits.
Body DeviceInfo(uint16_t channels, uint32_t modelWord, uint8_t streamKind, uint8_t inputs, uint8_t outputs,
                uint32_t form, uint32_t flags, uint32_t capability, uint32_t ipWord = 0x77) {
    // Field offsets follow from the order of these calls: channels at 2, model word at 8, stream
    // kind at 12, input and output counts at 14 and 15, IP word at 16, form at 20, flags at 24 and
    // capability at 28. The 28 zero bytes bring the record to 60. Inserting a field shifts
    // everything after it.
    Body b;
    b.U16(0).U16(channels).U16(0).U16(0).U32(modelWord).U8(streamKind).U8(0).U8(inputs).U8(outputs);
    b.U32(ipWord).U32(form).U32(flags).U32(capability).Zeros(28);
    return b;
}

// Form 100 selects the older layout, where several values come from the model and not from the
// record. The record says stream kind 9 and IP word 0x77, yet model 2 yields 4 and 0. Of the model
// word 0x10002 the low part stays as index 2, while bit 0x10000 moves to the option status and to
// bit 0 of dwFlags. Zero I/O counts become 4 inputs and 1 output for four channels. As the site is
// not ready, the camera table is requested next.
TEST(StatusReplies, OlderFormFromAFourChannelModelTwoFillsTheCountsAndTheByteOrder) {
    Replies r;
    r.Dispatch(TK_STATUS_REPLY, 0, DeviceInfo(4, 2 | 0x10000, 9, 0, 0, 100, 0, 0));
    const SITE_INFO& s = r.Site(0);
    EXPECT_EQ(s.Device.dwModelIndex, 2u);
    EXPECT_EQ(s.byStatus[2], 4);  // stream kind
    EXPECT_EQ(s.byStatus[0], 1);  // little-endian records
    EXPECT_EQ(s.byStatus[1], 1);  // the option bit, taken before the word was cut
    EXPECT_EQ(s.Device.dwFlags & 1, 1u);
    EXPECT_EQ(s.Device.byInputCount, 4);
    EXPECT_EQ(s.Device.byOutputCount, 1);
    EXPECT_EQ(s.Device.dwIpChannelMask, 0u);
    EXPECT_EQ(r.facade.SentTo(0), std::vector<int>{TK_CAMERA_TABLE});
    EXPECT_TRUE(r.windows.Called("UpdateSiteCameras 0"));
    EXPECT_TRUE(r.view.Called("RefreshStatusServerTime"));
}

TEST(StatusReplies, OlderFormSixteenChannelIpModelsGetTheirWordAndOnlyZeroCountsAreFilled) {
    Replies r;
    // Zero inputs become 16, one per channel, but the 2 outputs the recorder did report are kept.
    // Model word 3 lacks the 0x10000 bit, so the option status stays 0, and model 3 does not
    // select little-endian records as model 2 does.
    r.Dispatch(TK_STATUS_REPLY, 0, DeviceInfo(16, 3, 0, 0, 2, 0, 0, 0));
    EXPECT_EQ(r.Site(0).Device.byInputCount, 16);
    EXPECT_EQ(r.Site(0).Device.byOutputCount, 2);
    EXPECT_EQ(r.Site(0).Device.dwIpChannelMask, 0x30000u);
    EXPECT_EQ(r.Site(0).byStatus[2], 5);
    EXPECT_EQ(r.Site(0).byStatus[0], 0);
    EXPECT_EQ(r.Site(0).byStatus[1], 0);
}

TEST(StatusReplies, NewerFormTakesTheByteOrderFromCapability20AndMarksTheStatusSeen) {
    Replies r;
    // Form 256 is the newer layout: stream kind 7 and IP word 0x77 are taken as sent, and the
    // option comes from flags bit 0, since model word 5 has no high bit. The stored capability is
    // 0x20 with 0x40 added by the handler, giving 0x60. Zero I/O counts are still filled, here
    // with 8 and 2 for eight channels.
    r.Dispatch(TK_STATUS_REPLY, 0, DeviceInfo(8, 5, 7, 0, 0, 256, 1, 0x20));
    const SITE_INFO& s = r.Site(0);
    EXPECT_EQ(s.byStatus[0], 1);
    EXPECT_EQ(s.byStatus[1], 1);
    EXPECT_EQ(s.byStatus[2], 7);
    EXPECT_EQ(s.Device.dwCapability, 0x60u);
    EXPECT_EQ(s.Device.byInputCount, 8);
    EXPECT_EQ(s.Device.byOutputCount, 2);
    EXPECT_EQ(s.Device.dwIpChannelMask, 0x77u);  // untouched in the newer form
    // Capability 0 clears nothing.
    r.Dispatch(TK_STATUS_REPLY, 0, DeviceInfo(8, 5, 7, 1, 1, 256, 0, 0));
    EXPECT_EQ(r.Site(0).byStatus[0], 1);
    EXPECT_EQ(r.Site(0).byStatus[1], 1);
}

// The counts index fixed arrays, so 200 channels, 99 inputs and 50 outputs must be cut to 24, 16
// and 4 before anything uses them.
TEST(StatusReplies, RecorderCountsAreClampedToTheSitesArrays) {
    Replies r;
    r.store->SetReadyFlag(0, 1);
    r.Dispatch(TK_STATUS_REPLY, 0, DeviceInfo(200, 5, 0, 99, 50, 256, 0, 0));
    EXPECT_EQ(r.Site(0).Device.wChannelCount, 24);
    EXPECT_EQ(r.Site(0).Device.byInputCount, 16);
    EXPECT_EQ(r.Site(0).Device.byOutputCount, 4);
    EXPECT_TRUE(r.facade.SentTo(0).empty());  // ready: the chain does not run again
    // All 32 bits are set although the site has 16 inputs; input 15 is the last one stored. The
    // output word 0x5 is binary 101, so outputs 0 and 2 are on and output 1 is off.
    r.Dispatch(TK_INPUT_STATE_REPLY, 0, Body().U32(0xFFFFFFFF));
    r.Dispatch(TK_OUTPUT_STATE_REPLY, 0, Body().U32(0x5));
    EXPECT_EQ(r.store->GetInputState(0, 15), 1);
    EXPECT_EQ(r.store->GetOutputState(0, 2), 1);
    EXPECT_EQ(r.store->GetOutputState(0, 1), 0);
    EXPECT_EQ(r.facade.Posts(),
              (std::vector<clienthost::RecordedPost>{{kServerEvent, 0x80000, 0}, {kServerEvent, 0x100000, 0}}));
}

// Builds a table of 24 records, whatever the site's channel count. The callback runs after the
// default name and rate are written, so it can override them; fields it leaves alone and that have
// no default are zero.
Body CameraTable(const std::function<void(int, CAMERA_INFO&)>& fill) {
    std::vector<CAMERA_INFO> cameras(24);
    for (int i = 0; i < 24; ++i) {
        std::snprintf(cameras[i].szName, sizeof cameras[i].szName, "CAM %d", i + 1);
        cameras[i].byFrameRate = 30;
        fill(i, cameras[i]);
    }
    return Body().Bytes(cameras.data(), 24 * sizeof(CAMERA_INFO));
}

// Writes the channel count, model and form straight into site 0, so no status reply has to be
// dispatched first. Four cameras are put on tiles even when channels is smaller, which lets a test
// see what happens to the surplus ones.
struct Placed {
    Replies r;
    explicit Placed(int channels, int model = 5, uint32_t form = 256) {
        r.Site(0).Device.wChannelCount = static_cast<uint16_t>(channels);
        r.Site(0).Device.dwModelIndex = static_cast<uint32_t>(model);
        r.Site(0).Device.dwWord20 = form;
        CTileMap& tiles = r.store->GetTileMap();
        for (int c = 0; c < 4; ++c) tiles.AssignCameraToTile(c, c, 0);
    }
};

TEST(StatusReplies, OlderIpModelsHaveTheirRateCodesMapped) {
    // Every record carries rate 30. For model 4 under form 100 it is a code that maps to 1; under
    // form 300 the same number is taken as it is.
    for (uint32_t form : {100u, 300u}) {
        Placed p(4, 4, form);
        p.r.Dispatch(TK_CAMERA_STATUS, 0, CameraTable([](int, CAMERA_INFO&) {}));
        EXPECT_EQ(p.r.Site(0).Camera[0].byFrameRate, form == 100 ? 1 : 30);
    }
}

TEST(StatusReplies, CameraTableSetsTileStatesByCovertAndCameraOff) {
    // Level 3 may see covert cameras: camera 1 shows video and its stored covert flag is cleared.
    // At level 2 the flag stays, the tile turns covert and the channel is invalidated.
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        Placed p(4);
        p.r.store->SetUserLevel(0, level);
        // The incoming table has 0 in this field, so the camera-off state expected below can come
        // only from the flag stored here.
        p.r.Site(0).Camera[2].byCameraOff = 1;  // stays off until video is seen
        p.r.Dispatch(TK_CAMERA_STATUS, 0, CameraTable([](int i, CAMERA_INFO& c) { c.byCovert = i == 1; }));
        CTileMap& tiles = p.r.store->GetTileMap();
        EXPECT_EQ(tiles.GetTileState(0), TILE_STATE_VIDEO);
        EXPECT_EQ(tiles.GetTileState(1), level == 3 ? TILE_STATE_VIDEO : TILE_STATE_COVERT);
        EXPECT_EQ(tiles.GetTileState(2), TILE_STATE_CAMERA_OFF);
        EXPECT_EQ(p.r.windows.Called("InvalidateChannel 1 0"), level != 3);
        EXPECT_EQ(p.r.Site(0).Camera[1].byCovert, level == 3 ? 0 : 1);
        EXPECT_TRUE(p.r.windows.Called("Redraw"));
        EXPECT_EQ(p.r.facade.PostsOf(kServerEvent), (std::vector<clienthost::RecordedPost>{{kServerEvent, 0x4000, 0}}));
        // The site is not ready, so the camera table leads on to the sensor table request.
        EXPECT_EQ(p.r.facade.SentTo(0), std::vector<int>{TK_SENSOR_TABLE});
    }
}

TEST(StatusReplies, UnchangedCameraTableSkipsTheGdiRepaintAndCamerasPastTheCountAreReleased) {
    // Placed assigns cameras 0 to 3 but the site has two channels, so the tile of camera index 3
    // must lose its site when the first table arrives.
    Placed p(2);
    const Body table = CameraTable([](int, CAMERA_INFO&) {});
    p.r.Dispatch(TK_CAMERA_STATUS, 0, table);
    CTileMap& tiles = p.r.store->GetTileMap();
    TILE_MAP_ENTRY entry{};
    ASSERT_TRUE(tiles.GetTileEntry(3, &entry));
    EXPECT_EQ(entry.site, -1);  // camera 3 of a two-channel site
    p.r.Dispatch(TK_CAMERA_STATUS, 0, table);
    int redraws = 0;
    for (const std::string& call : p.r.windows.Calls()) redraws += call == "Redraw";
    // The first table differs from the empty camera records and repaints. The second is byte for
    // byte the same, so the count stays at 1.
    EXPECT_EQ(redraws, 1);
}

TEST(StatusReplies, SensorLinksOnReadyAndNotReadySites) {
    // The body holds a count and then pairs of words. These two pairs equal the entries the blocks
    // below store beforehand, so any update comes from the ready flag and not from new data.
    Body links = Body().U32(2).U32(1).U32(0x3).U32(2).U32(0x4);
    {
        Replies r;  // not ready, identical entries: nothing changes but the chain goes on
        r.store->GetStatusBlock(0)->Links[0] = {1, 3};
        r.store->GetStatusBlock(0)->Links[1] = {2, 4};
        r.Dispatch(TK_SENSOR_LINKS, 0, links);
        EXPECT_FALSE(r.windows.Called("UpdateSensorLinks"));
        EXPECT_EQ(r.facade.Calls(),
                  (std::vector<std::string>{"RequestSiteInfo 0", "RequestServerTime 0", "Send 621 0", "Send 631 0"}));
    }
    {
        Replies r;  // ready: counted as changed, only the state requests
        // The ready flag is the one difference from the block above. It makes identical entries
        // count as a change and drops the two requests that belong to the start-up chain.
        r.store->SetReadyFlag(0, 1);
        r.store->GetStatusBlock(0)->Links[0] = {1, 3};
        r.store->GetStatusBlock(0)->Links[1] = {2, 4};
        r.Dispatch(TK_SENSOR_LINKS, 0, links);
        EXPECT_TRUE(r.windows.Called("UpdateSensorLinks 0"));
        EXPECT_EQ(r.facade.Calls(), (std::vector<std::string>{"Send 621 0", "Send 631 0"}));
    }
    {
        Replies r;  // a count past the body takes the whole entries only
        // The count claims 16 entries, but after it come three words: one whole pair, 9 and 8, and
        // half of another. The lone 7 is dropped, so entry 1 keeps its zero mask.
        r.Dispatch(TK_SENSOR_LINKS, 0, Body().U32(16).U32(9).U32(8).U32(7));
        EXPECT_EQ(r.store->GetStatusBlock(0)->Links[0].dwAlarmOutMask, 9u);
        EXPECT_EQ(r.store->GetStatusBlock(0)->Links[1].dwAlarmOutMask, 0u);
        EXPECT_TRUE(r.windows.Called("UpdateSensorLinks 0"));
    }
}

TEST(StatusReplies, StorageRecordMakesTheSiteReadyOnce) {
    Replies r;
    // Model, capability, current site and selected tile are set before the dispatch because the
    // handler's requests and selection refreshes depend on such state. The second half of the test
    // uses a site with default model and capability, and there the 208 request is absent.
    r.Site(0).Device.dwModelIndex = 5;
    r.Site(0).Device.dwCapability = 0x4000;
    r.store->SetCurrentSite(0);
    r.store->GetTileMap().AssignCameraToTile(0, 0, 0);
    r.store->GetTileMap().SelectTile(0);
    r.Dispatch(TK_SITE_INFO_REPLY, 0, Body().U32(1).U32(2).U32(3));
    EXPECT_EQ(r.store->GetReadyFlag(0), 1);
    EXPECT_EQ(r.facade.Calls(),
              (std::vector<std::string>{"Send 813 0", "Send 208 0", "Send 451 0", "RequestLiveVideo 0"}));
    EXPECT_EQ(r.view.Calls(),
              (std::vector<std::string>{"SendStorageInfo", "RefreshSelection 0", "RefreshSelection 0"}));
    ASSERT_EQ(r.view.StorageRecords().size(), 1u);
    // Byte 8 is the low byte of the third word sent, 3. The body is just 12 bytes long, so a zero
    // at byte 27 shows that the view gets a longer record with the rest cleared.
    EXPECT_EQ(r.view.StorageRecords()[0][8], 3);
    EXPECT_EQ(r.view.StorageRecords()[0][27], 0);
    // A shorter body on the now ready site still reaches the status page as a second storage
    // record, but adds nothing to the four requests.
    r.Dispatch(TK_SITE_INFO_REPLY, 0, Body().U32(1));
    EXPECT_EQ(r.facade.Calls().size(), 4u);  // ready: only the status page
    EXPECT_EQ(r.view.StorageRecords().size(), 2u);

    Replies older;  // models 0..2 ask for the setup user only; outside live mode no video
    older.store->GetTileMap().SetViewMode(1, 0);
    older.Dispatch(TK_SITE_INFO_REPLY, 1, Body());
    EXPECT_EQ(older.facade.Calls(), (std::vector<std::string>{"Send 813 1", "Send 451 1"}));
}

TEST(StatusReplies, TimeRecordWithEqualChangePointsStoresAZoneWithoutDaylightSaving) {
    Replies r;
    r.store->SetCurrentSite(0);
    Body b;
    // The 60 minutes ahead of UTC sit at offset 32 and become a Bias of -60, because Windows
    // defines the bias as UTC minus local time.
    b.Zeros(32).U32(60);                                 // UTC + 1 h
    // The two rules start at offsets 36 and 48 and differ in their second byte, hour and minute.
    // Month and weekday alone make them count as equal.
    b.U8(3).U8(5).U8(0).U8(2).U8(30).Zeros(3).U32(0);    // daylight start
    b.U8(3).U8(1).U8(0).U8(3).U8(15).Zeros(3).U32(-60);  // standard start, same month and weekday
    r.Dispatch(TK_SERVER_TIME_REPLY, 0, b);
    win::TIME_ZONE_INFORMATION zone{};
    ASSERT_TRUE(r.store->GetServerTimeZone(0, &zone));
    EXPECT_EQ(zone.Bias, -60);
    // Both rules emptied and no bias between them: no daylight saving.
    EXPECT_EQ(zone.DaylightBias, 0);
    EXPECT_EQ(zone.StandardBias, 0);
    EXPECT_EQ(zone.DaylightDate.wHour, 0);
    EXPECT_EQ(zone.StandardDate.wMinute, 0);
    ASSERT_EQ(r.view.TimeRecords().size(), 1u);
    const std::vector<uint8_t> record = r.view.TimeRecords()[0];
    EXPECT_NE(win::LoadLE32(record.data() + 24), 0u);  // the PC's time of day at receipt
    // The view's record is emptied as well as the stored zone. Byte 40 held the minute 30 of the
    // first rule, byte 52 the minute 15 of the second, and the word at 56 the bias of -60.
    EXPECT_EQ(record[40], 0);
    EXPECT_EQ(record[52], 0);
    EXPECT_EQ(win::LoadLE32(record.data() + 56), 0u);
}

TEST(NoticeReplies, PerCameraStatesAndSettings) {
    Replies r;
    r.windows.SetResult("IsGdiDrawing", 0);
    // Three bytes cover cameras 0 to 2, and camera 3 keeps its zero state.
    r.Dispatch(TK_EVENT_STATES, 0, std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(r.Site(0).Camera[2].byEventState, 3);
    EXPECT_EQ(r.Site(0).Camera[3].byEventState, 0);
    // Thirty states for a site of 24 cameras; index 23 is the last that is stored.
    r.Dispatch(TK_RECORDING_STATES, 0, std::vector<uint8_t>(30, 1));
    EXPECT_EQ(r.Site(0).byRecording[23], 1);
    EXPECT_TRUE(r.windows.Called("Redraw"));
    // Each camera takes six bytes: width, height, rate and quality. Two entries are sent, so
    // camera 2 stays at zero.
    r.Dispatch(TK_RECORD_SETTINGS, 0, Body().U16(704).U16(480).U8(15).U8(4).U16(352).U16(240).U8(5).U8(1));
    EXPECT_EQ(r.Site(0).Camera[0].wWidth, 704);
    EXPECT_EQ(r.Site(0).Camera[0].byFrameRate, 15);
    EXPECT_EQ(r.Site(0).Camera[1].byQuality, 1);
    EXPECT_EQ(r.Site(0).Camera[2].wHeight, 0);
    EXPECT_EQ(r.facade.Posts(),
              (std::vector<clienthost::RecordedPost>{{kServerEvent, 0x4008, 0}, {kServerEvent, 0x4000, 0}}));
}

TEST(NoticeReplies, VideoPresenceMovesTilesAndTellsTheSetupPreview) {
    Placed p(4);
    testutil::RecordingTarget frame;
    // Camera 1 is the one shown in the setup preview, so the messages below concern it and no
    // other camera.
    p.r.view.SetSetupFrame(frame.GetSafeHwnd(), 1);
    p.r.store->SetCurrentSite(0);
    p.r.Site(0).Camera[3].byCovert = 1;
    p.r.store->SetUserLevel(0, 2);
    CTileMap& tiles = p.r.store->GetTileMap();
    for (int t = 0; t < 4; ++t) tiles.SetTileState(t, TILE_STATE_VIDEO);
    // Bits 0 and 3 are set, so cameras 1 and 2 have lost video. Camera 3 has video, but it is
    // covert and level 2 may not see it, so its tile turns covert.
    p.r.Dispatch(TK_VIDEO_PRESENCE, 0, Body().U32(0b1001));
    EXPECT_EQ(tiles.GetTileState(0), TILE_STATE_VIDEO);
    EXPECT_EQ(tiles.GetTileState(1), TILE_STATE_CAMERA_OFF);
    EXPECT_EQ(tiles.GetTileState(3), TILE_STATE_COVERT);
    EXPECT_EQ(p.r.Site(0).Camera[1].byCameraOff, 1);
    EXPECT_TRUE(p.r.windows.Called("InvalidateChannel 1 0"));
    EXPECT_FALSE(p.r.windows.Called("InvalidateChannel 0 0"));
    EXPECT_EQ(frame.Count(WM_SETUP_PREVIEW_READY), 0u);  // not in remote setup

    p.r.frame.m_nScreenMode.store(SCREEN_REMOTE_SETUP);
    p.r.Dispatch(TK_VIDEO_PRESENCE, 0, Body().U32(0b0010));
    p.r.Dispatch(TK_NO_VIDEO, 0, Body().U32(1));
    p.r.Dispatch(TK_NO_VIDEO, 0, Body().U32(24));  // no such camera
    ASSERT_TRUE(frame.WaitFor(WM_SETUP_PREVIEW_READY, 2));
    // The first value is the camera, the second is 2 when it has video and 1 when it has none.
    // Comparing the whole list also shows that camera 24 caused no message.
    EXPECT_EQ(frame.Of(WM_SETUP_PREVIEW_READY), (std::vector<testutil::RecordingTarget::Message>{
                                                    {WM_SETUP_PREVIEW_READY, 1, 2}, {WM_SETUP_PREVIEW_READY, 1, 1}}));
    EXPECT_EQ(p.r.Site(0).Camera[1].byCameraOff, 1);
}

TEST(NoticeReplies, NoVideoRepaintsItsTileUnlessItIsTheOneTilePlayback) {
    Placed p(4);
    CTileMap& tiles = p.r.store->GetTileMap();
    // A key frame is marked as seen first, so that the zero read below proves the notice resets
    // it.
    tiles.SetKeyFrameSeen(2, 1);
    p.r.Dispatch(TK_NO_VIDEO, 0, Body().U32(2));
    EXPECT_EQ(tiles.GetTileState(2), TILE_STATE_CAMERA_OFF);
    EXPECT_TRUE(p.r.windows.Called("InvalidateChannel 2 0"));
    EXPECT_EQ(tiles.GetKeyFrameSeen(2), 0u);
    // Tile 1 becomes the one-tile playback before its camera reports no video, and the repaint
    // must then be left out.
    tiles.SetPlaybackTile(1, 0, 1);
    p.r.Dispatch(TK_NO_VIDEO, 0, Body().U32(1));
    EXPECT_FALSE(p.r.windows.Called("InvalidateChannel 1 0"));
}

TEST(NoticeReplies, DiskEmapAndCallUpNotices) {
    Replies r;
    // Site 1 is dispatched so that it can be told apart from a default of 0. The disk posts carry
    // the site in the first parameter, the call-up in the second. The call-up bytes 1, 2, 3, 0 are
    // packed with the first one highest, giving 0x01020300.
    r.Dispatch(TK_HDD_DAMAGED, 1, Body().U32(6));
    r.Dispatch(TK_HDD_CHANGED, 1, Body());
    r.Dispatch(TK_CALL_UP, 1, Body().U32(0).U8(1).U8(2).U8(3).U8(0));
    EXPECT_EQ(r.facade.Posts(),
              (std::vector<clienthost::RecordedPost>{
                  {WM_HDD_DAMAGED, 1, 6}, {WM_HDD_CONFIG_CHANGED, 1, 0}, {WM_FAVORITE_CALLUP, 0x01020300, 1}}));
    // Six notices give three calls. The view gets the site, then the last word, then the first, so
    // 3, 1, 1000 becomes 1 1000 3. Motion is accepted with exactly two words: twelve bytes are
    // ignored, and so is a video loss notice of four.
    r.Dispatch(TK_EMAP_ALARM_IN, 1, Body().U32(3).U32(1).U32(1000));
    r.Dispatch(TK_EMAP_ALARM_IN, 1, Body().U32(3).U32(0).U32(1000));  // zero second word
    r.Dispatch(TK_EMAP_MOTION, 1, Body().U32(5).U32(1001));
    r.Dispatch(TK_EMAP_MOTION, 1, Body().U32(5).U32(1001).U32(0));  // twelve bytes
    r.Dispatch(TK_EMAP_VIDEO_LOSS, 1, Body().U32(6).U32(1002));
    r.Dispatch(TK_EMAP_VIDEO_LOSS, 1, Body().U32(6));
    EXPECT_EQ(r.view.Calls(), (std::vector<std::string>{"NotifyHollinAlarmIn 1 1000 3", "NotifyHollinMotion 1 1001 5",
                                                        "NotifyHollinVideoLoss 1 1002 6"}));
}

}  // namespace
