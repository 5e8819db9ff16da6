/*
 * Forwards each public call to one CJaskinDlg held behind a pointer, so that users of the class
 * need neither the dialog's header nor its members. The only work done here is converting
 * arguments, such as BOOL to bool; checks on indexes and pointers are left to the dialog.
 */
#include "libs/jaskin/jaskin.h"

#include "libs/jaskin/jaskin_dlg.h"

struct CJaskin::Impl {
    // The parent's window is also the host that the dialog posts its notices to; without a parent
    // the handle is 0.
    explicit Impl(ui::CWnd* parent, const std::u16string& languageFile)
        : dialog(parent ? parent->GetSafeHwnd() : 0, languageFile, parent) {}
    jaskin::CJaskinDlg dialog;
};

CJaskin::CJaskin(ui::CWnd* parent, const std::u16string& languageFile)
    : m_impl(std::make_unique<Impl>(parent, languageFile)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
CJaskin::~CJaskin() = default;

win::BOOL CJaskin::Create(win::UINT templateId, ui::CWnd* parent) { return m_impl->dialog.Create(templateId, parent); }
win::BOOL CJaskin::ShowWindow(int cmd) { return m_impl->dialog.ShowWindow(cmd); }
win::BOOL CJaskin::DestroyWindow() { return m_impl->dialog.DestroyWindow(); }
win::HWND CJaskin::GetSafeHwnd() const { return m_impl->dialog.GetSafeHwnd(); }

void CJaskin::UpdateMWindowDisplaymap(int outputIndex, int state) {
    m_impl->dialog.UpdateMWindowDisplaymap(outputIndex, state);
}

void CJaskin::SetVideoData(int outputIndex, const uint8_t* i420, int width, int height, long frameTime, int recorded) {
    m_impl->dialog.SetVideoData(outputIndex, i420, width, height, frameTime, recorded);
}

void CJaskin::SetOsdInfo(int outputIndex, const tagOSDInfo* osd) { m_impl->dialog.SetOsdInfo(outputIndex, osd); }
void CJaskin::UpdateMWindowInfo(const tagMWindowInfo* info) { m_impl->dialog.UpdateMWindowInfo(info); }
void CJaskin::SetOsdMenuInfo(int flags) { m_impl->dialog.SetOsdMenuInfo(static_cast<uint32_t>(flags)); }

void CJaskin::SetDivisionScreen(win::UINT command, win::BOOL redraw) {
    // Any nonzero BOOL counts as true.
    m_impl->dialog.SetDivisionScreen(command, redraw != FALSE);
}
void CJaskin::OnNextScreen() { m_impl->dialog.OnNextScreen(); }
void CJaskin::SetFullScreen(win::BOOL repaint) { m_impl->dialog.SetFullScreen(repaint != FALSE); }
void CJaskin::ChangeMWindowChannel() { m_impl->dialog.ChangeMWindowChannel(); }
