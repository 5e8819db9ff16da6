/*
 * Gives the pages and dialogs their message routing, the modal run of a popup and a few lookups of
 * counts, font and texts. A popup run is split between two objects: the opener marks the popup and
 * calls DoModal, while the popup registers itself with the main window and posts itself a shift.
 * The opener then clears the registration, unless it was deleted during the run.
 */
#include "libs/sallow/tindra_page.h"

#include "libs/sallow/sallow_app.h"
#include "libs/sallow/sallow_messages.h"

#include "common/setup_pages/setup_fonts.h"
#include "common/setup_pages/sub_dialog.h"
#include "imports/cadwen/lang_manager.h"

#include <cstring>

namespace sallow {

CTindraPage::CTindraPage(win::UINT idTemplate, ui::CWnd* parent) : ui::CDialog(idTemplate, parent) {}

namespace {

// Posted by a popup to itself once it shows: the modal run centres it first.
constexpr win::UINT WM_SHIFT_POPUP = win::WM_USER + 0x2A0;

}  // namespace

win::LRESULT CTindraPage::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_COMMAND && OnControlCommand(win::LOWORD(wParam), win::HIWORD(wParam))) return 0;
    if (msg == WM_SHIFT_POPUP) {
        if (QWidget* w = GetWidget())
            w->move(w->pos() + QPoint(setup_pages::kSubDialogShiftX, setup_pages::kSubDialogShiftY));
        return 0;
    }
    // The base goes first, so OnInitDialog has run before the popup is registered and moved.
    const win::LRESULT result = ui::CDialog::WindowProc(msg, wParam, lParam);
    if (msg == win::WM_INITDIALOG && m_bPopup) {
        RegisterPopup(this);
        PostMessage(WM_SHIFT_POPUP);
    }
    return result;
}

int CTindraPage::RunPopup(CTindraPage& popup) {
    // This weak copy lives on the stack, so it can still be tested when the page itself is gone.
    const std::weak_ptr<bool> opener = m_lifetime;
    popup.m_bPopup = true;
    const int result = popup.DoModal();
    if (opener.expired()) return kPopupOpenerGone;
    RegisterPopup(nullptr);
    return result;
}

void CTindraPage::OnOK() {
    if (IsModal()) ui::CDialog::OnOK();
}

void CTindraPage::OnCancel() {
    if (IsModal()) ui::CDialog::OnCancel();
}

uint32_t CTindraPage::DeviceCount(int index) const {
    if (!data || index < 0 || index >= 6) return 0;
    uint32_t value;
    // Copied bytewise, as a byte pointer promises no alignment; index 2 takes bytes 8 to 11.
    std::memcpy(&value, data + 4 * index, sizeof value);
    return value;
}

void CTindraPage::RegisterPopup(const ui::CWnd* popup) {
    win::PostMessage(CSallowApp::Get().GetMainWnd(), WM_SALLOW_POPUP, popup ? popup->GetSafeHwnd() : 0, 0);
}

const ui::CFont& CreateBoldFont() {
    static const ui::CFont font = [] {
        ui::CFont f;
        setup_pages::CreateBoldFont(f);
        return f;
    }();
    return font;
}

QString LangText(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText) {
    return QString::fromStdU16String(CLangManager::LoadStr(section, key, defaultText));
}

}  // namespace sallow
