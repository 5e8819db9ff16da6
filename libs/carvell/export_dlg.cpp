/*
 * Forwards the dialog's public calls to a CExportDlgWnd held in Impl, so users of the class do not
 * need the window's own header. The window object lives from construction to destruction of
 * CExportDlg, while the on-screen window exists only after Create, which must therefore come
 * before calls that touch controls.
 */
#include "libs/carvell/export_dlg.h"

#include "libs/carvell/export_dlg_wnd.h"

namespace carvell {

struct CExportDlg::Impl {
    Impl(CExportThread* thread, ui::CWnd* host, const std::u16string& languageFile) : wnd(thread, host, languageFile) {}
    CExportDlgWnd wnd;
};

CExportDlg::CExportDlg(CExportThread* thread, ui::CWnd* host, const std::u16string& languageFile)
    : m_impl(std::make_unique<Impl>(thread, host, languageFile)) {}

// The window is destroyed while m_impl still holds its object; the unique_ptr frees that
// afterwards. The destructor must stay in this file, where Impl is a complete type.
CExportDlg::~CExportDlg() { DestroyWindow(); }

win::BOOL CExportDlg::Create(win::UINT templateId, ui::CWnd* parent) { return m_impl->wnd.Create(templateId, parent); }

win::BOOL CExportDlg::ShowWindow(int cmd) { return m_impl->wnd.ShowWindow(cmd); }

win::BOOL CExportDlg::DestroyWindow() { return m_impl->wnd.DestroyWindow(); }

win::HWND CExportDlg::GetSafeHwnd() const { return m_impl->wnd.GetSafeHwnd(); }

void CExportDlg::SetExportFormat(int format) { m_impl->wnd.SetExportFormat(static_cast<uint32_t>(format)); }

void CExportDlg::SetServerName(int modelIndex, const std::u16string& name, int cameraCount, uint32_t covertMask,
                               uint32_t ipCameraMask, int passwordCapable) {
    m_impl->wnd.SetServerName(modelIndex, name, cameraCount, covertMask, ipCameraMask, passwordCapable);
}

void CExportDlg::CreateExportDirectory() { m_impl->wnd.CreateExportDirectory(); }

void CExportDlg::UpdateExportListStatus(uint32_t status, int job, uint32_t value) {
    m_impl->wnd.UpdateExportListStatus(status, job, value);
}

}  // namespace carvell
