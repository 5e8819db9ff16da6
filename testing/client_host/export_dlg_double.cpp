/*
 * Replaces the export dialog with one that writes its calls into a single process-wide record.
 * Create makes a message target whose handler appends to that record, and DestroyWindow drops the
 * target and clears the recorded handle. Since the record belongs to no dialog object, a test can
 * still read it after the dialog is gone.
 */
#include "testing/client_host/export_dlg_double.h"

#include <memory>

namespace hosted_doubles {

ExportDlgRecord& ExportDlg() {
    static ExportDlgRecord record;
    return record;
}

// Assigns in place, so references from ExportDlg() stay valid; a dialog still alive goes on
// writing into the cleared record.
void ResetExportDlg() { ExportDlg() = ExportDlgRecord{}; }

}  // namespace hosted_doubles

using hosted_doubles::ExportDlg;

namespace carvell {

struct CExportDlg::Impl {
    std::unique_ptr<testutil::RecordingTarget> target;
};

CExportDlg::CExportDlg(CExportThread*, ui::CWnd*, const std::u16string& languageFile)
    : m_impl(std::make_unique<Impl>()) {
    ++ExportDlg().constructed;
    ExportDlg().languageFile = languageFile;
}

CExportDlg::~CExportDlg() { DestroyWindow(); }

win::BOOL CExportDlg::Create(win::UINT, ui::CWnd*) {
    ++ExportDlg().created;
    m_impl->target = std::make_unique<testutil::RecordingTarget>();
    m_impl->target->onMessage = [](const testutil::RecordingTarget::Message& m) -> win::LRESULT {
        ExportDlg().messages.push_back(m);
        return 0;
    };
    ExportDlg().window = m_impl->target->GetSafeHwnd();
    return TRUE;
}

win::BOOL CExportDlg::ShowWindow(int cmd) {
    ExportDlg().shows.push_back(cmd);
    return TRUE;
}

// Counts just the call that ends a live window: an explicit DestroyWindow followed by the
// destructor leaves destroyed at 1, not 2.
win::BOOL CExportDlg::DestroyWindow() {
    if (!m_impl->target) return FALSE;
    ++ExportDlg().destroyed;
    m_impl->target.reset();
    ExportDlg().window = 0;
    return TRUE;
}

win::HWND CExportDlg::GetSafeHwnd() const { return m_impl->target ? m_impl->target->GetSafeHwnd() : 0; }

void CExportDlg::SetExportFormat(int format) { ExportDlg().formats.push_back(format); }

void CExportDlg::SetServerName(int site, const std::u16string& name, int cameraCount, uint32_t covertMask,
                               uint32_t extraChannels, int flag) {
    ExportDlg().servers.push_back({site, name, cameraCount, covertMask, extraChannels, flag});
}

void CExportDlg::CreateExportDirectory() { ++ExportDlg().directories; }

void CExportDlg::UpdateExportListStatus(uint32_t status, int job, uint32_t value) {
    ExportDlg().statuses.push_back({status, job, value});
}

}  // namespace carvell
