#pragma once
// The export demo's host window: answers the export dialog's messages as the
// main program's view does, with a simulated recorder as the site. Each
// started job is asked of the recorder ("816") on a stream thread of its own
// and its "817" chunks are offered to the export queue.
#include <memory>
#include <string>
#include <thread>

#include "libs/carvell/export_dlg.h"
#include "libs/carvell/export_queue.h"
#include "libs/carvell/export_thread.h"
#include "platform/ui/dialog.h"

namespace export_demo {

class CDemoHost : public ui::CDialog {
public:
    explicit CDemoHost(int port);
    ~CDemoHost() override;
    CDemoHost(const CDemoHost&) = delete;
    CDemoHost& operator=(const CDemoHost&) = delete;

    // Makes the host, the export thread and the dialog (texts from the
    // language file) and shows the dialog; false when one cannot be made.
    bool Open(const std::u16string& languageFile);
    carvell::CExportDlg& Dialog() { return *m_dialog; }
    carvell::CExportThread& Thread() { return m_thread; }
    // The user has left the dialog (its Exit button).
    bool Closed() const { return m_closed; }

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void StartJob(int index);

    int m_port;
    bool m_closed = false;
    carvell::CExportQueue m_queue{16};
    carvell::CExportThread m_thread{&m_queue};
    std::unique_ptr<carvell::CExportDlg> m_dialog;
    std::thread m_stream;
};

}  // namespace export_demo
