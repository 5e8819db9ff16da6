// The library's exports: creation and its messages, the frame time, the
// panel property, deletion, and calls without a pane.
#include "libs/playback/tests/pane_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace playback_test;

// Calls the library's exported functions as a host program would and reads back what the pane
// posts to a notify window. The pane belongs to the library, not to the fixture, so a test creates
// it with Info and the destructor deletes it again. Messages are posted, so they have to be pumped
// before they can be checked; Numbers pumps, returns the message numbers and empties the list for
// the next step.
struct ExportsFixture {
    testutil::WorkingFolder folder;
    std::unique_ptr<CHANNEL_PLAY_BLOCK> block = std::make_unique<CHANNEL_PLAY_BLOCK>();
    HostWindow host;
    testutil::RecordingTarget notify;

    ExportsFixture() {
        std::memset(block.get(), 0, sizeof(*block));
        host.Create(901);
    }
    // The pane goes first, while its parent window, its notify window and the play table it was
    // given still exist. Deleting is harmless when a test has already done it or creation failed.
    ~ExportsFixture() {
        DLL_DeleteControlPane();
        host.DestroyWindow();
    }
    // Hands out a pointer into `block`, which therefore has to outlive the pane.
    tagPaneCreateInfo Info() {
        return {win::RECT{0, 0, 726, 128}, host.GetSafeHwnd(), notify.GetSafeHwnd(), &block->table, 1033};
    }
    std::vector<win::UINT> Numbers() {
        Pump();
        std::vector<win::UINT> out;
        for (const auto& m : notify.messages) out.push_back(m.msg);
        notify.messages.clear();
        return out;
    }
};

TEST(PaneExports, CreatePostsCreatedAndTimeAndDeleteRemovesThePane) {
    ExportsFixture f;
    // ASSERT stops the test here, as the checks below would have no pane to look at.
    ASSERT_EQ(DLL_CreateControlPane(f.Info()), 1);
    Pump();
    // ASSERT again, since the next lines index three messages. Their order is part of the check:
    // enable state, created, time.
    ASSERT_EQ(f.notify.messages.size(), 3u);
    EXPECT_EQ(f.notify.messages[0].msg, WM_PANE_ENABLE_STATE);
    EXPECT_EQ(f.notify.messages[0].wParam, 0u);
    // Copied, because the list is cleared further down while the window handle is still needed.
    const auto created = f.notify.messages[1];
    EXPECT_EQ(created.msg, WM_PANE_CREATED);
    EXPECT_EQ(f.notify.messages[2].msg, WM_PANE_SET_TIME);
    EXPECT_EQ(f.notify.messages[2].lParam, 0);
    EXPECT_EQ(f.notify.messages[2].wParam, created.wParam);
    const auto paneWindow = static_cast<win::HWND>(created.lParam);
    ui::CWnd* pane = ui::CWnd::FromHandle(paneWindow);
    ASSERT_NE(pane, nullptr);
    win::RECT r;
    pane->GetClientRect(&r);
    EXPECT_EQ(ui::RectWidth(r), 726);
    EXPECT_EQ(ui::RectHeight(r), 128);
    f.notify.messages.clear();

    EXPECT_EQ(DLL_DeleteControlPane(), 1);
    // The handle no longer leads to a window object, so the window itself is gone and not just
    // hidden.
    EXPECT_EQ(ui::CWnd::FromHandle(paneWindow), nullptr);
    // Deleting a second time finds no pane and still returns 1.
    EXPECT_EQ(DLL_DeleteControlPane(), 1);
}

TEST(PaneExports, CreateFailsWithoutAParentAndPostsNothing) {
    ExportsFixture f;
    tagPaneCreateInfo info = f.Info();
    // Everything else stays valid, so the missing parent is the one reason to fail.
    info.parent = 0;
    EXPECT_EQ(DLL_CreateControlPane(info), 0);
    EXPECT_TRUE(f.Numbers().empty());
}

TEST(PaneExports, FrameTimeOnTheSameDayPostsOneDateChange) {
    ExportsFixture f;
    ASSERT_EQ(DLL_CreateControlPane(f.Info()), 1);
    // Empties the list of the creation messages, so the next Numbers returns the date changes
    // alone.
    f.Numbers();
    EXPECT_EQ(DLL_SetFrameTime(win::SYSTEMTIME{2030, 4, 0, 9, 10, 20, 30, 0}), 1);
    // Thirty seconds later on 9 April: the time moves on but the day does not, so no second
    // message follows.
    EXPECT_EQ(DLL_SetFrameTime(win::SYSTEMTIME{2030, 4, 0, 9, 10, 21, 0, 0}), 1);
    EXPECT_EQ(f.Numbers(), (std::vector<win::UINT>{WM_PANE_DATE_CHANGED}));
    // Midnight of 10 April is a new day and posts again.
    EXPECT_EQ(DLL_SetFrameTime(win::SYSTEMTIME{2030, 4, 0, 10, 0, 0, 0, 0}), 1);
    EXPECT_EQ(f.Numbers(), (std::vector<win::UINT>{WM_PANE_DATE_CHANGED}));
}

TEST(PaneExports, PanelPropertyEnablesAndReports) {
    ExportsFixture f;
    ASSERT_EQ(DLL_CreateControlPane(f.Info()), 1);
    f.Numbers();
    int on = 1;
    EXPECT_EQ(DLL_SetPanelProperty(PANE_PROPERTY_ENABLE, &on), 1);
    EXPECT_EQ(DLL_SetPanelProperty(0, &on), 1);                         // no bit: nothing
    EXPECT_EQ(DLL_SetPanelProperty(PANE_PROPERTY_ENABLE, nullptr), 1);  // no value: nothing
    Pump();
    // Three calls, one message: neither the call without a bit nor the one without a value may
    // post a state.
    ASSERT_EQ(f.notify.messages.size(), 1u);
    EXPECT_EQ(f.notify.messages[0].msg, WM_PANE_ENABLE_STATE);
    EXPECT_EQ(f.notify.messages[0].wParam, 1u);
    EXPECT_EQ(DLL_GetPanelProperty(), 1);
}

// Uses no fixture and relies on the tests before it having deleted their pane, which the fixture's
// destructor does.
TEST(PaneExports, CallsWithoutAPaneDoNothing) {
    int value = 1;
    EXPECT_EQ(DLL_SetFrameTime(win::SYSTEMTIME{2024, 3, 0, 5, 10, 0, 0, 0}), 1);
    EXPECT_EQ(DLL_SetPanelProperty(PANE_PROPERTY_ENABLE, &value), 1);
    // Without a pane the answer is 1, the same as for an enabled pane.
    EXPECT_EQ(DLL_GetPanelProperty(), 1);
    EXPECT_EQ(DLL_DeleteControlPane(), 1);
}

}  // namespace
