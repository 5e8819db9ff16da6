// The export dialog offscreen over a real export thread, with a fake host
// window: the form's checks, the jobs it makes, the status column and the
// buttons, the DST question, and a job run through the thread.
#include <gtest/gtest.h>

#include <QTest>
#include <bit>
#include <filesystem>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/export_dlg.h"
#include "libs/carvell/export_dlg_wnd.h"
#include "libs/carvell/export_dst.h"
#include "libs/carvell/export_password.h"
#include "libs/carvell/export_thread.h"
#include "libs/carvell/tests/dialogs/dialog_fixture.h"
#include "platform/win/clock.h"
#include "testing/export_host/export_host.h"
#include "testing/support/screenshot.h"

namespace carvell {
namespace {

using namespace ui;
using test::HostWindow;
using test::Pump;
using W = CExportDlgWnd;

// Drives the export dialog through its own controls, over a real queue and export thread, and
// compares the jobs the thread stores with what the list and buttons show. A test usually fills
// the form with Tick and SetRange, presses Add, and reads the result from both sides. Progress
// comes back either by a direct call or by a posted message, and a posted one has no effect until
// events are pumped. Message boxes and modal dialogs are answered by the test service, which
// records the boxes. The later DST tests reuse the same fixture around the repeated hour of
// 2024-10-27.
win::SYSTEMTIME Day(int year, int month, int day) {
    win::SYSTEMTIME t{};
    t.wYear = static_cast<win::WORD>(year);
    t.wMonth = static_cast<win::WORD>(month);
    t.wDay = static_cast<win::WORD>(day);
    return t;
}

class ExportDialog : public ::testing::Test {
protected:
    // The order matters: the host window must exist to be the dialog's parent, the thread must run
    // before jobs are added, and the window behind the dialog can be looked up only once Create
    // has given it a handle.
    void SetUp() override {
        CCommonAPI::SetCheckServerTime(0);
        ASSERT_TRUE(host.Create(1, nullptr));
        ASSERT_EQ(thread.Create(), 1);
        ASSERT_TRUE(dialog.Create(IDD_EXPORT_DIALOG, &host));
        wnd = dynamic_cast<W*>(CWnd::FromHandle(dialog.GetSafeHwnd()));
        ASSERT_NE(wnd, nullptr);
        // The argument is a mask of what is offered: 11 is binary 1011, so bits 0, 1 and 3 are
        // set.
        dialog.SetExportFormat(11);
        dialog.SetServerName(3, u"Dvr", 8, 0, 0, 0);
        dialog.CreateExportDirectory();
        dialog.ShowWindow(SW_SHOW);
    }
    // Stops the thread while the dialog, the host and the queue still exist. Leaving it to the
    // destructors would end the dialog first, with the thread still running.
    void TearDown() override { thread.Destroy(); }

    // Channels count from 1 but the control ids start at IDC_CHANNEL_FIRST, so channel 8 is
    // IDC_CHANNEL_FIRST + 7. The channel must lie between 1 and kChannelBoxes, since the result is
    // dereferenced.
    CButton& Box(int channel) {
        return *dynamic_cast<CButton*>(wnd->GetDlgItem(int(W::IDC_CHANNEL_FIRST) + channel - 1));
    }
    // Replaces the whole selection: all boxes are cleared first, so Tick({}) leaves none ticked
    // and nothing carries over from an earlier step.
    void Tick(std::initializer_list<int> channels) {
        for (int n = 1; n <= W::kChannelBoxes; ++n) Box(n).SetCheck(BST_UNCHECKED);
        for (int c : channels) Box(c).SetCheck(BST_CHECKED);
    }
    // Fills the controls only. No job changes until the form is read by Add, Edit or
    // GetExportData.
    void SetRange(const win::SYSTEMTIME& day, int startHour, int startMinute, const win::SYSTEMTIME& endDay,
                  int endHour, int endMinute) {
        dynamic_cast<CDateTimeCtrl*>(wnd->GetDlgItem(W::IDC_START_DATE))->SetTime(day);
        dynamic_cast<CDateTimeCtrl*>(wnd->GetDlgItem(W::IDC_END_DATE))->SetTime(endDay);
        wnd->SetDlgItemInt(W::IDC_START_HOUR, UINT(startHour));
        wnd->SetDlgItemInt(W::IDC_START_MINUTE, UINT(startMinute));
        wnd->SetDlgItemInt(W::IDC_END_HOUR, UINT(endHour));
        wnd->SetDlgItemInt(W::IDC_END_MINUTE, UINT(endMinute));
    }
    // Presses the button as a user would, so the dialog's own handler runs. The tests read the
    // outcome of Add and Edit straight after it, without pumping.
    void Click(UINT id) { dynamic_cast<CButton*>(wnd->GetDlgItem(int(id)))->Click(); }
    bool Enabled(UINT id) { return wnd->GetDlgItem(int(id))->IsWindowEnabled(); }
    CListCtrl& List() { return *dynamic_cast<CListCtrl*>(wnd->GetDlgItem(W::IDC_JOB_LIST)); }
    void Select(int row) { List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }
    // Reads the thread's copy of the job, which can be ahead of the text in the list while an
    // update message is still waiting.
    uint32_t Status(int job) { return thread.GetJobItem(job)->dwStatus; }

    // Members are built from the top down and destroyed from the bottom up. The settings and texts
    // must be there before the dialog, the thread needs the queue, and the dialog needs the thread
    // and the host, so keep this order.
    test::DialogEnvironment env;
    HostWindow host;
    CExportQueue queue{16};
    CExportThread thread{&queue, 2000};
    CExportDlg dialog{&thread, &host, u"Language\\English.ini"};
    // Borrowed from the dialog through its handle; null until SetUp has run.
    W* wnd = nullptr;
};

// One press of Add splits the ticked channels into separate jobs in rising channel order, all
// sharing the same times, server and folder.
TEST_F(ExportDialog, AddMakesOneReadyJobPerTickedChannel) {
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_FALSE(Enabled(W::IDC_EXPORT));  // no jobs
    Tick({1, 3, 4, 8});
    SetRange(Day(2024, 3, 5), 10, 0, Day(2024, 3, 5), 10, 30);
    Click(W::IDC_ADD);
    EXPECT_TRUE(env.service.boxes.empty());
    ASSERT_EQ(thread.GetJobCount(), 4);
    // A job's mask has the single bit channel - 1: channel 4 gives 1 << 3 = 0x08 and channel 8
    // gives 1 << 7 = 0x80.
    const uint32_t masks[] = {0x01, 0x04, 0x08, 0x80};
    for (int i = 0; i < 4; ++i) {
        const tagEXPORT_LISTS* job = thread.GetJobItem(i);
        EXPECT_EQ(job->dwChannelMask, masks[i]);
        EXPECT_EQ(job->dwStatus, uint32_t(EXPORT_STATUS_READY));
        // 2 means that the times needed no DST answer; the DST tests below get 0 for "on" and 1
        // for "off".
        EXPECT_EQ(job->dwDstChoice, 2u);
        EXPECT_EQ(job->dwModelIndex, 3u);
        // -1 stands for no progress yet, and the status column then shows no percentage.
        EXPECT_EQ(job->nProgress, -1);
        // 10:00 to 10:30 is 30 * 60 = 1800 seconds.
        EXPECT_EQ(job->dwEndTime - job->dwStartTime, 1800u);
        EXPECT_EQ(std::u16string(job->szServerName), u"Dvr");
        EXPECT_EQ(QString::fromStdU16String(job->szDestFolder), QString::fromStdString(env.Root()));
    }
    ASSERT_EQ(List().GetItemCount(), 4);
    EXPECT_EQ(List().GetItemText(0, 0), "Dvr");
    EXPECT_EQ(List().GetItemText(0, 1), "2024/03/05 10:00");
    EXPECT_EQ(List().GetItemText(0, 2), "2024/03/05 10:30");
    EXPECT_EQ(List().GetItemText(0, 3), "Ready");
    EXPECT_TRUE(Enabled(W::IDC_EXPORT));
    EXPECT_FALSE(Enabled(W::IDC_CANCEL));
}

// One valid job is added first, so that a refused form can be seen to leave an existing list as it
// was, neither growing nor losing its entry.
TEST_F(ExportDialog, RefusedFormsShowOneMessageAndLeaveTheListAlone) {
    Tick({2});
    SetRange(Day(2024, 3, 5), 9, 0, Day(2024, 3, 5), 9, 10);
    Click(W::IDC_ADD);
    ASSERT_EQ(thread.GetJobCount(), 1);
    const QString invalidTime = "The start must be earlier than the end, in the years 2000 to 2035.";
    // Each row spoils one thing. In "year before 2000" the start, 1999-12-31 09:00, is properly
    // earlier than the end, so only its year can cause the refusal; "start equals end" shows that
    // an empty range is refused too.
    struct Case {
        const char* name;
        std::initializer_list<int> channels;
        win::SYSTEMTIME startDay;
        int startHour;
        win::SYSTEMTIME endDay;
        int endHour;
        QString message;
    } cases[] = {
        {"no channel", {}, Day(2024, 3, 5), 9, Day(2024, 3, 5), 10, "Select at least one channel."},
        {"start equals end", {1}, Day(2024, 3, 5), 9, Day(2024, 3, 5), 9, invalidTime},
        {"start after end", {1}, Day(2024, 3, 6), 9, Day(2024, 3, 5), 9, invalidTime},
        {"year before 2000", {1}, Day(1999, 12, 31), 9, Day(2000, 1, 1), 9, invalidTime},
        {"year after 2035", {1}, Day(2035, 12, 31), 9, Day(2036, 1, 1), 9, invalidTime},
    };
    for (const Case& c : cases) {
        // The service keeps adding boxes, so they are cleared here to make the count of one apply
        // to this case alone.
        env.service.boxes.clear();
        Tick(c.channels);
        SetRange(c.startDay, c.startHour, 0, c.endDay, c.endHour, 0);
        Click(W::IDC_ADD);
        ASSERT_EQ(env.service.boxes.size(), 1u) << c.name;
        EXPECT_EQ(env.service.boxes[0].text, c.message) << c.name;
        EXPECT_EQ(thread.GetJobCount(), 1) << c.name;
        EXPECT_EQ(List().GetItemCount(), 1) << c.name;
    }
}

// Tries the same edit twice, first with two channels ticked and then with one, to show that the
// refusal depends on the channels and not on the new times.
TEST_F(ExportDialog, EditTakesOneChannelOnly) {
    Tick({1});
    SetRange(Day(2024, 3, 5), 9, 0, Day(2024, 3, 5), 9, 10);
    Click(W::IDC_ADD);
    ASSERT_EQ(thread.GetJobCount(), 1);
    // A copy, not a pointer: the thread's own job is changed later, and both the refused and the
    // accepted edit are measured against this state.
    const tagEXPORT_LISTS before = *thread.GetJobItem(0);
    Select(0);
    Tick({2, 5});
    SetRange(Day(2024, 3, 5), 11, 0, Day(2024, 3, 5), 12, 0);
    Click(W::IDC_EDIT);
    ASSERT_EQ(env.service.boxes.size(), 1u);
    EXPECT_EQ(env.service.boxes[0].text, "A job exports one channel. Select only one.");
    // Comparing all the bytes also catches a refused edit that had already written some fields,
    // such as the new times.
    EXPECT_EQ(std::memcmp(thread.GetJobItem(0), &before, sizeof before), 0);
    Tick({5});
    Click(W::IDC_EDIT);
    // The boxes were not cleared, so a count still at one means that the second edit raised no
    // message.
    EXPECT_EQ(env.service.boxes.size(), 1u);
    EXPECT_EQ(thread.GetJobItem(0)->dwChannelMask, 0x10u);
    // The start moves from 09:00 to 11:00, which is 2 * 3600 = 7200 seconds; channel 5 above gives
    // the mask 1 << 4 = 0x10.
    EXPECT_EQ(thread.GetJobItem(0)->dwStartTime, before.dwStartTime + 7200);
    EXPECT_EQ(List().GetItemText(0, 1), "2024/03/05 11:00");
}

// Export with no job chosen says so and starts nothing.
TEST_F(ExportDialog, ExportWithoutAChosenJobSaysSo) {
    Tick({1});
    SetRange(Day(2024, 3, 5), 9, 0, Day(2024, 3, 5), 9, 10);
    Click(W::IDC_ADD);
    ASSERT_EQ(thread.GetJobCount(), 1);
    // A state of 0 under the mask LVIS_SELECTED clears just the selection of row 0. The assertion
    // below makes sure that no row is left chosen.
    List().SetItemState(0, 0, LVIS_SELECTED);
    ASSERT_EQ(List().GetNextItem(-1, LVNI_SELECTED), -1);
    // The button stays enabled without a selection, so the message box is what tells the user, not
    // a greyed button.
    ASSERT_TRUE(Enabled(W::IDC_EXPORT));
    Click(W::IDC_EXPORT);
    ASSERT_EQ(env.service.boxes.size(), 1u);
    EXPECT_EQ(env.service.boxes[0].text, "Select a job in the list to export.");
    EXPECT_EQ(thread.GetJobItem(0)->dwStatus, uint32_t(EXPORT_STATUS_READY));
}

// A second SetServerName replaces what SetUp configured, so the boxes must be relabelled, hidden
// and disabled to suit the new masks.
TEST_F(ExportDialog, ChannelBoxesFollowTheRecorder) {
    dialog.SetServerName(3, u"Dvr", 8, 0x2, 0xF0, 0);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Box(n).GetWindowText(), QString::number(n));
    // 0xF0 sets bits 4 to 7, which makes channels 5 to 8 the IP cameras, numbered again from 1:
    // channel 5 shows IP1 and channel 8 shows IP4.
    for (int n = 5; n <= 8; ++n) EXPECT_EQ(Box(n).GetWindowText(), QString("IP%1").arg(n - 4));
    for (int n = 9; n <= 24; ++n) EXPECT_FALSE(Box(n).IsWindowVisible()) << n;
    // The mask 0x2 has only bit 1 set, so channel 2 is the one switched off and channel 3 stays
    // usable.
    EXPECT_FALSE(Box(2).IsWindowEnabled());  // not exportable
    EXPECT_TRUE(Box(3).IsWindowEnabled());
    EXPECT_FALSE(wnd->GetDlgItem(W::IDC_SERVER)->IsWindowEnabled());
    EXPECT_FALSE(wnd->GetDlgItem(W::IDC_PASSWORD)->IsWindowVisible());
    // 0 means no IP camera number. Position 24 gets it although every bit of the mask is set, and
    // position 3 gets it because 0xF0 starts at bit 4.
    EXPECT_EQ(W::GetIpCameraNum(24, 0xFFFFFFFF), 0);
    EXPECT_EQ(W::GetIpCameraNum(3, 0xF0), 0);
}

TEST_F(ExportDialog, DataTypesFollowTheOfferedMask) {
    auto& types = *dynamic_cast<CComboBox*>(wnd->GetDlgItem(W::IDC_DATA_TYPE));
    dialog.SetExportFormat(0x5);  // native and "AVI", audio fixed
    ASSERT_EQ(types.GetCount(), 2);
    EXPECT_EQ(types.GetLBText(1), "AVI");
    EXPECT_FALSE(wnd->GetDlgItem(W::IDC_AUDIO)->IsWindowEnabled());
    // A job of format 2 selects "AVI", the second item, by its value.
    tagEXPORT_LISTS job{};
    job.dwFormat = EXPORT_FORMAT_AVI;
    job.dwChannelMask = 1;
    wnd->SetExportData(job);
    EXPECT_EQ(types.GetCurSel(), 1);
    // A zeroed second job, so the format read back can come only from the combo box and not from
    // the job that was put in.
    tagEXPORT_LISTS read{};
    Tick({1});
    wnd->GetExportData(&read);
    EXPECT_EQ(read.dwFormat, uint32_t(EXPORT_FORMAT_AVI));
}

// Each row puts a value in the edit, steps its spin button and reads the text. Hours wrap between
// 23 and 0 and minutes between 59 and 0, and the result is padded to two digits: 7 plus one step
// shows "08".
TEST_F(ExportDialog, SpinsWrapTheTimeEdits) {
    struct Case {
        UINT spin, edit;
        int value, steps;
        const char* shown;
    } cases[] = {
        {W::IDC_START_HOUR_SPIN, W::IDC_START_HOUR, 23, 1, "00"},
        {W::IDC_START_HOUR_SPIN, W::IDC_START_HOUR, 0, -1, "23"},
        {W::IDC_END_MINUTE_SPIN, W::IDC_END_MINUTE, 0, -1, "59"},
        {W::IDC_START_MINUTE_SPIN, W::IDC_START_MINUTE, 59, 1, "00"},
        {W::IDC_END_HOUR_SPIN, W::IDC_END_HOUR, 7, 1, "08"},
    };
    for (const Case& c : cases) {
        wnd->SetDlgItemInt(int(c.edit), UINT(c.value));
        dynamic_cast<CSpinButtonCtrl*>(wnd->GetDlgItem(int(c.spin)))->StepBy(c.steps);
        EXPECT_EQ(wnd->GetDlgItemText(int(c.edit)), c.shown) << c.spin;
    }
}

TEST_F(ExportDialog, EnterAndEscapeLeaveTheDialogOpen) {
    QWidget* widget = wnd->GetWidget();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        // Each key goes both to the list, as when it has the focus, and to the dialog itself,
        // because either route could reach a default button or a cancel handler.
        QTest::keyClick(List().GetWidget(), key);
        QTest::keyClick(widget, key);
        Pump();
        EXPECT_TRUE(wnd->IsWindowVisible()) << key;
        EXPECT_FALSE(wnd->HasEnded()) << key;
    }
    EXPECT_TRUE(host.messages.empty());
    // Exit is the counterpart: it does close the dialog, and the host hears of it exactly once.
    Click(W::IDC_EXIT);
    Pump();
    ASSERT_EQ(host.Of(WM_EXPORT_DIALOG_CLOSED).size(), 1u);
}

// Takes job 1 through a series of states in one run, so each row also shows that the text and
// buttons left by the row before are replaced.
TEST_F(ExportDialog, StatusColumnAndButtonModes) {
    Tick({1, 2});
    SetRange(Day(2024, 3, 5), 9, 0, Day(2024, 3, 5), 9, 10);
    Click(W::IDC_ADD);
    ASSERT_EQ(thread.GetJobCount(), 2);
    struct Case {
        uint32_t status, result;
        int32_t progress;
        bool fromThread;  // posted by the thread (else the host's call)
        const char* shown;
        bool exportOn, cancelOn;
    } cases[] = {
        {EXPORT_STATUS_RUNNING, 0, -1, false, "Exporting", false, true},
        {EXPORT_STATUS_RUNNING, 0, 42, true, "Exporting  (42%)", false, true},
        {EXPORT_STATUS_MEDIA_WRITE, 0, -1, true, "Writing to disc", false, true},
        {EXPORT_STATUS_FAILED, EXPORT_RESULT_NO_DATA, -1, false, "Failed (No recorded data)", true, false},
        {EXPORT_STATUS_FAILED, EXPORT_RESULT_DISCONNECTED, -1, true,
         "Failed (The site of the export is not connected.)", true, false},
        {EXPORT_STATUS_CANCELLED, 0, -1, false, "Cancel", true, false},
        {EXPORT_STATUS_COMPLETE, EXPORT_RESULT_FINISHED, -1, true, "Complete", true, false},
    };
    for (const Case& c : cases) {
        // There are two routes to the same display. The thread writes the status and progress into
        // the job first and then posts just the row number, while the host's call hands over
        // status, row and result, and the dialog stores them itself.
        if (c.fromThread) {
            thread.SetJobWords(1, c.status, c.result);
            thread.GetJobItem(1)->nProgress = c.progress;
            win::PostMessage(dialog.GetSafeHwnd(), WM_EXPORT_UPDATE_LIST, 1, 0);
            Pump();
        } else {
            dialog.UpdateExportListStatus(c.status, 1, c.result);
        }
        EXPECT_EQ(Status(1), c.status) << c.shown;
        EXPECT_EQ(List().GetItemText(1, 3), c.shown);
        EXPECT_EQ(Enabled(W::IDC_EXPORT), c.exportOn) << c.shown;
        EXPECT_EQ(Enabled(W::IDC_CANCEL), c.cancelOn) << c.shown;
    }
    // Job 0 received no update, so its unchanged text shows that the updates stayed on row 1.
    EXPECT_EQ(List().GetItemText(0, 3), "Ready");
    // The last case left Export enabled, so the first of these modes has to switch it off itself.
    for (int mode : {5, 9}) {
        wnd->SetExportBtn(mode);
        EXPECT_FALSE(Enabled(W::IDC_EXPORT));
        EXPECT_FALSE(Enabled(W::IDC_CANCEL));
    }
}

// The thread's "cancel the job" for a job it has failed: the host is
// still told to cancel the recorder's transfer; a running job is cancelled
// as before.
TEST_F(ExportDialog, AJobTheThreadFailedIsCancelledAtTheRecorder) {
    Tick({1, 2});
    SetRange(Day(2024, 3, 5), 9, 0, Day(2024, 3, 5), 9, 10);
    Click(W::IDC_ADD);
    ASSERT_EQ(thread.GetJobCount(), 2);
    // Plays the thread's part by hand: job 1 is made current and marked as failed before the
    // message is posted. The dialog handles the message during Pump and then finds both already
    // set.
    thread.SetCurrJobIndex(1);
    thread.SetJobWords(1, EXPORT_STATUS_FAILED, EXPORT_RESULT_CREATE_FAILED);
    win::PostMessage(dialog.GetSafeHwnd(), WM_EXPORT_NEXT_JOB, EXPORT_NEXT_CANCEL, 1);
    Pump();
    // Of returns a copy, so this holds the first round only; the check at the end has to ask the
    // host again.
    const auto starts = host.Of(WM_EXPORT_JOB_START);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].wParam, 1u);
    EXPECT_EQ(starts[0].lParam, EXPORT_JOB_CANCELLED);
    EXPECT_EQ(Status(1), uint32_t(EXPORT_STATUS_FAILED));  // the reason stays
    // A job that has not started is left alone.
    thread.SetCurrJobIndex(0);
    win::PostMessage(dialog.GetSafeHwnd(), WM_EXPORT_NEXT_JOB, EXPORT_NEXT_CANCEL, 0);
    Pump();
    EXPECT_EQ(host.Of(WM_EXPORT_JOB_START).size(), 1u);
}

TEST_F(ExportDialog, PasswordBoxOfAPasswordCapableRecorder) {
    // The last argument, 0 in the other tests, makes the password box visible here.
    dialog.SetServerName(3, u"Dvr", 4, 0, 0, 1);
    auto& box = *dynamic_cast<CButton*>(wnd->GetDlgItem(W::IDC_PASSWORD));
    ASSERT_TRUE(box.IsWindowVisible());
    // Counts the dialogs opened, so the first click on the box meets a cancel and the second a
    // filled-in password.
    int shown = 0;
    env.service.onDialog = [&](CDialog& d) {
        ++shown;
        if (d.GetTemplateId() != CExportPassword::IDD) return IDCANCEL;
        if (shown == 1) return IDCANCEL;
        d.SetDlgItemText(CExportPassword::IDC_PASSWORD, "secret12");
        d.SetDlgItemText(CExportPassword::IDC_CONFIRM, "secret12");
        // OK is sent as a command so that the dialog's own handling of the two entries decides.
        // Its end code is passed on rather than assumed to be IDOK.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return d.GetEndCode();
    };
    box.Click();  // cancelled: the box clears
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(wnd->GetPasswordOn(), 0);
    box.Click();
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
    EXPECT_EQ(wnd->GetPasswordOn(), 1);
    Tick({1});
    SetRange(Day(2024, 3, 5), 9, 0, Day(2024, 3, 5), 9, 10);
    Click(W::IDC_ADD);
    ASSERT_EQ(thread.GetJobCount(), 1);
    EXPECT_EQ(thread.GetJobItem(0)->dwPasswordOn, 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(thread.GetJobItem(0)->password), "secret12");
    // Another data type drops the password.
    auto& types = *dynamic_cast<CComboBox*>(wnd->GetDlgItem(W::IDC_DATA_TYPE));
    // Picks the second data type as a user would, which must clear the tick and disable the box as
    // well as switch the password off.
    types.ChooseItem(1);
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(box.IsWindowEnabled());
    EXPECT_EQ(wnd->GetPasswordOn(), 0);
    types.ChooseItem(0);
    EXPECT_TRUE(box.IsWindowEnabled());
}

TEST_F(ExportDialog, DiscDestinationNeedsRoomOnTheDisc) {
    // The first disc has 2048 * 100 = 204800 bytes and the second a single byte. The third address
    // points into a folder that the environment never creates, and its 0 leaves the disc size out
    // of the settings.
    struct Case {
        std::string destination;
        uint64_t discBytes;
        size_t jobs;
        std::vector<QString> messages;
    } cases[] = {
        {env.DiscAddress(), 2048 * 100, 1, {}},
        {env.DiscAddress(), 1, 1, {"The disc has no free space."}},
        {env.GoneDiscAddress(), 0, 1, {"The disc has no free space."}},
    };
    // Jobs pile up across the cases because nothing clears the thread: the count is 1 after the
    // first case and must stay 1 through the two refusals.
    size_t expectedJobs = 0;
    for (const Case& c : cases) {
        env.service.boxes.clear();
        // The settings are rewritten before Add is pressed, so that the check of the disc sees
        // this case's size.
        env.WriteSettings(c.discBytes);
        wnd->SetDlgItemText(W::IDC_PATH, QString::fromStdString(c.destination));
        Tick({1});
        SetRange(Day(2024, 3, 5), 9, 0, Day(2024, 3, 5), 9, 10);
        Click(W::IDC_ADD);
        if (c.messages.empty()) ++expectedJobs;
        EXPECT_EQ(size_t(thread.GetJobCount()), expectedJobs) << c.destination;
        EXPECT_EQ(env.Texts(), c.messages) << c.destination;
    }
}

// Europe/Berlin: 2024-10-27 02:00-02:59 is lived twice (CEST, then CET).
class ExportDialogDst : public ExportDialog {
protected:
    // The DST dialog's answer: its combo item, or -1 for "not asked".
    int Ask(int item, int startHour, int startMinute, int endHour, int endMinute, tagEXPORT_LISTS* read) {
        int asked = -1;
        env.service.onDialog = [&](CDialog& d) {
            if (d.GetTemplateId() != CExportDST::IDD) return IDCANCEL;
            asked = item;
            if (item >= 0) dynamic_cast<CComboBox*>(d.GetDlgItem(CExportDST::IDC_DST_CHOICE))->ChooseItem(item);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return d.GetEndCode();
        };
        Tick({1});
        SetRange(Day(2024, 10, 27), startHour, startMinute, Day(2024, 10, 27), endHour, endMinute);
        *read = tagEXPORT_LISTS{};
        wnd->GetExportData(read);
        return asked;
    }
    // CET is UTC+1, so 02:10 in the second pass of the hour is 01:10 UTC. The first pass, in CEST
    // at UTC+2, is 3600 seconds earlier.
    static constexpr uint32_t k0210Cet = 1729991400;  // 2024-10-27 01:10 UTC
};

TEST_F(ExportDialogDst, TheRepeatedHourAsksWhichOneIsMeant) {
    tagEXPORT_LISTS job{};
    // The combo item and the stored choice run in opposite directions: item 0, "DST off", is
    // stored as 1, and item 1, "DST on", as 0.
    EXPECT_EQ(Ask(0, 2, 10, 2, 40, &job), 0);  // "DST off"
    EXPECT_EQ(job.dwDstChoice, 1u);
    EXPECT_EQ(job.dwStartTime, k0210Cet);
    EXPECT_EQ(job.dwEndTime, k0210Cet + 1800);
    EXPECT_EQ(Ask(1, 2, 10, 2, 40, &job), 1);  // "DST on"
    EXPECT_EQ(job.dwDstChoice, 0u);
    EXPECT_EQ(job.dwStartTime, k0210Cet - 3600);
    EXPECT_EQ(job.dwEndTime, k0210Cet + 1800 - 3600);
    // The end outside the hour: no question, the start covers both hours.
    EXPECT_EQ(Ask(1, 2, 10, 4, 0, &job), -1);
    EXPECT_EQ(job.dwDstChoice, 2u);
    EXPECT_EQ(job.dwStartTime, k0210Cet - 3600);
    // A later form outside the change keeps its times (nothing is remembered).
    EXPECT_EQ(Ask(1, 4, 0, 5, 0, &job), -1);
    EXPECT_EQ(job.dwDstChoice, 2u);
    // 04:00 CET is 03:00 UTC, which is 01:10 plus two hours less ten minutes, hence + 7200 - 600.
    EXPECT_EQ(job.dwStartTime, k0210Cet + 7200 - 600);
}

TEST_F(ExportDialogDst, ADstOnJobRunsThroughTheThreadIntoADstonFile) {
    env.service.onDialog = [](CDialog& d) {
        if (d.GetTemplateId() != CExportDST::IDD) return IDCANCEL;
        dynamic_cast<CComboBox*>(d.GetDlgItem(CExportDST::IDC_DST_CHOICE))->ChooseItem(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return d.GetEndCode();
    };
    Tick({1});
    SetRange(Day(2024, 10, 27), 2, 10, Day(2024, 10, 27), 2, 40);
    Click(W::IDC_ADD);
    ASSERT_EQ(thread.GetJobCount(), 1);
    Select(0);
    // The host answers the start with the recorder's stream.
    exp_writer::CExpTestWriter recording("TK2555", 4);
    recording.SetTimeZone(1, {});
    // Six records one second apart, starting at 02:10 CEST. They fall inside the job's half hour
    // only if the "DST on" answer was applied to its times.
    for (uint32_t n = 0; n < 6; ++n) {
        exp_writer::ExpWriterRecord r;
        r.type = 1;
        r.frameKind = n ? 1 : 0;
        r.time = k0210Cet - 3600 + n;
        r.payload.assign(100, uint8_t(n));
        recording.Add(r);
    }
    std::unique_ptr<export_host::CStreamProducer> producer;
    // Acts as the host: on the start message it marks the job as running and only then lets the
    // producer feed the queue. The producer is declared outside the callback, so it outlives it
    // and can be joined later.
    host.onMessage = [&](const HostWindow::Message& m) {
        if (m.msg == WM_EXPORT_JOB_START && m.lParam == EXPORT_JOB_START) {
            dialog.UpdateExportListStatus(EXPORT_STATUS_RUNNING, int(m.wParam), 0);
            producer = std::make_unique<export_host::CStreamProducer>(queue, export_host::CutExport(recording), 1);
        }
    };
    Click(W::IDC_EXPORT);
    EXPECT_FALSE(Enabled(W::IDC_EXPORT));
    // Waits on the thread's own status. The list can still be one posted message behind, so Pump
    // runs before its text is read.
    ASSERT_TRUE(win::ClockPumpWaitFor([&] { return Status(0) == EXPORT_STATUS_COMPLETE; }, 30000));
    producer->Join();
    Pump();
    EXPECT_EQ(List().GetItemText(0, 3), "Complete");
    EXPECT_TRUE(Enabled(W::IDC_EXPORT));
    bool dston = false;
    // Searches the whole tree below the export root, so the test does not depend on the subfolder
    // in which the file is placed.
    for (const auto& e : std::filesystem::recursive_directory_iterator(env.Root()))
        dston = dston || e.path().filename().string().find("_dston") != std::string::npos;
    EXPECT_TRUE(dston);
    testutil::SaveScreenshot(dialog.GetSafeHwnd(), "export_dialog_complete");
}

}  // namespace
}  // namespace carvell
