// The tray program receives what a simulated recorder pushes: each report
// raises the notice, and a click on the notice opens the message list with
// the reports in the chosen language.
#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/notify_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/list_test_support.h"
#include "testing/support/screenshot.h"
#include "tools/tk-recorder/tk_recorder.h"

#include <gtest/gtest.h>

namespace pexton {
namespace {

using test::ListFixture;

TEST(RecorderReports, TheTrayProgramNotifiesAndListsWhatTkRecorderPushes) {
    ListFixture f;
    f.tray.WriteConfig(9002, 0);  // English
    ASSERT_TRUE(f.tray.Start());
    CPextonDlg& dialog = *f.tray.dialog;

    tk_recorder::TkScenario scenario;
    scenario.port = 0;
    scenario.quiet = true;
    const struct {
        const char* report;
        const char* shown;  // its row's subject
        int icon;
    } cases[] = {
        {"0, video-loss, 2", "Event Report : Video loss", 7},
        {"0.1, power-on", "Event Report : Power on", 0},
        {"0.2, bad-disk, 1", "Event Report : HDD Damaged", 4},
        {"0.3, motion, 4", "Event Report : Motion Detected", 3},
    };
    std::string error;
    ASSERT_TRUE(tk_recorder::ApplySetting(scenario, "event-report-to",
                                          "127.0.0.1:" + std::to_string(f.Core().GetPort()), &error))
        << error;
    ASSERT_TRUE(tk_recorder::ApplySetting(scenario, "event-report-from", "Yard DVR", &error)) << error;
    for (const auto& c : cases)
        ASSERT_TRUE(tk_recorder::ApplySetting(scenario, "event-report", c.report, &error)) << error;
    tk_recorder::CTkRecorder recorder(scenario);
    ASSERT_TRUE(recorder.Start(&error)) << error;
    ASSERT_TRUE(ui::GuiWaitFor([&] { return f.Core().GetStore().GetCopy().size() == std::size(cases); }, 20000));
    EXPECT_EQ(recorder.EventReportsSent(), static_cast<int>(std::size(cases)));

    // The notice of the last report, then the user's click on it.
    ASSERT_TRUE(ui::GuiWaitFor(
        [&] {
            return dialog.GetNotifyDlg() &&
                   dialog.GetNotifyDlg()->GetText().contains(QStringLiteral("Motion Detected"));
        },
        5000));
    CNotifyDlg* notify = dialog.GetNotifyDlg();
    notify->SendMessage(win::WM_TIMER, kNotifyShowTimer, 0);
    EXPECT_TRUE(notify->IsWindowVisible());
    EXPECT_TRUE(notify->GetText().contains(QStringLiteral("\n From : Yard DVR\n"))) << notify->GetText().toStdString();
    testutil::SaveScreenshot(notify->m_hWnd, QStringLiteral("pexton_pushed_notice"));
    ASSERT_TRUE(ui::GuiWaitFor([&] { return f.tray.tray->tip == QStringLiteral("Pexton: New Message(s)"); }, 5000));
    notify->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(IDC_NOTIFY_TEXT, ui::STN_CLICKED), 0);
    ASSERT_TRUE(ui::GuiWaitFor([&] { return f.Window() != nullptr; }, 5000));

    // One row for each report (received within a second or so: the list's
    // order of equal times is free), with its icon.
    ASSERT_EQ(f.List().GetItemCount(), static_cast<int>(std::size(cases)));
    int motionRow = -1;
    for (const auto& c : cases) {
        int row = -1;
        for (int r = 0; r < f.List().GetItemCount(); ++r)
            if (f.Cell(r, 0) == QString::fromUtf8(c.shown)) row = r;
        ASSERT_GE(row, 0) << c.shown;
        EXPECT_EQ(f.Cell(row, 1), QStringLiteral("Yard DVR")) << row;
        EXPECT_EQ(f.List().GetItemImage(row), c.icon) << c.shown;
        if (c.icon == 3) motionRow = row;
    }
    f.List().ClickItem(motionRow);
    EXPECT_TRUE(f.Window()->GetDetailText().contains(QStringLiteral("Camera Channel : 4")))
        << f.Window()->GetDetailText().toStdString();
    testutil::SaveScreenshot(f.Window()->m_hWnd, QStringLiteral("pexton_pushed_reports"));
    recorder.Stop();
}

}  // namespace
}  // namespace pexton
