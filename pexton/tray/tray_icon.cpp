/*
 * Puts one icon in the platform's tray and turns clicks on it into a popup menu. A click is posted
 * to the owner window as a callback message carrying the icon's id and a mouse message; the window
 * is expected to pass it to OnTrayNotification, which builds the menu and shows it there. Texts
 * and the ticked language come from the ITrayIconOwner at that moment. Create must succeed before
 * the icon or tooltip can be changed, and RemoveIcon makes a new Create possible.
 */
#include "pexton/tray/tray_icon.h"

#include "pexton/core/tray_language.h"
#include "pexton/tray/pexton_icons.h"
#include "pexton/tray/pexton_ids.h"
#include "platform/ui/menu.h"

#include <QCursor>

namespace pexton {

namespace {

// Menu 138 as its template has it: one submenu, "System Menu".
void LoadTrayMenuTemplate(ui::CMenu& bar) {
    // The order counts: BuildMenu addresses these entries by position, 0 check, 1 separator, 2
    // language, 3 about, 4 exit. An entry added or moved here must be followed there.
    bar.CreateMenu();
    ui::CMenu* system = bar.AppendPopup(QStringLiteral("System Menu"));
    system->AppendMenu(ui::MF_STRING, ID_CHECK_MESSAGE_BOX, QStringLiteral("Check Message Box"));
    system->AppendMenu(ui::MF_SEPARATOR);
    ui::CMenu* languages = system->AppendPopup(QStringLiteral("Language"));
    for (const zr::LanguageRow& language : kTrayLanguages)
        languages->AppendMenu(ui::MF_STRING, language.trayCommand, QString::fromLatin1(language.name));
    system->AppendMenu(ui::MF_STRING, IDM_ABOUTBOX, QStringLiteral("About Pexton"));
    system->AppendMenu(ui::MF_STRING, ID_APP_EXIT_PEXTON, QStringLiteral("Exit"));
}

// The tooltip cut to what the tray holds.
QString CutTooltip(const QString& text) {
    if (text.size() <= kMaxTooltipLength) return text;
    qsizetype cut = kMaxTooltipLength;
    // The length counts UTF-16 units, and a pair must not be split. Example: with a limit of 4,
    // three letters and an emoji make 5 units; the fourth is a high surrogate, so three letters
    // remain.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut);
}

}  // namespace

CTrayIcon::CTrayIcon(TrayIconFactory factory) : m_factory(std::move(factory)) {
    if (!m_factory) m_factory = [] { return ui::CreateTrayIcon(); };
}

CTrayIcon::~CTrayIcon() { RemoveIcon(); }

// FALSE when an icon already exists, the window is missing or not yet made, the factory gives
// nothing or the platform refuses the icon. The tooltip argument is not used: the tip starts empty
// until SetTooltipText.
win::BOOL CTrayIcon::Create(ui::CWnd* window, win::UINT callbackMessage, const QString&, const QImage& icon,
                            win::UINT id, ITrayIconOwner* owner) {
    m_pOwner = owner;
    if (m_bCreated || !window || !window->IsWindow()) return FALSE;
    m_icon = m_factory();
    if (!m_icon) return FALSE;
    m_hWnd = window->GetSafeHwnd();
    m_nId = id;
    m_nCallbackMessage = callbackMessage;
    // The platform's tray shows nothing without a picture: the program's
    // icon stands in until SetIcon.
    m_image = icon.isNull() ? LoadPextonIcon(IDR_MAINFRAME) : icon;
    m_tip.clear();
    m_icon->SetClickHandler([this](ui::ITrayIcon::Click click) { OnClick(click); });
    m_bCreated = m_icon->Add(m_image, m_tip) != FALSE;
    // Drops the refused icon, so m_icon is set exactly when m_bCreated is, which the other methods
    // rely on.
    if (!m_bCreated) m_icon.reset();
    return m_bCreated ? TRUE : FALSE;
}

void CTrayIcon::OnClick(ui::ITrayIcon::Click click) {
    win::UINT mouse = win::WM_LBUTTONUP;
    switch (click) {
    case ui::ITrayIcon::Click::Left: mouse = win::WM_LBUTTONUP; break;
    case ui::ITrayIcon::Click::Double: mouse = win::WM_LBUTTONDBLCLK; break;
    case ui::ITrayIcon::Click::Right: mouse = win::WM_RBUTTONUP; break;
    case ui::ITrayIcon::Click::Middle: mouse = ui::WM_MBUTTONUP; break;
    }
    // Posted so that the platform's click handler returns at once and the menu opens later from
    // the window's message handling.
    win::PostMessage(m_hWnd, m_nCallbackMessage, m_nId, static_cast<win::LPARAM>(mouse));
}

win::BOOL CTrayIcon::SetIcon(win::UINT resourceId) {
    m_image = LoadPextonIcon(resourceId);
    if (!m_bCreated) return FALSE;
    // Modify takes both values, so the current tip is passed again to keep it.
    return m_icon->Modify(m_image, m_tip);
}

win::BOOL CTrayIcon::SetTooltipText(const QString& text) {
    if (!m_bCreated) return FALSE;
    m_tip = CutTooltip(text);
    return m_icon->SetTip(m_tip);
}

// Does nothing without an icon, so the destructor may follow an earlier call.
void CTrayIcon::RemoveIcon() {
    if (!m_bCreated) return;
    m_icon->Remove();
    m_icon.reset();
    m_bCreated = false;
}

void CTrayIcon::BuildMenu(ui::CMenu& bar, const ITrayIconOwner* owner) {
    LoadTrayMenuTemplate(bar);
    ui::CMenu* menu = bar.GetSubMenu(0);
    auto text = [owner](const char* key) { return owner ? owner->MenuText("MENU", key) : QString(); };
    menu->ModifyMenu(0, ui::MF_BYPOSITION | ui::MF_STRING, ID_CHECK_MESSAGE_BOX, text("CHECK"));
    // Command 0, because this entry opens a submenu; the submenu must survive the change, as it is
    // fetched from position 2 below.
    menu->ModifyMenu(2, ui::MF_BYPOSITION | ui::MF_STRING, 0, text("LANGUAGE"));
    menu->ModifyMenu(3, ui::MF_BYPOSITION | ui::MF_STRING, IDM_ABOUTBOX, text("ABOUT"));
    menu->ModifyMenu(4, ui::MF_BYPOSITION | ui::MF_STRING, ID_APP_EXIT_PEXTON, text("EXIT"));
    ui::CMenu* languages = menu->GetSubMenu(2);
    uint32_t checked = owner ? owner->GetLanguageIndex() : 0;
    // An index outside the table ticks the first language; in a table of two, that is any index
    // from 2 up.
    if (checked >= kTrayLanguageCount) checked = 0;
    for (size_t i = 0; i < kTrayLanguageCount; ++i) {
        const win::UINT command = kTrayLanguages[i].trayCommand;
        languages->ModifyMenu(static_cast<win::UINT>(i), ui::MF_BYPOSITION | ui::MF_STRING, command,
                              text(kTrayLanguages[i].ownKey));
        languages->CheckMenuItem(command, ui::MF_BYCOMMAND | (i == checked ? ui::MF_CHECKED : ui::MF_UNCHECKED));
    }
}

win::LRESULT CTrayIcon::OnTrayNotification(win::WPARAM wParam, win::LPARAM lParam) {
    // 0 tells the caller that the message belongs to another icon. From here on the answer is 1,
    // even for a middle click, which opens no menu.
    if (wParam != m_nId) return 0;
    const win::UINT mouse = win::LOWORD(static_cast<uintptr_t>(lParam));
    if (mouse != win::WM_LBUTTONUP && mouse != win::WM_LBUTTONDBLCLK && mouse != win::WM_RBUTTONUP) return 1;
    ui::CWnd* window = ui::CWnd::FromHandle(m_hWnd);
    if (!window) return 1;
    // Built afresh for each click, so a language changed since the last one shows in the texts and
    // the tick without further updating.
    ui::CMenu bar;
    BuildMenu(bar, m_pOwner);
    // The window stays hidden: the menu itself takes the focus while it shows.
    const QPoint at = QCursor::pos();
    bar.GetSubMenu(0)->TrackPopupMenu(ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON, at.x(), at.y(), window);
    win::PostMessage(m_hWnd, win::WM_USER, 0, 0);
    bar.DestroyMenu();
    return 1;
}

}  // namespace pexton
