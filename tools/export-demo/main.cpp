// export-demo [--screenshots DIR]: the export dialog on a demo host that
// plays the main program's part of an export: each started job is asked of
// a simulated recorder ("816") and its "817" chunks are offered to the
// export queue. Run it in a working folder prepared from data/ (scripts/run
// export-demo); exports go to the export root of the installation settings.
// With --screenshots it adds two jobs, runs them and writes
// DIR/export_dialog_jobs.png, export_dialog_progress.png (when the progress
// could be caught), export_dialog_complete.png, export_password.png and
// export_dst.png, then ends.
#include "common/command_line/help_option.h"
#include <QApplication>
#include <QDir>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/export_dlg.h"
#include "libs/carvell/export_dlg_wnd.h"
#include "libs/carvell/export_dst.h"
#include "libs/carvell/export_password.h"
#include "libs/carvell/export_thread.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/clock.h"
#include "platform/win/win_time.h"
#include "tools/export-demo/demo_host.h"
#include "tools/tk-recorder/tk_recorder.h"
#include "testing/support/screenshots_option.h"

namespace {

using namespace ui;
using export_demo::CDemoHost;

carvell::CExportDlgWnd* Window(carvell::CExportDlg& dialog) {
    return dynamic_cast<carvell::CExportDlgWnd*>(CWnd::FromHandle(dialog.GetSafeHwnd()));
}

QString Cell(carvell::CExportDlgWnd& w, int row) {
    auto* list = dynamic_cast<CListCtrl*>(w.GetDlgItem(carvell::CExportDlgWnd::IDC_JOB_LIST));
    return list && row < list->GetItemCount() ? list->GetItemText(row, 3) : QString();
}

// A modal dialog of the library, shown modeless for its picture.
template <typename Dialog>
bool Picture(Dialog& d, const QString& file) {
    if (!d.Create(Dialog::IDD, nullptr)) return false;
    d.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    const bool ok = ui::Grab(d.m_hWnd, file);
    d.DestroyWindow();
    return ok;
}

int Screenshots(CDemoHost& host, const QString& shots) {
    if (!QDir().mkpath(shots)) return 1;
    carvell::CExportDlgWnd* w = Window(host.Dialog());
    if (!w) return 1;
    using W = carvell::CExportDlgWnd;
    // Two channels of the last hour, as a user ticks them.
    for (int c : {0, 1}) dynamic_cast<CButton*>(w->GetDlgItem(int(W::IDC_CHANNEL_FIRST) + c))->SetCheck(BST_CHECKED);
    win::SYSTEMTIME now{};
    win::GetLocalTime(&now);
    const int startHour = now.wHour == 0 ? 0 : now.wHour - 1;
    w->SetDlgItemText(W::IDC_START_HOUR, QString::asprintf("%02d", startHour));
    w->SetDlgItemText(W::IDC_START_MINUTE, "00");
    w->SetDlgItemText(W::IDC_END_HOUR, QString::asprintf("%02d", startHour));
    w->SetDlgItemText(W::IDC_END_MINUTE, "01");
    w->OnBtnAdd();
    QApplication::processEvents();
    bool ok = ui::Grab(w->m_hWnd, QDir(shots).filePath("export_dialog_jobs.png"));
    w->OnExport(0);
    bool progressShot = false;
    const auto finished = [&] {
        uint32_t status = 0;
        host.Thread().GetJobWords(1, &status, nullptr, nullptr);
        return status == carvell::EXPORT_STATUS_COMPLETE || status == carvell::EXPORT_STATUS_FAILED;
    };
    win::ClockPumpWaitFor(
        [&] {
            if (!progressShot && Cell(*w, 0).contains('%'))
                progressShot = ui::Grab(w->m_hWnd, QDir(shots).filePath("export_dialog_progress.png"));
            return finished();
        },
        60000, 1);
    QApplication::processEvents();
    ok = ok && finished() && ui::Grab(w->m_hWnd, QDir(shots).filePath("export_dialog_complete.png"));
    if (!progressShot) std::fprintf(stderr, "export-demo: the progress went by too fast for its picture\n");
    CConfigFileIO texts;
    texts.m_strFileName = u"Language\\English.ini";
    carvell::CExportPassword password(texts, nullptr);
    ok = ok && Picture(password, QDir(shots).filePath("export_password.png"));
    carvell::CExportDST dst(nullptr, u"Language\\English.ini");
    ok = ok && Picture(dst, QDir(shots).filePath("export_dst.png"));
    std::printf("jobs: %s | %s\n", qPrintable(Cell(*w, 0)), qPrintable(Cell(*w, 1)));
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, "usage: export-demo [--screenshots DIR]\n")) return 0;
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("export-demo");
    ui::InitGuiThread();
    QString shots;
    if (!testutil::ParseScreenshotsOption(app.arguments(), "export-demo", &shots)) return 2;
    CCommonAPI::SetCheckServerTime(0);
    tk_recorder::TkScenario scenario;
    scenario.port = 0;
    scenario.quiet = true;
    scenario.exportStream.records = 600;
    for (int c : {0, 1}) scenario.camera[size_t(c)].audioCodec = 13;  // the two exported cameras have sound
    tk_recorder::CTkRecorder recorder(scenario);
    std::string error;
    if (!recorder.Start(&error)) {
        std::fprintf(stderr, "export-demo: the recorder could not start: %s\n", error.c_str());
        return 1;
    }
    int rc = 0;
    {
        CDemoHost host(recorder.Port());
        if (!host.Open(u"Language\\English.ini")) {
            std::fprintf(stderr, "export-demo: the export dialog could not be made\n");
            return 1;
        }
        rc = shots.isEmpty() ? app.exec() : Screenshots(host, shots);
    }
    recorder.Stop();
    ui::ShutdownGuiThread();
    return rc;
}
