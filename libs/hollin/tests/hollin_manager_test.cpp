// The e-map window: events, the log, the blink, the view and the live panel.
#include "libs/hollin/tests/emap_fixture.h"

#include "platform/win/shared_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace hollin;
using hollin_test::EmapFixture;
using hollin_test::Icon;
using hollin_test::kSite;

// The icons are listed as plain tuples because elements of an initializer_list are const, and a
// unique_ptr cannot be moved out of one. Each tuple is kind, zero-based index, x and y.
std::vector<std::unique_ptr<S_HOLLIN_ICON>> Icons(
    std::initializer_list<std::tuple<uint16_t, uint32_t, int, int>> list) {
    std::vector<std::unique_ptr<S_HOLLIN_ICON>> icons;
    for (const auto& [kind, index, x, y] : list) icons.push_back(Icon(kind, index, x, y));
    return icons;
}

TEST(HollinManager, AlarmInputsOutsideSixteenAreIgnoredAndZeroIsAlarmOne) {
    EmapFixture f;
    f.emap->OnAlarmIn(nullptr);
    // Inputs run from 0 to 15, so 16 is the first one refused. Neither it nor the null event may
    // leave a row in the log.
    f.emap->OnAlarmIn(EmapFixture::Event(kSite, 16));
    EXPECT_EQ(f.emap->EventLog().GetItemCount(), 0);
    f.emap->OnAlarmIn(EmapFixture::Event(kSite, 0));
    ASSERT_EQ(f.emap->EventLog().GetItemCount(), 1);
    EXPECT_EQ(f.emap->EventLog().GetItemText(0, 3), "Lobby");
    EXPECT_EQ(f.emap->EventLog().GetItemText(0, 4), "Sensor In 01");
    EXPECT_EQ(f.emap->EventLog().GetItemText(0, 5), "Alarm In");
    EXPECT_EQ(f.emap->EventLog().GetItemImage(0), LOG_IMAGE_ALARM_IN);
    EXPECT_EQ(f.ShownChannels(1), (std::vector<int>{2}));  // sensor 1 shows camera 2
    EXPECT_EQ(f.emap->GetPictureState(), HOLLIN_PICTURE_LIVE);
    // An unknown site still logs a row and asks for no camera.
    f.emap->OnAlarmIn(EmapFixture::Event(99, 3));
    EXPECT_EQ(f.emap->EventLog().GetItemText(1, 4), "");
    // The alarm of the unknown site has an empty device name and asks for channel 0, whereas real
    // channels count from one.
    EXPECT_EQ(f.ShownChannels(2).back(), 0);
}

TEST(HollinManager, MotionLogsEachChannelAndShowsTheHighest) {
    EmapFixture f;
    // Motion is taken only from a site with something placed, so one icon is needed first. It need
    // not be the camera that moved: Cam 24 has no icon and is logged all the same.
    f.AddMap(u"Ground", Icons({{HOLLIN_KIND_CAMERA, 0, 100, 50}}), 0);
    // The event value is a bit mask of channels, with bit 0 for Cam 01 and bit 23 for Cam 24.
    // Three bits are set but two rows appear, and the picture goes to the highest valid channel,
    // 24.
    f.emap->OnEventMotion(EmapFixture::Event(kSite, (1u << 0) | (1u << 23) | (1u << 24)));
    ASSERT_EQ(f.emap->EventLog().GetItemCount(), 2);  // bit 24 is no channel
    EXPECT_EQ(f.emap->EventLog().GetItemText(0, 4), "Cam 01");
    EXPECT_EQ(f.emap->EventLog().GetItemText(1, 4), "Cam 24");
    EXPECT_EQ(f.emap->EventLog().GetItemText(1, 5), "Motion");
    EXPECT_EQ(f.ShownChannels(1), (std::vector<int>{24}));
    // A site with nothing placed is not an e-map site: dropped.
    f.emap->OnEventMotion(EmapFixture::Event(7, 1));
    f.emap->OnVideoLoss(EmapFixture::Event(kSite, 1u << 4));
    // Two motion rows and one video loss make 3, which also shows that site 7 added nothing.
    EXPECT_EQ(f.emap->EventLog().GetItemCount(), 3);
    EXPECT_EQ(f.emap->EventLog().GetItemText(2, 5), "Video Loss");
}

TEST(HollinManager, AnIconBlinksForTheOperationTimeAndLaterEventsAreOnlyLogged) {
    EmapFixture f;
    // The middle value is the operation time. At 1 the blink lasts the ten ticks counted below.
    f.emap->Settings().SetStored(1, 1, 25);
    S_HOLLIN_INFO& map =
        f.AddMap(u"Ground", Icons({{HOLLIN_KIND_CAMERA, 0, 100, 50}, {HOLLIN_KIND_CAMERA, 1, 200, 50}}), 0);
    ui::CWnd* first = map.icons[0]->pWnd;
    ASSERT_NE(first, nullptr);
    f.emap->OnEventMotion(EmapFixture::Event(kSite, 1));
    EXPECT_EQ(f.emap->GetBlinkWindow(), first);
    f.emap->OnEventMotion(EmapFixture::Event(kSite, 2));
    EXPECT_EQ(f.emap->EventLog().GetItemCount(), 2);
    EXPECT_EQ(f.emap->GetBlinkWindow(), first);  // the second did not blink
    std::string seen;
    // Ticks are sent by hand, so no real time passes. Odd ticks hide the icon and even ones show
    // it, so the tenth leaves it visible and the count back at 0.
    for (int tick = 0; tick < 10; ++tick) {
        f.emap->OnTimer(HOLLIN_TIMER_BLINK);
        seen += first->IsWindowVisible() ? 'S' : 'h';
    }
    EXPECT_EQ(seen, "hShShShShS");
    EXPECT_EQ(f.emap->GetBlinkTicks(), 0);
}

TEST(HollinManager, ClickingAnAlarmRowBlinksItsSensorAndShowsItsCamera) {
    EmapFixture f;
    f.emap->Settings().SetStored(1, 1, 25);
    S_HOLLIN_INFO& map = f.AddMap(u"Ground", Icons({{HOLLIN_KIND_SENSOR, 6, 100, 50}}), 0);
    f.emap->OnAlarmIn(EmapFixture::Event(kSite, 6));
    ASSERT_EQ(f.emap->EventLog().GetItemText(0, 4), "Sensor In 07");
    // The alarm itself has started a blink. Ten ticks run it out, so the blink seen after the
    // click can come only from the click.
    for (int tick = 0; tick < 10; ++tick) f.emap->OnTimer(HOLLIN_TIMER_BLINK);
    ASSERT_EQ(f.emap->GetBlinkTicks(), 0);
    // Moves the state off live, so that the live state checked at the end is the click's doing.
    f.emap->OnViewUpdate(7, HOLLIN_PICTURE_LOGO);
    f.emap->OnLogRowClick(0);
    EXPECT_EQ(f.emap->GetBlinkWindow(), map.icons[0]->pWnd);
    EXPECT_EQ(f.emap->GetBlinkTicks(), 1);
    EXPECT_EQ(f.ShownChannels(2), (std::vector<int>{8, 8}));  // sensor 7 shows camera 8
    // The live camera is an index while the channels shown count from one: sensor index 6 is
    // Sensor In 07, which shows channel 8, and that is camera 7.
    EXPECT_EQ(f.emap->GetLiveCamera(), 7);
    EXPECT_EQ(f.emap->GetLiveSite(), kSite);
    EXPECT_EQ(f.emap->GetPictureState(), HOLLIN_PICTURE_LIVE);
}

TEST(HollinManager, DeleteListRemovesTheCheckedRows) {
    EmapFixture f;
    for (uint32_t v = 0; v < 3; ++v) f.emap->OnAlarmIn(EmapFixture::Event(kSite, v));
    // Row 1 is Sensor In 02. Once it is gone the third alarm moves up into row 1, and the picture
    // returns to the logo.
    f.emap->EventLog().SetCheck(1, TRUE);
    f.emap->OnDeleteList();
    ASSERT_EQ(f.emap->EventLog().GetItemCount(), 2);
    EXPECT_EQ(f.emap->EventLog().GetItemText(1, 4), "Sensor In 03");
    EXPECT_EQ(f.emap->GetPictureState(), HOLLIN_PICTURE_LOGO);
}

TEST(HollinManager, DivisionButtonsAndDoubleClickChooseTheShownCanvases) {
    EmapFixture f;
    EXPECT_EQ(f.ShownCanvases().size(), 16u);
    f.emap->OnDivision(ID_HOLLIN_DIVISION4);
    EXPECT_EQ(f.ShownCanvases(), (std::vector<int>{0, 1, 2, 3}));
    // Pressing the same division again turns to the next page of four, and after the last page it
    // wraps to canvas 0.
    for (int page : {4, 8, 12, 0}) {
        f.emap->OnDivision(ID_HOLLIN_DIVISION4);
        EXPECT_EQ(f.ShownCanvases().front(), page);
    }
    f.emap->OnDivision(ID_HOLLIN_DIVISION9);
    EXPECT_EQ(f.ShownCanvases().front(), 0);
    f.emap->OnDivision(ID_HOLLIN_DIVISION9);
    // Sixteen canvases do not make two full pages of nine, so the second page starts at 16 - 9 = 7
    // and shows canvases 7 and 8 again.
    EXPECT_EQ(f.ShownCanvases(), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15}));

    f.emap->OnDivision(ID_HOLLIN_DIVISION16);
    f.AddMap(u"Ground", {}, 5);
    // A double click shows the one canvas alone, and a second goes back to the division in use
    // before, with the view starting at canvas 0.
    f.emap->OnCanvasDoubleClick(f.CanvasCentre(5));
    EXPECT_EQ(f.ShownCanvases(), (std::vector<int>{5}));
    f.emap->OnCanvasDoubleClick(f.CanvasCentre(5));
    EXPECT_EQ(f.ShownCanvases().size(), 16u);
    EXPECT_EQ(f.emap->View().first, 0);
}

TEST(HollinManager, IconsArePlacedForTheCanvasAndDivision) {
    EmapFixture f;
    S_HOLLIN_INFO& map = f.AddMap(u"Ground", Icons({{HOLLIN_KIND_CAMERA, 0, 100, 50}}), 0);
    ui::RECT client{};
    f.emap->Canvas(0).GetClientRect(&client);
    ui::RECT r{};
    map.icons[0]->pWnd->GetWindowRect(&r);
    f.emap->Canvas(0).ScreenToClient(&r);
    // The expected place is computed from the canvas's real client size, so the check holds for
    // whatever size the window gets. The icon's window rectangle is turned from screen to canvas
    // coordinates to match.
    const ui::RECT expected =
        PlaceIconOnCanvas(100, 50, client.right, client.bottom, 400, 300, 16, ID_HOLLIN_DIVISION16);
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right, expected.right);
}

TEST(HollinManager, AMapDroppedOnItsOwnCanvasChangesNothing) {
    EmapFixture f;
    S_HOLLIN_INFO& map = f.AddMap(u"Ground", Icons({{HOLLIN_KIND_CAMERA, 0, 100, 50}}), 2);
    ui::CWnd* window = map.icons[0]->pWnd;
    f.emap->MapList().SetCurSel(0);
    *f.emap->DragFlag() = true;
    f.emap->OnMapDrop(f.CanvasCentre(2));
    EXPECT_EQ(f.emap->Canvas(2).GetMap(), &map);
    // The same window pointer shows that the icon was left alone and not taken down and built
    // again.
    EXPECT_EQ(map.icons[0]->pWnd, window);
    // Onto another canvas: it moves there.
    *f.emap->DragFlag() = true;
    f.emap->OnMapDrop(f.CanvasCentre(6));
    EXPECT_EQ(f.emap->Canvas(6).GetMap(), &map);
    EXPECT_EQ(f.emap->Canvas(2).GetMap(), nullptr);
    EXPECT_EQ(f.emap->View().selected, 6);
}

TEST(HollinManager, AnOversizedPictureHeadShowsNoSignal) {
    const std::string name = "HollinMemMapTest";
    // INVALID_HANDLE_VALUE asks for named memory with no file behind it. It must exist before the
    // fixture, which is given its name, and it is 4096 bytes long while the first header claims
    // 6,000,000.
    win::HANDLE memory =
        win::CreateFileMapping(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(memory, nullptr);
    auto* head = static_cast<tagSharedFrameHeader*>(win::MapViewOfFile(memory, win::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(head, nullptr);
    *head = tagSharedFrameHeader{2000u * 1000u * 3u, 2000, -1000, 0};  // far past the 4 KB mapping
    {
        EmapFixture f(name);
        // The alarm turns the panel live; the live timer then reads the shared memory. Its camera
        // is channel 2, index 1, the one later reported as having lost its video.
        f.emap->OnAlarmIn(EmapFixture::Event(kSite, 0));
        f.emap->OnTimer(HOLLIN_TIMER_LIVE);
        const QImage& frame = f.emap->LivePanel().GetFrame();
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(QColor(frame.pixel(frame.width() / 2, frame.height() / 2)), QColor(90, 90, 90));
        // A picture that fits is drawn.
        *head = tagSharedFrameHeader{8u * 4u * 3u, 8, -4, 0};
        // The pixels start after the 16-byte header. A row of 8 pixels takes 24 bytes, already a
        // multiple of 4, so the picture is 96 bytes without padding, and all at 200 give an even
        // grey.
        std::memset(reinterpret_cast<uint8_t*>(head) + 16, 200, 8 * 4 * 3);
        f.emap->OnTimer(HOLLIN_TIMER_LIVE);
        EXPECT_EQ(QColor(f.emap->LivePanel().GetFrame().pixel(frame.width() / 2, frame.height() / 2)),
                  QColor(200, 200, 200));
        // The host says the camera lost its video.
        f.emap->OnViewUpdate(1, HOLLIN_PICTURE_VIDEO_LOSS);
        f.emap->OnTimer(HOLLIN_TIMER_LIVE);
        EXPECT_EQ(QColor(f.emap->LivePanel().GetFrame().pixel(4, 4)), QColor(160, 20, 20));
    }
    // The view is released after the block has ended the fixture, so no panel is left that could
    // still read from it.
    win::UnmapViewOfFile(head);
    win::CloseHandle(memory);
}

TEST(HollinManager, IsHollinSiteFollowsTheMappedFlags) {
    EmapFixture f;
    EXPECT_EQ(f.emap->IsHollinSite(kSite), 0);
    // Sensor 15 is the last valid input, and the map stands on no canvas. The site counts as soon
    // as one of its devices is placed on a map, shown or not.
    f.AddMap(u"Ground", Icons({{HOLLIN_KIND_SENSOR, 15, 10, 10}}), -1);
    EXPECT_EQ(f.emap->IsHollinSite(kSite), 1);
    EXPECT_EQ(f.emap->IsHollinSite(4), 0);
    f.emap->MapList().SetCurSel(0);
    // Deleting the selected map also clears the flags of its icons, which is why the site stops
    // counting.
    f.emap->OnDeleteHollinLayout();
    EXPECT_EQ(f.emap->IsHollinSite(kSite), 0);
    EXPECT_TRUE(f.emap->Maps().empty());
}

}  // namespace
