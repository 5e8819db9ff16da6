// Pause in search mode holds the picture and the pane's time at once, while
// the recorder still answers the requests that were under way when the user
// paused; Play then goes on from there.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/core/frame_flags.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"

namespace {

using programtest::kWaitMs;
using programtest::SearchMode;
using P = playback::CControlPaneWnd;

// The requests under way when the user pauses: as many answers as the
// play-out asks for at once.
constexpr int kAnswersUnderWay = 4;

TEST_F(SearchMode, PauseHoldsThePictureWhileAnswersUnderWayComeIn) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    // One camera on the whole display: its sound paces its pictures, and
    // the play-out asks for several pictures ahead.
    ASSERT_TRUE(programtest::ClickToolBarButton(*frame, orvik::ID_SPLIT_FIRST));
    ASSERT_EQ(frame->GetSiteStore().GetTileMap().GetSplitCount(), 1);
    ASSERT_NO_FATAL_FAILURE(programtest::ClickTimeTable(*pane, 9 * 60));
    ASSERT_TRUE(programtest::ClickControl(*pane, P::IDC_PLAY));
    ExpectPlaying("09:00:02", "09:10:00");
    orvik::CPlayEngine* engine = frame->GetPlayback()->GetEngine();
    ASSERT_TRUE(win::PumpWaitFor([&] { return engine->GetPlayoutState() == orvik::PLAYOUT_PLAYING; }, kWaitMs));

    // The recorder stands still for a moment: the requests the play-out
    // sends meanwhile stay unanswered.
    tk_recorder::CTkRecorder& recorder = session->Recorder();
    std::atomic<int>& pending = frame->GetFrameFlags().m_nPendingPlayRequests;
    recorder.Freeze(true);
    recorder.ClearReceived();
    const int pendingBefore = pending.load();
    const bool asked = win::PumpWaitFor([&] { return pending.load() >= pendingBefore + kAnswersUnderWay; }, kWaitMs);
    ASSERT_TRUE(programtest::ClickControl(*pane, P::IDC_PAUSE));
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == orvik::PLAY_PAUSED; }, kWaitMs));
    ASSERT_TRUE(asked) << "the play-out asked for " << pending.load() - pendingBefore << " pictures ahead";

    // What the display shows once it took everything that came before.
    const win::HWND display = frame->GetDisplayWnd()->GetSafeHwnd();
    QImage held = ui::GrabImage(display);
    ASSERT_TRUE(win::PumpWaitFor(
        [&] {
            const QImage now = ui::GrabImage(display);
            const bool same = now == held;
            held = now;
            return same;
        },
        kWaitMs));
    const std::string heldTime = PaneTime();

    // The recorder goes on and answers what was asked before the pause;
    // its query after those answers comes back once the program has taken
    // them all.
    recorder.Freeze(false);
    EXPECT_TRUE(win::PumpWaitFor([&] { return recorder.ReceivedWithCode("343").size() >= kAnswersUnderWay; }, kWaitMs));
    recorder.SendQuery();
    EXPECT_TRUE(win::PumpWaitFor([&] { return !recorder.ReceivedWithCode("240").empty(); }, kWaitMs));
    // The display's work for the last of them.
    win::PumpWaitFor([] { return false; }, 300);
    EXPECT_EQ(PaneTime(), heldTime);
    EXPECT_TRUE(ui::GrabImage(display) == held) << "the picture moved on while paused";
    EXPECT_EQ(frame->GetEngineState(), orvik::PLAY_PAUSED);
    Shot("orvik-search-paused");

    // Play goes on from the held picture.
    ASSERT_TRUE(programtest::ClickControl(*pane, P::IDC_PLAY));
    EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() > heldTime; }, kWaitMs)) << PaneTime();
    Click(P::IDC_STOP);
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == orvik::PLAY_STOPPED; }, kWaitMs));
}

}  // namespace
