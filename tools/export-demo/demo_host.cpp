/*
 * Plays the recorder's side of an export for the dialog. Open builds the host window, the export
 * thread and the dialog; a job started there arrives in WindowProc, which passes it to StartJob.
 * That starts a stream thread, which feeds m_queue, the queue the export thread was made with. The
 * stream thread reports its outcome by a posted message, so it never changes the dialog itself.
 * One stream runs at a time, and it must be joined before the queue goes.
 */
#include "tools/export-demo/demo_host.h"

#include <QCoreApplication>

#include "libs/carvell/export_dlg_wnd.h"
#include "testing/export_host/recorder_export.h"
#include "tools/tk-recorder/tk_export.h"

namespace export_demo {

namespace {
// Posted by the stream thread: wParam is the job's index, lParam is 1 for a failure and 0
// otherwise.
constexpr win::UINT WM_DEMO_STREAM_END = 3990;
}

CDemoHost::CDemoHost(int port) : ui::CDialog(1), m_port(port) {}

CDemoHost::~CDemoHost() {
    // The queue is marked stopped before the join, so a running stream can notice and end early.
    m_queue.SetStatusQueueAdd(carvell::EXPQU_STOPPED);
    if (m_stream.joinable()) m_stream.join();
    m_dialog.reset();
    m_thread.Destroy();
}

bool CDemoHost::Open(const std::u16string& languageFile) {
    if (!Create(1, nullptr) || m_thread.Create() != 1) return false;
    m_dialog = std::make_unique<carvell::CExportDlg>(&m_thread, this, languageFile);
    if (!m_dialog->Create(carvell::IDD_EXPORT_DIALOG, this)) return false;
    // Only possible now: the dialog has no window handle before its Create.
    m_thread.SetParent(m_dialog->GetSafeHwnd());
    m_dialog->SetExportFormat(11);
    m_dialog->SetServerName(5, u"Demo recorder", 16, 0, 0, 1);
    m_dialog->CreateExportDirectory();
    m_dialog->ShowWindow(ui::SW_SHOW);
    return true;
}

win::LRESULT CDemoHost::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case carvell::WM_EXPORT_JOB_START:
        if (lParam == carvell::EXPORT_JOB_START) StartJob(int(wParam));
        return 0;
    case WM_DEMO_STREAM_END:
        // The recorder refused or failed the export: the job fails.
        if (lParam != 0 && m_thread.IsExport(int(wParam))) {
            m_thread.OnExportCancel(int(wParam));
            m_dialog->UpdateExportListStatus(carvell::EXPORT_STATUS_FAILED, int(wParam),
                                             carvell::EXPORT_RESULT_NO_DATA);
        }
        return 0;
    case carvell::WM_EXPORT_DIALOG_CLOSED:
        // Exit ends the program's loop at once. quit() would first ask every
        // window to close, and the platform's windows answer a close with
        // their own WM_CLOSE and refuse Qt's, which cancels the quit and
        // left the demo running with its windows blank.
        m_closed = true;
        QCoreApplication::exit(0);
        return 0;
    default: return ui::CDialog::WindowProc(msg, wParam, lParam);
    }
}

void CDemoHost::StartJob(int index) {
    carvell::tagEXPORT_LISTS* job = m_thread.GetJobItem(index);
    if (!job) return;
    // Assigning to a thread that is still joinable would terminate the program, so the previous
    // stream is waited for here.
    if (m_stream.joinable()) m_stream.join();
    job->dwProgressStart = job->dwStartTime;
    job->dwProgressEnd = job->dwEndTime;
    m_thread.SetCurrJobIndex(index);
    tk_recorder::TkExportRequest request;
    request.cameraMask = job->dwChannelMask;
    request.start = job->dwStartTime;
    request.end = job->dwEndTime;
    request.flag = static_cast<uint8_t>(job->dwAudio);
    m_dialog->UpdateExportListStatus(carvell::EXPORT_STATUS_RUNNING, index, 0);
    const win::HWND self = m_hWnd;
    // The request is captured by value because the local one is gone once StartJob returns.
    m_stream = std::thread([this, request, index, self] {
        const auto result = export_host::RunRecorderExport(m_port, request, m_queue, false);
        // A non-zero end code after a deliberate stop is no failure; a missing login always is.
        const bool failed = !result.loggedIn || (result.endCode != 0 && !result.stopped);
        win::PostMessage(self, WM_DEMO_STREAM_END, win::WPARAM(index), failed ? 1 : 0);
    });
}

}  // namespace export_demo
