#include "libs/sallow/tindra_page.h"

#include "libs/sallow/sallow_app.h"
#include "libs/sallow/sallow_messages.h"

#include "common/setup_pages/setup_fonts.h"
#include "imports/cadwen/lang_manager.h"

#include <cstring>

namespace sallow {

CTindraPage::CTindraPage(win::UINT idTemplate, ui::CWnd* parent) : ui::CDialog(idTemplate, parent) {}

win::LRESULT CTindraPage::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_COMMAND && OnControlCommand(win::LOWORD(wParam), win::HIWORD(wParam))) return 0;
    return ui::CDialog::WindowProc(msg, wParam, lParam);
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
