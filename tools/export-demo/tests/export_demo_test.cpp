// The export demo as a user drives it: jobs added with the dialog's
// buttons, one export started, and Exit pressed while jobs are left. The
// demo must end, each time.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "libs/carvell/export_dlg_wnd.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/modal_service.h"
#include "testing/support/language_folder.h"
#include "testing/support/scoped_export_root.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"
#include "tools/export-demo/demo_host.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace {

using carvell::CExportDlgWnd;

// Ends the test program with a message when the demo has not ended its
// session within a minute: a hang is the fault under test.
class HangGuard {
public:
    explicit HangGuard(const char* what) : m_what(what), m_thread([this] { Watch(); }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> g(m_lock);
        if (!m_wake.wait_for(g, std::chrono::minutes(1), [this] { return m_done; })) {
            std::fprintf(stderr, "export-demo did not end: %s\n", m_what);
            std::abort();
        }
    }
    const char* m_what;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

void Click(CExportDlgWnd& w, int id) {
    ui::CWnd* control = w.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    auto* button = qobject_cast<QAbstractButton*>(control->GetWidget());
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

void Type(CExportDlgWnd& w, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(w.GetDlgItem(id)->GetWidget());
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

uint32_t JobStatus(export_demo::CDemoHost& host, int job) {
    uint32_t status = 0;
    host.Thread().GetJobWords(job, &status, nullptr, nullptr);
    return status;
}

TEST(ExportDemo, EndsOnExitWithJobsLeft) {
    // The fault showed in two runs of three: three runs.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ui::CTestModalService boxes;  // any question is answered with its first button, and seen
        testutil::WorkingFolder work;
        ASSERT_TRUE(testutil::InstallEnglishLanguage(work.path()));
        testutil::ScopedExportRoot root(work / "exports");
        tk_recorder::TkScenario scenario;
        scenario.port = 0;
        scenario.quiet = true;
        scenario.exportStream.records = 600;
        scenario.camera[0].audioCodec = 13;
        tk_recorder::CTkRecorder recorder(scenario);
        std::string error;
        ASSERT_TRUE(recorder.Start(&error)) << error;
        {
            auto host = std::make_unique<export_demo::CDemoHost>(recorder.Port());
            ASSERT_TRUE(host->Open(u"Language\\English.ini"));
            auto* w = dynamic_cast<CExportDlgWnd*>(ui::CWnd::FromHandle(host->Dialog().GetSafeHwnd()));
            ASSERT_NE(w, nullptr);
            // Three jobs of camera 1, a minute each, as a user adds them.
            Click(*w, CExportDlgWnd::IDC_CHANNEL_FIRST);
            for (int job = 0; job < 3; ++job) {
                Type(*w, CExportDlgWnd::IDC_START_HOUR, "10");
                Type(*w, CExportDlgWnd::IDC_START_MINUTE, QString::asprintf("%02d", job));
                Type(*w, CExportDlgWnd::IDC_END_HOUR, "10");
                Type(*w, CExportDlgWnd::IDC_END_MINUTE, QString::asprintf("%02d", job + 1));
                Click(*w, CExportDlgWnd::IDC_ADD);
            }
            ASSERT_EQ(host->Thread().GetJobCount(), 3);
            auto* list = dynamic_cast<ui::CListCtrl*>(w->GetDlgItem(CExportDlgWnd::IDC_JOB_LIST));
            ASSERT_NE(list, nullptr);
            list->ClickItem(0);
            Click(*w, CExportDlgWnd::IDC_EXPORT);
            // Exit once the first job runs (run 0) or has ended (the others).
            const bool waitForTheEnd = run > 0;
            ui::GuiWaitFor(
                [&] {
                    const uint32_t s = JobStatus(*host, 0);
                    return waitForTheEnd ? s == carvell::EXPORT_STATUS_COMPLETE || s == carvell::EXPORT_STATUS_FAILED
                                         : s == carvell::EXPORT_STATUS_RUNNING;
                },
                60000);
            if (run == 0) testutil::SaveScreenshot(w->m_hWnd, QStringLiteral("export_demo_before_exit"));
            HangGuard guard("the Exit button");
            // The user's click, in the program's event loop, which Exit ends.
            QTimer::singleShot(0, [&] { Click(*w, CExportDlgWnd::IDC_EXIT); });
            EXPECT_EQ(QApplication::exec(), 0);
            EXPECT_TRUE(host->Closed());
            EXPECT_NE(JobStatus(*host, 2), uint32_t(carvell::EXPORT_STATUS_COMPLETE));  // not every job ran
            host.reset();  // the program's end: must return
        }
        for (const auto& box : boxes.boxes) ADD_FAILURE() << "a box: " << box.text.toStdString();
        recorder.Stop();
    }
}

}  // namespace
