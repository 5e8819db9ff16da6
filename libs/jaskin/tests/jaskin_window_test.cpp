// The multi-window as its host drives it: opened on the library test host's
// frame with an output map, telling the host of its layout and of closing,
// its tool bar, keys, full screen and the feed calls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstring>

#include "libs/jaskin/jaskin.h"
#include "libs/jaskin/jaskin_dlg.h"
#include "libs/jaskin/osd_fields.h"
#include "platform/ui/gui_thread.h"
#include "testing/lib_host/host_frame.h"
#include "testing/lib_host/jaskin_host.h"
#include "testing/support/language_folder.h"
#include "testing/support/screenshot.h"
#include "libs/jaskin/tests/area_fixture.h"

namespace {

using jaskin::CJaskinDlg;
using jaskin_test::FlatPicture;
using jaskin_test::IsGrey;

// The words are read as bytes in memory order, one per pane, so the byte order of the machine does
// not matter.
std::vector<int> VisiblePanes(const std::array<uint32_t, 9>& words) {
    std::vector<int> panes;
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    for (int pane = 0; pane < 36; ++pane)
        if (bytes[pane]) panes.push_back(pane);
    return panes;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// Each test gets a freshly opened window. The members' order matters: the working folder is made
// first and goes last, and the frame outlives the host that was given it.
class JaskinWindow : public ::testing::Test {
protected:
    JaskinWindow() {
        // The language file and the bitmaps have to be in the working folder before Open, which is
        // given a path relative to it.
        testutil::InstallEnglishLanguage(std::filesystem::current_path());
        jaskin_test::InstallPaneImages();
        frame.Create("host", 200, 100);
        host = std::make_unique<libhost::CJaskinHost>(frame);
        EXPECT_TRUE(host->Open(u"Language\\English.ini", libhost::MakeOutputMap()));
        // Finds the dialog behind the host's interface pointer. The pointer is borrowed, and is
        // null if the window is of another class, which the first test asserts against.
        dialog = dynamic_cast<CJaskinDlg*>(ui::CWnd::FromHandle(host->Jaskin()->GetSafeHwnd()));
        // Opening brings two layout notices. Both are waited for here, so that a test counting
        // from Layouts() does not take a late one for its own.
        frame.WaitFor(jaskin::WM_JASKIN_LAYOUT, 2);
    }
    ~JaskinWindow() override { host.reset(); }

    // Read this before the action under test: NextLayout waits for the total to reach `before` +
    // 1, so a count taken afterwards could already include the notice.
    size_t Layouts() const { return frame.Count(jaskin::WM_JASKIN_LAYOUT); }
    // Waits for the notice that follows `before` notices and returns the host's copy.
    std::vector<int> NextLayout(size_t before) {
        EXPECT_TRUE(frame.WaitFor(jaskin::WM_JASKIN_LAYOUT, before + 1));
        return VisiblePanes(host->Layout());
    }
    // Returns a copy made under the lock, so a test can read it at leisure. It is a snapshot:
    // after a further change it has to be fetched again.
    jaskin::CDivisionLayout Layout() {
        std::lock_guard lock(dialog->Shared().lock);
        return dialog->Shared().layout;
    }
    // Hands the key straight to PreTranslateMessage without the message queue. TRUE means the
    // dialog has dealt with the key and it goes no further.
    win::BOOL Key(win::WPARAM key) {
        ui::MSG msg{dialog->m_hWnd, win::WM_KEYDOWN, key, 0, 0, {0, 0}};
        return dialog->PreTranslateMessage(&msg);
    }

    testutil::WorkingFolder work;
    libhost::CHostFrame frame;
    std::unique_ptr<libhost::CJaskinHost> host;
    CJaskinDlg* dialog = nullptr;
};

TEST_F(JaskinWindow, OpensWithSixteenPanesItsTitleAndTooltips) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(VisiblePanes(host->Layout()), Range(0, 15));
    const auto notice = frame.Of(jaskin::WM_JASKIN_LAYOUT).back();
    // The notice carries the address of the live map inside the dialog, not of a copy, so the
    // dialog must outlive any notice still on its way.
    EXPECT_EQ(notice.wParam, reinterpret_cast<win::WPARAM>(dialog->Shared().layout.m_visible));
    EXPECT_EQ(notice.lParam, 0);
    EXPECT_EQ(dialog->GetWindowText(), QStringLiteral("Live 2"));
    EXPECT_EQ(dialog->GetTooltipText(0), u"Full Screen");
    EXPECT_EQ(dialog->GetTooltipText(4), u"16 Channels");
    EXPECT_EQ(dialog->GetTooltipText(9), u"10 Channels");
    EXPECT_EQ(dialog->GetToolBar().GetCount(), 11);
    const jaskin::CDivisionLayout l = Layout();
    EXPECT_EQ(l.m_nDivision, 16);
    EXPECT_EQ(l.m_nPage, 1);
    // Below the 45-pixel tool bar the area takes the rest of the 721 x 586 client: 586 - 45 = 541
    // rows.
    EXPECT_EQ(l.m_rcAreaInWindow.top, jaskin::kToolBarHeight);
    EXPECT_EQ(l.m_rcAreaInWindow.right, jaskin::kClientWidth);
    EXPECT_EQ(l.m_rcAreaInWindow.bottom, jaskin::kClientHeight);
}

TEST_F(JaskinWindow, ClosingOnlyTellsTheHost) {
    dialog->SendMessage(win::WM_CLOSE);
    ASSERT_TRUE(frame.WaitFor(jaskin::WM_JASKIN_CLOSED));
    EXPECT_EQ(frame.Of(jaskin::WM_JASKIN_CLOSED)[0], (libhost::CHostFrame::Message{jaskin::WM_JASKIN_CLOSED, 0, 0}));
    // Closing leaves the window in existence; hiding it is the host's answer to the notice. That
    // is why the dialog pointer stays valid for the second Open.
    EXPECT_TRUE(dialog->IsWindow());
    EXPECT_FALSE(dialog->IsWindowVisible()) << "the host hid it";
    EXPECT_FALSE(host->IsOpen());
    // Opened again: the same window.
    const win::HWND window = dialog->m_hWnd;
    ASSERT_TRUE(host->Open(u"Language\\English.ini", libhost::MakeOutputMap()));
    EXPECT_EQ(host->Jaskin()->GetSafeHwnd(), window);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(JaskinWindow, EnterNeverClosesEscapeOnlyLeavesFullScreen) {
    EXPECT_TRUE(Key(ui::VK_RETURN));
    EXPECT_TRUE(Key(ui::VK_ESCAPE));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_FALSE(dialog->IsFullScreen());
    // The argument asks for a repaint and is not the wanted state: the call switches between full
    // screen and normal.
    dialog->SetFullScreen(true);
    ASSERT_TRUE(dialog->IsFullScreen());
    EXPECT_TRUE(Key(ui::VK_RETURN));
    EXPECT_TRUE(dialog->IsFullScreen());
    EXPECT_TRUE(Key(ui::VK_ESCAPE));
    EXPECT_FALSE(dialog->IsFullScreen());
    // The close notice is posted, so the queue has to run before counting; otherwise the zero
    // below would hold even with a notice waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.Count(jaskin::WM_JASKIN_CLOSED), 0u);
}

TEST_F(JaskinWindow, FullScreenHidesTheToolBarAndGivesTheAreaTheWholeWindow) {
    dialog->GetToolBar().ClickButton(jaskin::ID_FULL_SCREEN);
    ASSERT_TRUE(dialog->IsFullScreen());
    win::RECT client;
    // Measured after the switch, because full screen changes the size of the client area that the
    // video area has to fill.
    dialog->GetClientRect(&client);
    jaskin::CDivisionLayout l = Layout();
    EXPECT_EQ(l.m_nMode, jaskin::kModeFullScreen);
    EXPECT_EQ(l.m_rcAreaInWindow.top, 0);
    EXPECT_EQ(l.m_rcAreaInWindow.bottom, client.bottom);
    EXPECT_FALSE(dialog->GetToolBar().IsWindowVisible());
    // The right button on the area leaves it.
    dialog->GetVideoArea()->SendMessage(win::WM_RBUTTONDOWN, 0, ui::MAKELPARAM(10, 10));
    EXPECT_FALSE(dialog->IsFullScreen());
    l = Layout();
    EXPECT_EQ(l.m_nMode, jaskin::kModeNormal);
    EXPECT_EQ(l.m_rcAreaInWindow.top, jaskin::kToolBarHeight);
    EXPECT_TRUE(dialog->GetToolBar().IsWindowVisible());
}

TEST_F(JaskinWindow, DivisionButtonsChangeThePageOrTheDivision) {
    ui::CToolBar& bar = dialog->GetToolBar();
    size_t before = Layouts();
    ASSERT_TRUE(bar.ClickButton(jaskin::ID_DIVISION_10));
    EXPECT_EQ(NextLayout(before), Range(0, 9));
    before = Layouts();
    bar.ClickButton(jaskin::ID_DIVISION_10);  // the current division again: its next page
    EXPECT_EQ(NextLayout(before), Range(10, 19));
    before = Layouts();
    bar.ClickButton(jaskin::ID_DIVISION_36);
    EXPECT_EQ(NextLayout(before), Range(0, 35));
    before = Layouts();
    // A notice that fails to come cannot be waited for. So a second one is asked for with
    // ChangeMWindowChannel, and the total of `before` + 1 shows that the button itself posted
    // none.
    bar.ClickButton(jaskin::ID_DIVISION_36);  // 36 never pages
    host->Jaskin()->ChangeMWindowChannel();
    EXPECT_EQ(NextLayout(before), Range(0, 35));
    EXPECT_EQ(Layouts(), before + 1) << "only the notice asked for";
    EXPECT_EQ(Layout().m_nPage, 1);
}

TEST_F(JaskinWindow, TheOutputMapReplacesThePanesAndANegativeStartStillGivesChannels) {
    host->Jaskin()->SetDivisionScreen(jaskin::ID_DIVISION_9, TRUE);
    // Moves to page 2 first, so that the return to page 1 after the new map can be seen.
    host->Jaskin()->OnNextScreen();
    // Channels run on from the start and wrap at 64: pane 0 gets -3 + 64 = 61, pane 3 gets 0 and
    // pane 35 gets 32.
    tagMWindowInfo map = libhost::MakeOutputMap(-3);
    map.entries[4].state = TILE_STATE_CAMERA_OFF;
    const size_t before = Layouts();
    host->Jaskin()->UpdateMWindowInfo(&map);
    EXPECT_EQ(NextLayout(before), Range(0, 8)) << "back to page 1";
    const jaskin::CDivisionLayout l = Layout();
    EXPECT_EQ(l.m_paneMap[0].channel, 61);
    EXPECT_EQ(l.m_paneMap[3].channel, 0);
    EXPECT_EQ(l.m_paneMap[35].channel, 32);
    EXPECT_EQ(l.m_paneMap[4].state, TILE_STATE_CAMERA_OFF);
    EXPECT_EQ(std::memcmp(&l.m_osd[7], &map.osd[7], sizeof map.osd[7]), 0);
    EXPECT_EQ(l.m_nSelectedPane, -1);
}

TEST_F(JaskinWindow, LeavingPlaybackDropsTheKeptPicture) {
    tagOSDInfo osd = libhost::MakeOutputMap().osd[0];
    // The pane's record has to say playback before the recorded picture is fed, since it is the
    // change of this byte from 1 to 0 that later drops the picture.
    reinterpret_cast<uint8_t*>(&osd)[jaskin::OSD_PLAYBACK] = 1;
    host->Jaskin()->SetOsdInfo(0, &osd);
    const auto picture = FlatPicture(352, 240, 200);
    host->Jaskin()->SetVideoData(0, picture.data(), 352, 240, 1700000000, 1);
    ASSERT_TRUE(dialog->GetVideoArea()->HasKeptPicture());
    host->Jaskin()->SetOsdInfo(0, &osd);  // still playing back
    EXPECT_TRUE(dialog->GetVideoArea()->HasKeptPicture());
    reinterpret_cast<uint8_t*>(&osd)[jaskin::OSD_PLAYBACK] = 0;
    host->Jaskin()->SetOsdInfo(0, &osd);
    EXPECT_FALSE(dialog->GetVideoArea()->HasKeptPicture());
}

TEST_F(JaskinWindow, ATileStateRepaintsItsPane) {
    host->Jaskin()->UpdateMWindowDisplaymap(2, TILE_STATE_CAMERA_OFF);
    const jaskin::CDivisionLayout l = Layout();
    EXPECT_EQ(l.m_paneMap[2].state, TILE_STATE_CAMERA_OFF);
    const QImage shown = dialog->GetVideoArea()->GetPicture();
    // On page 1 slot and pane numbers agree, so slot 2 is the pane just changed and slot 1 an
    // untouched neighbour to compare with.
    auto centre = [&](int slot) {
        const win::RECT& r = l.m_rcSlots[slot];
        return shown.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    EXPECT_NE(centre(2), centre(1)) << "the loss image, not the no-signal one";
    // These two calls have no expectation: they only have to return without touching a pane.
    host->Jaskin()->UpdateMWindowDisplaymap(36, TILE_STATE_CAMERA_OFF);  // no such pane
    host->Jaskin()->UpdateMWindowDisplaymap(-1, TILE_STATE_CAMERA_OFF);
}

TEST_F(JaskinWindow, FramesFromTheWorkerFillTheVisiblePanes) {
    libhost::CPictureSource source(704, 480);
    // The feed runs off the GUI thread, as in the host, where a display worker delivers the
    // pictures.
    ASSERT_TRUE(libhost::RunOnWorker([&] { host->FeedFrame(source, 0); }));
    const jaskin::CDivisionLayout l = Layout();
    for (int pane = 0; pane < 16; ++pane) EXPECT_TRUE(l.m_bHasPicture[pane]) << pane;
    // Pane 16 is the first one off the page, so it must stay without a picture.
    EXPECT_FALSE(l.m_bHasPicture[16]);
    testutil::SaveScreenshot(dialog->m_hWnd, "jaskin-16");
    const size_t before = Layouts();
    host->Jaskin()->SetDivisionScreen(jaskin::ID_DIVISION_36, TRUE);
    // Waits until the host has copied the new map, so that the second frame is fed with all 36
    // panes visible to it.
    NextLayout(before);
    ASSERT_TRUE(libhost::RunOnWorker([&] { host->FeedFrame(source, 1); }));
    EXPECT_TRUE(Layout().m_bHasPicture[35]);
    ui::GuiWaitFor([&] { return !ui::GrabImage(dialog->m_hWnd).isNull(); }, 1000);
    testutil::SaveScreenshot(dialog->m_hWnd, "jaskin-36");
}

// No window is ever created here, so the dialog is not initialised. Each value fed differs from
// the default, so a call that got through would show: channel 5 instead of 0, items 3 instead of
// 127.
TEST(JaskinBeforeCreation, FeedCallsAreIgnoredButTileStatesKept) {
    CJaskinDlg dialog(0, u"", nullptr);
    const auto picture = FlatPicture(352, 240, 128);
    dialog.SetVideoData(0, picture.data(), 352, 240, 0, 0);
    tagOSDInfo osd{};
    osd.covert = 1;
    dialog.SetOsdInfo(0, &osd);
    dialog.SetOsdMenuInfo(3);
    const tagMWindowInfo map = libhost::MakeOutputMap(5);
    dialog.UpdateMWindowInfo(&map);
    dialog.UpdateMWindowDisplaymap(2, TILE_STATE_CAMERA_OFF);
    // Read without the lock, which is enough here because no other thread knows this dialog.
    const jaskin::CDivisionLayout& l = dialog.Shared().layout;
    EXPECT_FALSE(l.m_bHasPicture[0]);
    EXPECT_EQ(l.m_osd[0].covert, 0);
    EXPECT_EQ(l.m_paneMap[0].channel, 0);
    EXPECT_EQ(dialog.OsdItems(), 127u);
    EXPECT_EQ(l.m_paneMap[2].state, TILE_STATE_CAMERA_OFF);
}

}  // namespace
