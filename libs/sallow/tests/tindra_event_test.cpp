// The Event page and its event configuration dialog: the notification
// switches, the disabled rest, and the three tabs over the dialog's copy
// of the event area (alarm outputs, cameras, sensitivities, the shared
// duration), OK writing the copy back and Cancel dropping it.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/setup_grid_list_dlg.h"
#include "libs/sallow/tindra_event.h"
#include "testing/support/screenshot.h"

#include <cstring>

namespace {

using namespace sallow;
using namespace sallow_test;
using E = CTindraEvent;
using G = CSetupGridListDlg;

// Drives the page and its modal dialog from one test body: a handler in `modal` receives the
// dialog, runs the test's steps on it and returns its end code. Area() reads the block while that
// handler runs, which is how a test sees whether the dialog has written anything yet.
class TindraEventTest : public SallowFixture {
protected:
    void OpenEvent(const char* name, const std::function<void(QD_SETUP_DATA&)>& edit = {}) {
        Open(name, PAGE_EVENT, edit);
    }
    // Opens the event configuration, runs `drive` on it, and ends it with `end`.
    void RunEventConfig(const std::function<void(G&)>& drive, int end) {
        // The handler holds `drive` and `end` by reference, so it is valid only until this method
        // returns. A test that opens another dialog afterwards has to set its own handler first.
        modal.onDialog = [&](ui::CDialog& d) {
            auto& dialog = dynamic_cast<G&>(d);
            drive(dialog);
            // The click runs the dialog's own OK handling, such as the write-back; the code
            // returned afterwards is the result handed to the caller.
            if (end == ui::IDOK) dynamic_cast<ui::CButton*>(dialog.GetDlgItem(ui::IDOK))->Click();
            return end;
        };
        Button(PAGE_EVENT, E::IDC_EVENT_CONFIG).Click();
        // The list must hold exactly this one dialog, so a second run in the same test needs it
        // cleared first. A failure here leaves only this helper, not the test.
        ASSERT_EQ(modal.dialogs, std::vector<win::UINT>{G::IDD});
    }
    // A choice in a cell, as the grid reports it.
    static void Choose(G& d, int tab, int column, int row, int entry) {
        // Selecting the entry and telling the page are two steps: the page takes the choice over
        // when it handles the message, so the selection has to be set before it is sent. `entry`
        // counts from 0 and includes a leading "OFF" where the list has one.
        CExtGridList& grid = d.Page(tab).Grid();
        ASSERT_TRUE(grid.SetComboCurSel(column, row, entry));
        d.Page(tab).SendMessage(WM_GRIDLIST_CELL_CHANGED, column, row);
    }
    // Shown or hidden by the tabs (the modal run here shows no window).
    static bool Hidden(G& d, int tab) { return d.Page(tab).GetWidget()->isHidden(); }
    static QString Cell(G& d, int tab, int column, int row) { return d.Page(tab).Grid().GetCellText(column, row); }
    // Returns an empty list for a cell that is not a combo box, which is how a test recognises a
    // plain text cell.
    static std::vector<QString> Entries(G& d, int tab, int column, int row) {
        auto* cell = dynamic_cast<CDvrGridCellComboBox*>(d.Page(tab).Grid().GridCellGet(column, row));
        std::vector<QString> texts;
        if (cell)
            for (int i = 0; i < cell->GetCount(); ++i) texts.push_back(cell->GetEntry(i));
        return texts;
    }
    // Copies the raw bytes of the event area, so a comparison also catches a stray write to a
    // field that no test names.
    Bytes Area() const {
        const auto* p = reinterpret_cast<const uint8_t*>(&App().Working()) + kEventAreaOffset;
        return Bytes(p, p + kEventAreaSize);
    }
};

TEST_F(TindraEventTest, NotificationSwitchesWriteTheirWords) {
    OpenEvent("qd-16", [](QD_SETUP_DATA& b) {
        b.notify[1] = 1;
        b.notify[0] = 0;
        b.notify[5] = 1;
    });
    // The box follows word 1: word 0 is 0 here, and the box is checked all the same.
    EXPECT_EQ(Button(PAGE_EVENT, E::IDC_NOTIFY_POWER).GetCheck(), ui::BST_CHECKED);
    EXPECT_EQ(Button(PAGE_EVENT, E::IDC_NOTIFY_MOTION).GetCheck(), ui::BST_CHECKED);
    EXPECT_EQ(Button(PAGE_EVENT, E::IDC_NOTIFY_SENSOR).GetCheck(), ui::BST_UNCHECKED);
    // Power on/off goes to both words.
    Button(PAGE_EVENT, E::IDC_NOTIFY_POWER).Click();
    EXPECT_EQ(Working().notify[1], 0u);
    // Switching on again shows the write to both words, since word 0 started at 0 and must now be
    // 1.
    Button(PAGE_EVENT, E::IDC_NOTIFY_POWER).Click();
    EXPECT_EQ(Working().notify[0], 1u);
    EXPECT_EQ(Working().notify[1], 1u);
    const struct {
        int id;
        int word;
    } others[] = {{E::IDC_NOTIFY_SENSOR, 4}, {E::IDC_NOTIFY_MOTION, 5}, {E::IDC_NOTIFY_LOSS, 6}};
    for (const auto& o : others) {
        // The expected value comes from the state before the click, because the switches do not
        // start alike: motion goes from 1 to 0, sensor from 0 to 1.
        const uint32_t before = Working().notify[o.word];
        Button(PAGE_EVENT, o.id).Click();
        EXPECT_EQ(Working().notify[o.word], before ? 0u : 1u) << o.id;
    }
    // No switch may touch words 2, 3 and 7; one sum covers the three.
    EXPECT_EQ(Working().notify[2] + Working().notify[3] + Working().notify[7], 0u);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraEventTest, OnlyTheWorkingControlsAreEnabled) {
    OpenEvent("qd-16");
    // The lookup uses the common window class because the IDs belong to different kinds of
    // control.
    for (int id : {E::IDC_EVENT_CONFIG, E::IDC_MAIL_CONFIG, E::IDC_NOTIFY_SENSOR, E::IDC_NOTIFY_LOSS,
                   E::IDC_NOTIFY_MOTION, E::IDC_NOTIFY_POWER})
        EXPECT_TRUE(Control<ui::CWnd>(PAGE_EVENT, id).IsWindowEnabled()) << id;
    for (int id :
         {3122, 3123, 3124, 3125, 3126, 3128, 3129, 3110, 3133, 3137, 3134, 3111, 3112, 3113, 3114, 3148, 3143, 3144})
        EXPECT_FALSE(Control<ui::CWnd>(PAGE_EVENT, id).IsWindowEnabled()) << id;
    EXPECT_EQ(Control<ui::CWnd>(PAGE_EVENT, E::IDC_NOTIFY_POWER).GetWindowText(), "Power On/Off");
    EXPECT_EQ(Delete(), 0);
}

TEST_F(TindraEventTest, TheDialogShowsThreeTabsOfRows) {
    OpenEvent("qd-16");
    RunEventConfig(
        [&](G& d) {
            EXPECT_EQ(d.GetWindowText(), "Event Config");
            // Inside the lambda a failed assertion leaves the lambda only, and the dialog is then
            // still ended by RunEventConfig.
            ASSERT_EQ(d.Tabs().GetItemCount(), 3);
            EXPECT_EQ(d.Tabs().GetItemText(1), "Video Loss");
            EXPECT_EQ(d.Tabs().GetItemText(2), "Motion");
            EXPECT_EQ(d.Tabs().GetCurSel(), G::TAB_SENSOR);
            EXPECT_FALSE(Hidden(d, G::TAB_SENSOR));
            EXPECT_TRUE(Hidden(d, G::TAB_MOTION));
            d.Tabs().ClickTab(G::TAB_MOTION);
            EXPECT_FALSE(Hidden(d, G::TAB_MOTION));
            EXPECT_TRUE(Hidden(d, G::TAB_SENSOR));
            EXPECT_EQ(d.Page(G::TAB_SENSOR).Rows(), 8);
            EXPECT_EQ(d.Page(G::TAB_VIDEO_LOSS).Rows(), 16);
            EXPECT_EQ(d.Page(G::TAB_MOTION).Rows(), 16);
            // Row numbers are shown from 1, so the last of the eight sensor rows, index 7, reads
            // "8".
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, 0, 7), "8");
            EXPECT_EQ(Entries(d, G::TAB_SENSOR, CSensorDlg::COL_TYPE, 0), (std::vector<QString>{"N.O", "N.C"}));
            EXPECT_EQ(Entries(d, G::TAB_SENSOR, CSensorDlg::COL_ALARM, 0),
                      (std::vector<QString>{"OFF", "1", "2", "3", "4"}));
            // Seventeen entries are "OFF" and the sixteen cameras.
            EXPECT_EQ(Entries(d, G::TAB_SENSOR, CSensorDlg::COL_CAMERA, 0).size(), 17u);
            EXPECT_EQ(Entries(d, G::TAB_MOTION, CMotionDlg::COL_SENSITIVITY, 0).size(), 10u);
            EXPECT_EQ(Entries(d, G::TAB_VIDEO_LOSS, CVideoLossDlg::COL_DURATION, 0).size(), 11u);
            // Stored -1 outputs and camera 255 show "OFF"; the duration is 5.
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_CAMERA, 0), "OFF");
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_ALARM, 0), "OFF");
            EXPECT_EQ(Cell(d, G::TAB_MOTION, CMotionDlg::COL_SENSITIVITY, 0), "3");
            EXPECT_EQ(Cell(d, G::TAB_VIDEO_LOSS, CVideoLossDlg::COL_DURATION, 15), "5");
        },
        ui::IDCANCEL);
    EXPECT_EQ(Delete(), 0);
}

TEST_F(TindraEventTest, ChoicesGoIntoTheCopyAndOkWritesItBack) {
    OpenEvent("qd-16");
    // Taken before the dialog opens, to compare with the block while the choices sit in the
    // dialog's copy.
    const Bytes before = Area();
    RunEventConfig(
        [&](G& d) {
            // Entry 0 is "OFF", so entry 3 is camera 3 and is stored as index 2. The alarm output
            // below works the same way: entry 2 is stored as 1.
            Choose(d, G::TAB_SENSOR, CSensorDlg::COL_CAMERA, 1, 3);  // camera 3
            Choose(d, G::TAB_SENSOR, CSensorDlg::COL_TYPE, 1, 1);
            Choose(d, G::TAB_SENSOR, CSensorDlg::COL_ALARM, 1, 2);
            Choose(d, G::TAB_VIDEO_LOSS, CVideoLossDlg::COL_ALERT, 4, 1);
            Choose(d, G::TAB_MOTION, CMotionDlg::COL_SPOT, 2, 1);
            // The ten sensitivities have no "OFF" in front, and the stored value is one above the
            // entry: entry 9 gives 10.
            Choose(d, G::TAB_MOTION, CMotionDlg::COL_SENSITIVITY, 2, 9);
            EXPECT_EQ(d.Copy().sensors[1].camera, 2);
            // Nothing reaches the block before OK.
            EXPECT_EQ(Area(), before);
        },
        ui::IDOK);
    const QD_SETUP_DATA& w = Working();
    EXPECT_EQ(w.sensorEvents[1].camera, 2);
    EXPECT_EQ(w.sensorEvents[1].type, 1);
    EXPECT_EQ(w.sensorEvents[1].alarmOutput, 1);
    EXPECT_EQ(w.lossEvents[4].alert, 1u);
    EXPECT_EQ(w.motionEvents[2].spotOut, 1u);
    EXPECT_EQ(w.motionEvents[2].sensitivity, 10u);
    // A row that was not edited comes back as it was; 255 is the camera value shown as "OFF".
    EXPECT_EQ(w.sensorEvents[0].camera, 255);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraEventTest, TheDurationIsOneValueForAllRowsAndTabs) {
    OpenEvent("qd-16", [](QD_SETUP_DATA& b) {
        // Three different values show which word the dialog reads: the cells show 2, so it is
        // alarmDuration, and the 7 and 9 are not displayed.
        b.alarmDuration = 2;
        b.alertDuration = 7;
        b.spotDuration = 9;
    });
    RunEventConfig(
        [&](G& d) {
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_DURATION, 3), "2");
            EXPECT_EQ(Cell(d, G::TAB_MOTION, CMotionDlg::COL_DURATION, 3), "2");
            d.Tabs().ClickTab(G::TAB_MOTION);
            // One choice in row 0 has to appear in all sixteen rows of this tab and, after the tab
            // change, on the sensor tab too.
            Choose(d, G::TAB_MOTION, CMotionDlg::COL_DURATION, 0, 5);
            for (int row = 0; row < 16; ++row)
                EXPECT_EQ(Cell(d, G::TAB_MOTION, CMotionDlg::COL_DURATION, row), "5") << row;
            d.Tabs().ClickTab(G::TAB_SENSOR);
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_DURATION, 7), "5");
        },
        ui::IDOK);
    // OK stores the one duration in all three words, so the differing 7 and 9 are replaced as
    // well.
    EXPECT_EQ(Working().alarmDuration, 5u);
    EXPECT_EQ(Working().alertDuration, 5u);
    EXPECT_EQ(Working().spotDuration, 5u);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraEventTest, CancelLeavesTheAreaButNotTheSwitches) {
    OpenEvent("qd-16");
    // The switches on the page write straight into the working block and have no copy to drop, so
    // Cancel in the dialog cannot take this click back.
    Button(PAGE_EVENT, E::IDC_NOTIFY_SENSOR).Click();
    // Taken after the click, so any difference found later comes from the dialog.
    const Bytes before = Area();
    RunEventConfig(
        [&](G& d) {
            Choose(d, G::TAB_SENSOR, CSensorDlg::COL_CAMERA, 0, 1);
            Choose(d, G::TAB_MOTION, CMotionDlg::COL_DURATION, 0, 1);
        },
        ui::IDCANCEL);
    EXPECT_EQ(Area(), before);
    EXPECT_EQ(Working().notify[4], 1u);
    // The switch alone accounts for the reported change.
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraEventTest, ModelElevenOffersOneOutputAndThreeSensitivities) {
    OpenEvent("qd-kv57", [](QD_SETUP_DATA& b) {
        // Here the stored numbers fall as the sensitivity rises: 4 shows as "LOW", and choosing
        // "HIGH" further down stores 1.
        b.motionEvents[0].sensitivity = 4;
        b.motionEvents[1].sensitivity = 2;  // no such entry: the first shows
        b.sensorEvents[0].camera = 6;
    });
    RunEventConfig(
        [&](G& d) {
            EXPECT_EQ(Entries(d, G::TAB_VIDEO_LOSS, CVideoLossDlg::COL_ALARM, 0), (std::vector<QString>{"OFF", "ON"}));
            EXPECT_EQ(Entries(d, G::TAB_MOTION, CMotionDlg::COL_SENSITIVITY, 0),
                      (std::vector<QString>{"LOW", "NORMAL", "HIGH"}));
            EXPECT_EQ(Cell(d, G::TAB_MOTION, CMotionDlg::COL_SENSITIVITY, 0), "LOW");
            EXPECT_EQ(Cell(d, G::TAB_MOTION, CMotionDlg::COL_SENSITIVITY, 1), "LOW");
            // The sensor's camera is its own number, not a choice.
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_CAMERA, 2), "3");
            EXPECT_TRUE(Entries(d, G::TAB_SENSOR, CSensorDlg::COL_CAMERA, 2).empty());
            // "ON" is entry 1 and stores output 0, the same shift by one as on the model with four
            // outputs.
            Choose(d, G::TAB_VIDEO_LOSS, CVideoLossDlg::COL_ALARM, 3, 1);
            Choose(d, G::TAB_MOTION, CMotionDlg::COL_SENSITIVITY, 2, 2);
            // A change message for the camera column, which has no list on this model, must not
            // alter the stored camera; the 6 is checked after OK.
            d.Page(G::TAB_SENSOR).SendMessage(WM_GRIDLIST_CELL_CHANGED, CSensorDlg::COL_CAMERA, 0);
        },
        ui::IDOK);
    EXPECT_EQ(Working().lossEvents[3].alarmOutput, 0);
    EXPECT_EQ(Working().motionEvents[2].sensitivity, 1u);
    // The cell showed "LOW" for a 2 that has no entry. Displaying that fallback must not store it,
    // so the 2 is still there after OK.
    EXPECT_EQ(Working().motionEvents[1].sensitivity, 2u);
    EXPECT_EQ(Working().sensorEvents[0].camera, 6);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraEventTest, StoredValuesOutsideTheItemsShowNothingAndStayInside) {
    OpenEvent("qd-16", [](QD_SETUP_DATA& b) {
        // The entry for an output is its value plus one, so the largest int32_t also covers the
        // case where that sum would overflow.
        b.sensorEvents[0].alarmOutput = INT32_MAX;
        b.sensorEvents[0].type = 7;
        b.sensorEvents[0].camera = 40;
        b.lossEvents[0].alert = 3;
        b.alarmDuration = 11;
        // The counts exceed what the dialog can hold; it must still build 8 sensor rows and 16
        // camera rows and not trust the block.
        b.sensorCount = 200;
        b.alarmOutCount = 0xFFFFFFFF;
        b.channelCount = 99;
    });
    RunEventConfig(
        [&](G& d) {
            EXPECT_EQ(d.Page(G::TAB_SENSOR).Rows(), 8);
            EXPECT_EQ(d.Page(G::TAB_MOTION).Rows(), 16);
            // On this model a value without an entry leaves the cell blank, unlike the fallback to
            // the first sensitivity on qd-kv57.
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_ALARM, 0), "");
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_TYPE, 0), "");
            EXPECT_EQ(Cell(d, G::TAB_SENSOR, CSensorDlg::COL_CAMERA, 0), "");
            EXPECT_EQ(Cell(d, G::TAB_VIDEO_LOSS, CVideoLossDlg::COL_ALERT, 0), "");
            EXPECT_EQ(Cell(d, G::TAB_VIDEO_LOSS, CVideoLossDlg::COL_DURATION, 0), "");
            // Notifications for cells outside the grid are ignored.
            d.Page(G::TAB_SENSOR).SendMessage(WM_GRIDLIST_CELL_CHANGED, CSensorDlg::COL_CAMERA, 8);
            d.Page(G::TAB_MOTION).SendMessage(WM_GRIDLIST_CELL_CHANGED, 40, 0);
        },
        ui::IDOK);
    // OK was pressed, so the copy did go back, and the odd values and counts had to pass through
    // it unchanged.
    EXPECT_EQ(Delete(), 0);
    EXPECT_EQ(out, Input());
}

// Produces pictures to look at and compares none of them. What it does check is that viewing the
// page and the dialogs changes nothing in the block.
TEST_F(TindraEventTest, ShowsTheEventPageAndTheDialogTabs) {
    OpenEvent("qd-16", [](QD_SETUP_DATA& b) {
        b.notify[4] = b.notify[1] = 1;
        b.sensorEvents[0].camera = 0;
        b.sensorEvents[0].alarmOutput = 1;
    });
    testutil::SaveScreenshot(App().Frame()->GetSafeHwnd(), "sallow-event-page");
    RunEventConfig(
        [&](G& d) {
            for (int tab = 0; tab < G::TAB_COUNT; ++tab) {
                // The tab is clicked before each picture, because a page stays hidden until its
                // tab is chosen.
                d.Tabs().ClickTab(tab);
                testutil::SaveScreenshot(d.GetSafeHwnd(), QString("sallow-event-config-%1").arg(tab));
            }
        },
        ui::IDCANCEL);
    modal.dialogs.clear();
    // The earlier handler casts to the event dialog, so it has to be replaced before the mail
    // dialog opens.
    modal.onDialog = [](ui::CDialog& d) {
        testutil::SaveScreenshot(d.GetSafeHwnd(), "sallow-mail-config");
        return ui::IDCANCEL;
    };
    Button(PAGE_EVENT, E::IDC_MAIL_CONFIG).Click();
    EXPECT_EQ(Delete(), 0);
}

}  // namespace
