// The demo's backup copy in the program: "Backup Search" lists the demo set,
// OK opens it in backup playback, the backup tree lists its cameras, the
// pane's time table shows the recorded minutes of the chosen day, the pane
// plays the recorded video in the tiles, and the event, ATM/POS and smart
// searches list what the copy holds and play the chosen row; leaving
// backup playback returns to search mode.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/calendar.h"
#include "libs/playback/control_pane_wnd.h"
#include "libs/playback/playback.h"
#include "orvik/core/site_info.h"
#include "common/media/frame_pool.h"
#include "orvik/panels/b_search_info_list.h"
#include "orvik/panels/backup_tree.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/panels/tab_tree_dlg.h"
#include "orvik/program/tests/live_tiles.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"
#include "tools/demo-backup/demo_backup.h"

using namespace orvik;
using programtest::ClickRow;
using programtest::Press;

namespace {

constexpr win::DWORD kWaitMs = programtest::kSearchWaitMs;

// The local calendar time of a moment of the backup's day (seconds after
// its UTC midnight).
win::SYSTEMTIME LocalAt(int64_t dayUtc, uint32_t secondOfDay) {
    return programtest::LocalSystemTime(static_cast<time_t>(dayUtc + secondOfDay));
}

std::string Clock(const win::SYSTEMTIME& t) { return programtest::ClockText(t); }

// The local minute of the day (counted from the local midnight) of a moment.
int LocalMinute(int64_t dayUtc, uint32_t secondOfDay) {
    const win::SYSTEMTIME t = LocalAt(dayUtc, secondOfDay);
    return t.wHour * 60 + t.wMinute;
}

// The program in search mode, the demo's backup set opened through the
// "Backup Search" dialog.
struct BackupMode : ::testing::Test {
    std::unique_ptr<programtest::CProgramSession> session;
    orvik::CMainFrame* frame = nullptr;
    ui::CWnd* pane = nullptr;
    int64_t day = 0;
    QStringList listedSets;
    bool dayMarked = false;
    uint32_t chosenMoment = 0;
    QImage liveShown;            // the display with the live pictures, before search mode
    std::vector<int> liveTiles;  // the tiles that showed a live picture then

    void SetUp() override {
        session = std::make_unique<programtest::CProgramSession>();
        std::string error;
        ASSERT_TRUE(session->Start(&error)) << error;
        day = session->BackupDay();
        frame = &session->Frame();
        // The tiles that show a live picture before search mode are those
        // the backup must draw anew: grabbed once each of them shows its
        // camera's video, not its placeholder.
        liveTiles = programtest::PictureTiles(frame->GetSiteStore(), session->Scenario());
        int still = -1;
        liveShown = programtest::GrabLiveVideo(*frame, liveTiles, kWaitMs, &still);
        ASSERT_FALSE(liveShown.isNull()) << "tile " << still << " shows no live video";
        ASSERT_NO_FATAL_FAILURE(programtest::SwitchToSearchMode(*frame));
        session->AnswerOtherDialogs([this](ui::CDialog& d) {
            if (d.GetTemplateId() == CBSearchInfoList::IDD) return ChooseListedSet(static_cast<CBSearchInfoList&>(d));
            if (d.GetTemplateId() == CCalendar::IDD) return PickBackupDay(static_cast<CCalendar&>(d));
            return int(ui::IDCANCEL);
        });
        frame->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ID_FILE_BACKUP_SEARCH, 0), 0);
        ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetScreenMode() == SCREEN_BACKUP; }, kWaitMs))
            << listedSets.join("; ").toStdString() << " boxes " << session->Modal().boxes.size();
        pane = programtest::PaneOf(*frame);
        ASSERT_NE(pane, nullptr);
    }

    // The user picks the listed set and presses OK.
    int ChooseListedSet(CBSearchInfoList& list) {
        for (int row = 0; row < list.GetGrid().RowCountGet(); ++row)
            listedSets << list.GetGrid().GetCellText(0, row) + " | " + list.GetGrid().GetCellText(1, row);
        list.GetGrid().SelectionSet(0);
        list.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        return list.HasEnded() ? list.GetEndCode() : int(ui::IDCANCEL);
    }
    // In the pane's calendar the user goes to the backup's month, waits for
    // its recorded days to be marked and clicks the backup's day.
    int PickBackupDay(CCalendar& calendar) {
        return programtest::PickDayOnCalendar(calendar, LocalAt(day, chosenMoment), kWaitMs, &dayMarked);
    }

    CTabDlg& Panel() { return *frame->GetView()->GetTabDlg(); }
    CBackupTree& Tree() { return static_cast<CTabTreeDlg*>(Panel().GetSearchTreeTab())->GetBackupTree(); }
    const CHANNEL_PLAY_INFO& Tile(int tile) { return session->App().GetTileTable()->channel[tile]; }
    void Click(int id) { Press(*pane, id); }
    std::string PaneTime() { return programtest::PaneTime(*pane); }
    void Shot(const std::string& name) { programtest::Shot(*frame, name); }
    // The user opens the pane's calendar and picks the backup's day: the
    // local date of a moment of the copy's (UTC) day.
    void ChooseDay(uint32_t secondOfDay) {
        chosenMoment = secondOfDay;
        Click(playback::CControlPaneWnd::IDC_DATE_BUTTON);
        EXPECT_TRUE(dayMarked) << "the calendar did not mark the backup's day";
        const win::SYSTEMTIME date = LocalAt(day, secondOfDay);
        char text[24];
        std::snprintf(text, sizeof text, "%04d - %02d - %02d", date.wYear, date.wMonth, date.wDay);
        EXPECT_TRUE(win::PumpWaitFor(
            [&] { return pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString() == text; }, kWaitMs))
            << pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString();
    }
    // The user clicks the minute of a moment of the day on the pane's time table.
    void PickOnTimeTable(uint32_t secondOfDay) { programtest::ClickTimeTable(*pane, LocalMinute(day, secondOfDay)); }
    void EnterPage(int index) { programtest::EnterSearchPage(Panel(), index); }
    // The copy's UTC day in local time as a page's range.
    void WholeDay(CSearchDateRange& range) { range.SetRange(LocalAt(day, 0), LocalAt(day, 86399)); }
    // The engine plays and the pane shows a time within `seconds` after the moment.
    void ExpectPlayingFrom(uint32_t secondOfDay, uint32_t seconds) {
        const std::string from = Clock(LocalAt(day, secondOfDay));
        const std::string to = Clock(LocalAt(day, secondOfDay + seconds));
        EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() != 0; }, kWaitMs));
        EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() >= from && PaneTime() < to; }, kWaitMs))
            << PaneTime() << " not in " << from << " .. " << to;
    }
};

TEST_F(BackupMode, TheTreeListsTheCamerasAndTheTimeTableTheRecordedMinutes) {
    EXPECT_EQ(listedSets.join("; ").toStdString(), std::string(demo_backup::kSetName) + " | " + demo_backup::kFolder);
    CBackupTree& tree = Tree();
    ASSERT_TRUE(win::PumpWaitFor([&] { return tree.GetSiteItem() != nullptr; }, kWaitMs));
    EXPECT_EQ(tree.GetItemText(tree.GetSiteItem()).toStdString(), demo_backup::kSetName);
    EXPECT_EQ(tree.GetItemText(tree.GetGroupItem()).toStdString(), "Cameras");
    const int site = frame->GetSiteStore().GetBackupSiteIndex();
    ASSERT_GE(site, 0);
    ASSERT_NE(tree.FindChannelItem(site, 0), nullptr);
    EXPECT_EQ(tree.GetItemText(tree.FindChannelItem(site, 0)).toStdString(), "CH 01");
    EXPECT_NE(tree.FindChannelItem(site, 15), nullptr);
    // The tiles show the copy's cameras, no longer the recorder's last pictures.
    int stale = -1;  // the first tile that still shows what it showed before
    EXPECT_FALSE(programtest::GrabOnceTilesChanged(*frame, liveShown, liveTiles, kWaitMs, &stale).isNull())
        << "tile " << stale << " still shows the live picture";

    // The first camera records 08:00-08:10 UTC, not 09:00.
    tree.SelectItem(tree.FindChannelItem(site, 0));
    ChooseDay(8 * 3600);
    const int recorded = LocalMinute(day, 8 * 3600 + 300);
    EXPECT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0 && Tile(0).minuteFlags[recorded] != 0; }, kWaitMs))
        << "no recorded minutes";
    EXPECT_EQ(Tile(0).minuteFlags[LocalMinute(day, 9 * 3600)], 0);
    // The second camera records with the first, the third does not.
    EXPECT_NE(Tile(1).minuteFlags[recorded], 0);
    EXPECT_EQ(Tile(2).minuteFlags[recorded], 0);
    win::PumpWaitFor([] { return false; }, 300);  // the pane repainted
    Shot("orvik-backup-tree");

    // The end of backup playback returns to search mode.
    frame->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ID_FILE_BACKUP_SEARCH_END, 0), 0);
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetScreenMode() == SCREEN_PLAYBACK; }, kWaitMs));
    EXPECT_LT(frame->GetSiteStore().GetBackupSiteIndex(), 0);
}

// The pane's buttons play the copy's video in the tiles: the pictures are
// decoded from the store and the pane's time runs on from the picked
// minute; pause holds it, a step moves it on, reverse play runs it back,
// stop ends the playback.
// End Backup Search from the File menu: search mode shows the day it
// showed before the backup, not the backup's day.
TEST_F(BackupMode, EndingTheBackupGivesThePaneItsDayBack) {
    const std::string before = pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString();
    ChooseDay(8 * 3600);
    ASSERT_NE(pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString(), before);
    ASSERT_TRUE(win::PumpWaitFor([&] { return !frame->IsModeSwitchLocked(); }, kWaitMs));
    ASSERT_TRUE(programtest::ChooseMenuCommand(*frame, ID_FILE_BACKUP_SEARCH_END));
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetScreenMode() == SCREEN_PLAYBACK; }, kWaitMs));
    EXPECT_TRUE(win::PumpWaitFor(
        [&] { return pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString() == before; }, kWaitMs))
        << pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString() << " instead of " << before;
    Shot("orvik-backup-ended");
}

TEST_F(BackupMode, ThePaneButtonsPlayTheRecordedVideo) {
    CBackupTree& tree = Tree();
    const int site = frame->GetSiteStore().GetBackupSiteIndex();
    ASSERT_TRUE(win::PumpWaitFor([&] { return tree.FindChannelItem(site, 0) != nullptr; }, kWaitMs));
    tree.SelectItem(tree.FindChannelItem(site, 0));
    ChooseDay(8 * 3600);
    const uint32_t start = 8 * 3600 + 180;  // 08:03 UTC, a minute the time table's pixels hit
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).minuteFlags[LocalMinute(day, start)] != 0; }, kWaitMs));

    PickOnTimeTable(start);
    Click(playback::CControlPaneWnd::IDC_PLAY);
    ExpectPlayingFrom(start, 300);
    // Tile 0 shows a picture of the backup's camera 0, decoded from the store.
    media::CFramePool& pool = frame->GetFramePool();
    auto backupPicture = [&] {
        uint32_t width = 0, height = 0, kind = 0, time = 0;
        const uint8_t* picture = pool.Fetch(0, &width, &height, &kind, &time);
        if (picture) pool.Release(picture);
        return picture && width == 352 && height == 240 && time >= day + start && time < day + start + 300;
    };
    EXPECT_TRUE(win::PumpWaitFor(backupPicture, kWaitMs));
    EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() > Clock(LocalAt(day, start + 2)); }, kWaitMs)) << PaneTime();
    win::PumpWaitFor([] { return false; }, 300);  // the tiles repainted
    Shot("orvik-backup-play");

    // Steps forward show later pictures (five a second).
    programtest::PauseStepReverseAndStop(*frame, *pane, Clock(LocalAt(day, 8 * 3600)));
}

// The event search lists the copy's events of the day (the motion and
// alarm events it logged) as soon as the worker answered, and a row plays
// its moment.
TEST_F(BackupMode, TheEventSearchListsTheCopysEventsAndPlaysOne) {
    EnterPage(1);
    auto* page = dynamic_cast<CTabEventDlgEx*>(Panel().GetEventTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    ASSERT_TRUE(programtest::SearchEvents(*page));
    EXPECT_EQ(page->GetShownRows(), static_cast<int>(demo_backup::Events().size()));
    EXPECT_EQ(page->GetList().GetCellText(2, 0), "Motion");
    EXPECT_EQ(page->GetList().GetCellText(2, 2), "Sensor");
    Shot("orvik-backup-event");
    // The third row: the alarm of camera 3 at 10:03 UTC.
    ClickRow(*page, page->GetList(), 2);
    ExpectPlayingFrom(10 * 3600 + 180, 120);
}

// The ATM/POS search lists the transaction lines of the copy's cash desk
// camera and a row plays its moment.
TEST_F(BackupMode, TheAtmPosSearchListsTheCopysTextsAndPlaysOne) {
    EnterPage(4);
    auto* page = dynamic_cast<CTabAtmposDlgEx*>(Panel().GetAtmposTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    ASSERT_TRUE(programtest::SearchAtmPos(*page));
    EXPECT_EQ(page->GetShownRows(), static_cast<int>(demo_backup::Texts().size()));
    Shot("orvik-backup-atmpos");
    // The third line, 10:02 UTC.
    ClickRow(*page, page->GetList(), 2);
    ExpectPlayingFrom(10 * 3600 + 120, 120);
}

// The smart search over the whole picture of camera 0 finds the copy's
// motion moments and a hit plays.
TEST_F(BackupMode, TheSmartSearchFindsTheMotionMomentsAndPlaysOne) {
    EnterPage(3);
    auto* page = dynamic_cast<CTabSmartDlgEx*>(Panel().GetSmartTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    ASSERT_TRUE(programtest::SearchSmart(*frame, *page));
    EXPECT_EQ(page->GetHits().size(), demo_backup::MotionMoments().size());
    Shot("orvik-backup-smart");
    // The second hit, 10:05:20 UTC.
    ClickRow(*page, page->GetList(), 1);
    ExpectPlayingFrom(10 * 3600 + 5 * 60, 120);
}

}  // namespace
