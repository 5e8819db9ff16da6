#pragma once
// CExportDlg: the export dialog (template 30043) that the host view shows
// over its export thread: the job list with each job's status, the export
// folder and format. It tells the host which job to start or cancel
// (WM_EXPORT_JOB_START), which job it shows (WM_EXPORT_CURRENT_JOB) and when
// its exit button was pressed (WM_EXPORT_DIALOG_CLOSED). GUI thread only.
#include <memory>
#include <string>

#include "libs/carvell/export_thread.h"
#include "platform/win/zr_export.h"

namespace ui {
class CWnd;
}

namespace carvell {

constexpr win::UINT IDD_EXPORT_DIALOG = 30043;

class ZR_EXPORT CExportDlg {
public:
    CExportDlg(CExportThread* thread, ui::CWnd* host, const std::u16string& languageFile);
    ~CExportDlg();
    CExportDlg(const CExportDlg&) = delete;
    CExportDlg& operator=(const CExportDlg&) = delete;

    win::BOOL Create(win::UINT templateId, ui::CWnd* parent);
    win::BOOL ShowWindow(int cmd);
    win::BOOL DestroyWindow();
    win::HWND GetSafeHwnd() const;

    // The offered data types: bit 0 native export files, bit 1 "AVI ZR",
    // bit 2 "AVI", bit 3 audio selectable.
    void SetExportFormat(int format);
    // The recorder: its model index, name, channel count, the channels the
    // user may not export, its IP cameras (bit n = channel n+1) and whether
    // it takes an export password.
    void SetServerName(int modelIndex, const std::u16string& name, int cameraCount, uint32_t covertMask,
                       uint32_t ipCameraMask, int passwordCapable);
    // The export folder (the one last picked, else the export root) is made
    // when missing and shown.
    void CreateExportDirectory();
    // The job's status (EXPORT_STATUS_*) and, for a failed job, its result
    // code; the job's row shows them.
    void UpdateExportListStatus(uint32_t status, int job, uint32_t value);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace carvell
