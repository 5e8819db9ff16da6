// The search pages as the user goes through them with the mouse, in the real
// program against the demo's simulated recorder: the smart search of a live
// recorder from a picked moment to the area drawn on the picture and its
// hits, the same by the steps the README gives, and the date/time page after
// another search page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"

using namespace orvik;
using P = playback::CControlPaneWnd;

namespace {

using programtest::ClickControl;
using programtest::ClickPageTab;
using programtest::ClickTimeTable;
using programtest::ClickToolBarButton;
using programtest::ClickTreeItem;
using programtest::DragWithMouse;
using programtest::kWaitMs;
using programtest::OpenTreeTo;
using programtest::SearchMode;

constexpr int kSmartPage = 3;
constexpr size_t kAreaOffsetIn356 = 44;  // two TK times and three words

// The smart page of a live recorder: the pane takes the page's camera, a
// click on the time table shows that moment's picture, the area is drawn on
// it with the mouse, and Search sends that area and lists the recorder's
// hits of the hour from the picked moment.
TEST_F(SearchMode, TheSmartSearchRunsOverTheAreaDrawnOnThePicture) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    ClickPageTab(Panel().m_wndTabSearch, kSmartPage);
    auto* page = dynamic_cast<CTabSmartDlgEx*>(Panel().GetSmartTab());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return page->IsWindowVisible() != 0; }, kWaitMs));
    // The pane offers the page's camera for playing.
    EXPECT_TRUE(win::PumpWaitFor([&] { return pane->GetDlgItem(P::IDC_PLAY)->IsWindowEnabled() != 0; }, kWaitMs));
    EXPECT_NE(pane->GetDlgItemText(P::IDC_CAMERA_LABEL), "No Camera");

    // The hour from 08:00 UTC.
    const win::SYSTEMTIME eight = programtest::LocalOfUtc(8, 0);
    ClickTimeTable(*pane, eight.wHour * 60 + eight.wMinute);
    CDisplayWnd* display = frame->GetDisplayWnd();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return display->HasPicture(0) != 0 && frame->GetEngineState() <= 1; }, kWaitMs))
        << "no picture at 08:00 UTC, engine state " << frame->GetEngineState();
    // A recorded picture on the tile opens the area controls.
    EXPECT_TRUE(win::PumpWaitFor([&] { return page->GetUiState() == SMART_STATE_READY; }, kWaitMs))
        << page->GetUiState();
    EXPECT_TRUE(page->GetSensitivityList().IsWindowEnabled());

    // The area: from the top-left cell to the middle of the picture.
    ui::RECT view{};
    display->GetClientRect(&view);
    DragWithMouse(display->GetWidget(), QPoint(4, 4), display->GetWidget(), QPoint(view.right / 2, view.bottom / 2));
    const ui::RECT drag = frame->GetSmartDragRect();
    EXPECT_GT(drag.right - drag.left, 0);
    EXPECT_GT(drag.bottom - drag.top, 0);
    uint8_t area[99] = {};
    int columns = 0, rows = 0;
    frame->GetSmartArea(area, &columns, &rows);
    const auto marked = std::count(std::begin(area), std::end(area), uint8_t{1});
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, columns * rows);
    EXPECT_EQ(area[0], 1);                                   // the top-left cell
    EXPECT_EQ(area[(rows - 1) * columns + columns - 1], 0);  // not the bottom-right one
    win::PumpWaitFor([] { return false; }, 300);             // the area drawn
    Shot("orvik-smart-area");

    session->Recorder().ClearReceived();
    ASSERT_TRUE(ClickControl(page->GetSearchButton())) << "Search is greyed";
    ASSERT_TRUE(win::PumpWaitFor([&] { return !page->IsRunning() && !page->GetHits().empty(); }, kWaitMs));
    // The demo's motion at 08:10 and 08:11:30 UTC lies in that hour.
    EXPECT_EQ(page->GetHits().size(), 2u);
    EXPECT_EQ(page->GetShownRows(), 2);
    const auto steps = session->Recorder().ReceivedWithCode("356");
    ASSERT_FALSE(steps.empty());
    for (const auto& step : steps) {
        ASSERT_GE(step.body.size(), kAreaOffsetIn356 + sizeof area);
        EXPECT_EQ(std::memcmp(step.body.data() + kAreaOffsetIn356, area, sizeof area), 0) << "the area sent differs";
    }
    Shot("orvik-smart-hits");
}

// The program with the demo recorder live, not yet in search mode.
struct LiveProgram : SearchMode {
    void SetUp() override { StartProgram(); }
};

// The smart search of a live recorder by the README's steps, each done with
// the mouse as a new user does it, the first time: the Search button, the
// camera in the tree, the Smart Search tab, Play and then Pause, the area
// dragged on the paused picture, Search.
TEST_F(LiveProgram, TheSmartSearchWorksByTheReadmesStepsTheFirstTime) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return !frame->IsModeSwitchLocked(); }, kWaitMs));
    ASSERT_TRUE(ClickToolBarButton(*frame, ID_MODE_SEARCH)) << "the Search button is greyed";
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetScreenMode() == SCREEN_PLAYBACK; }, kWaitMs));
    pane = programtest::PaneOf(*frame);
    ASSERT_NE(pane, nullptr);
    CDVRTree* tree = frame->GetSearchTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return tree->FindCameraItem(0, 0) != nullptr; }, kWaitMs));
    ASSERT_TRUE(OpenTreeTo(*tree, tree->FindCameraItem(0, 0)));
    ASSERT_TRUE(ClickTreeItem(*tree, session->Modal(), tree->FindCameraItem(0, 0)));
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table for the camera";

    ClickPageTab(Panel().m_wndTabSearch, kSmartPage);
    auto* page = dynamic_cast<CTabSmartDlgEx*>(Panel().GetSmartTab());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return page->IsWindowVisible() != 0; }, kWaitMs));
    // What the page change posted reaches the pane before a hand can click.
    win::PumpPendingMessages();
    ASSERT_TRUE(ClickControl(*pane, P::IDC_PLAY)) << "Play is greyed";
    CDisplayWnd* display = frame->GetDisplayWnd();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return display->HasPicture(0) != 0 && frame->GetEngineState() > 1; }, kWaitMs))
        << "no recorded picture, engine state " << frame->GetEngineState();
    ASSERT_TRUE(ClickControl(*pane, P::IDC_PAUSE)) << "Pause is greyed";
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == 1; }, kWaitMs)) << frame->GetEngineState();

    // The paused picture opens the area controls.
    EXPECT_TRUE(win::PumpWaitFor([&] { return page->GetUiState() == SMART_STATE_READY; }, kWaitMs))
        << page->GetUiState();
    EXPECT_TRUE(page->GetSensitivityList().IsWindowEnabled());
    EXPECT_TRUE(page->GetAreaAllButton().IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(IDC_SMART_CLEAR)->IsWindowEnabled());

    ui::RECT view{};
    display->GetClientRect(&view);
    DragWithMouse(display->GetWidget(), QPoint(4, 4), display->GetWidget(),
                  QPoint(view.right * 3 / 4, view.bottom * 3 / 4));
    const ui::RECT drag = frame->GetSmartDragRect();
    EXPECT_GT(drag.right - drag.left, 0) << "the drag drew no area";
    EXPECT_GT(drag.bottom - drag.top, 0) << "the drag drew no area";
    win::PumpWaitFor([] { return false; }, 300);  // the area drawn
    Shot("orvik-smart-live-area");

    session->Modal().boxes.clear();
    ASSERT_TRUE(ClickControl(page->GetSearchButton())) << "Search is greyed";
    for (const auto& box : session->Modal().boxes) ADD_FAILURE() << "message: " << box.text.toStdString();
    EXPECT_TRUE(win::PumpWaitFor([&] { return !page->IsRunning() && page->GetShownRows() > 0; }, kWaitMs))
        << "no hit listed";
    win::PumpWaitFor([] { return false; }, 300);
    Shot("orvik-smart-live-hits");
}

// Back on the date/time page after the event page, the pane shows the camera
// chosen before and plays it from a minute picked on its time table.
TEST_F(SearchMode, TheDateTimePageGivesTheChosenCameraBackToThePane) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    const QString label = pane->GetDlgItemText(P::IDC_CAMERA_LABEL);
    ASSERT_NE(label, "No Camera");
    ClickPageTab(Panel().m_wndTabSearch, 1);
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetSearchKind() == 1; }, kWaitMs));
    ClickPageTab(Panel().m_wndTabSearch, 0);
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetSearchKind() == 0; }, kWaitMs));
    EXPECT_TRUE(win::PumpWaitFor([&] { return pane->GetDlgItemText(P::IDC_CAMERA_LABEL) == label; }, kWaitMs))
        << pane->GetDlgItemText(P::IDC_CAMERA_LABEL).toStdString();
    EXPECT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "the day table did not come back";

    // The label's box shows all of it, or its start with "..." and all of it
    // as the tooltip.
    QWidget* box = pane->GetDlgItem(P::IDC_CAMERA_LABEL)->GetWidget();
    const QString shown = pane->GetDlgItemText(P::IDC_CAMERA_LABEL);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->width()) << shown.toStdString();
    EXPECT_EQ(box->toolTip().isEmpty() ? shown : box->toolTip(), QStringLiteral("Camera 01 : Demo recorder"));

    session->Modal().boxes.clear();
    ClickTimeTable(*pane, 9 * 60);
    ASSERT_TRUE(ClickControl(*pane, P::IDC_PLAY)) << "Play is greyed";
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() > 1; }, kWaitMs)) << frame->GetEngineState();
    for (const auto& box : session->Modal().boxes) ADD_FAILURE() << "message: " << box.text.toStdString();
    Shot("orvik-datetime-again");
}

// The direction arrows around the picture belong to the smart page of a
// recorder that takes directions (the demo's): the event and bookmark pages
// show none, whether the smart page was visited first or not.
TEST_F(SearchMode, OnlyTheSmartPageShowsTheDirectionArrows) {
    CChildView& view = *frame->GetView();
    auto arrowsShown = [&] {
        int shown = 0;
        for (int i = 0; i < CChildView::kArrowCount; ++i) shown += view.GetArrowButton(i)->IsWindowVisible() ? 1 : 0;
        return shown;
    };
    struct Step {
        int page;
        int arrows;
    };
    for (const Step& step : {Step{1, 0}, Step{3, CChildView::kArrowCount}, Step{2, 0}, Step{1, 0}}) {
        SCOPED_TRACE(step.page);
        ClickPageTab(Panel().m_wndTabSearch, step.page);
        ASSERT_TRUE(win::PumpWaitFor([&] { return Panel().m_wndTabSearch.PageSelectionGet() == step.page; }, kWaitMs));
        EXPECT_EQ(arrowsShown(), step.arrows);
        if (step.page == 1) {
            win::PumpWaitFor([] { return false; }, 300);  // what the change posted to the pane
            Shot("orvik-search-event-page");
        }
    }
}

}  // namespace
