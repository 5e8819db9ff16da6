/*
 * Carries what the remote-setup panels share: the navigation bar, the wait for a site's setup data
 * and the sending of the upload. A row change in the bar comes back as WM_NAVBAR_SELCHANGE and is
 * passed to the derived panel and then to the view. WaitForSetupData marks the setup as opened,
 * and RunUpload acts only on that mark and removes it, so the two are called as a pair. The wait
 * itself runs over an atomic word in the shared flags, which another part of the program clears.
 */
#include "orvik/ui/setup_remote_dlg_base.h"

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_window.h"
#include "platform/ui/gui_thread.h"

#include <QApplication>
#include <QCursor>

namespace orvik {

namespace {
constexpr int kProtocolQd = 1;

// The busy cursor over every window of the program while the wait lasts.
class CBusyCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // provides it on every way out, and copying is barred because a copy would restore a second
    // time.
    CBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CBusyCursor() { QApplication::restoreOverrideCursor(); }
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;
};

}  // namespace

// The panel kind picks one of two wait words, so the two kinds do not end each other's wait.
CSetupRemotePanel::CSetupRemotePanel(win::UINT templateId, SetupPanelParts parts, int seriesPanel)
    : CTabPage(templateId), m_parts(parts), m_nWaitWord(seriesPanel ? 1 : 0) {
    SetInitialSize(kBarWidth, kBarHeight);
}

std::atomic<int>& CSetupRemotePanel::WaitWord() const { return m_parts.flags.m_bSetupWaiting[m_nWaitWord]; }

win::BOOL CSetupRemotePanel::IsWaiting() const { return WaitWord().load() ? TRUE : FALSE; }

win::BOOL CSetupRemotePanel::OnInitDialog() {
    CTabPage::OnInitDialog();
    m_wndNavBar.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::LBS_NOTIFY | ui::LBS_OWNERDRAWVARIABLE | ui::LBS_HASSTRINGS,
                       win::RECT{0, 0, kBarWidth, kBarHeight}, this, IDC_NAV_BAR);
    LoadNavItems(-1);
    // The owner is set after the first fill, so no selection message can reach the panel while the
    // rows are being added.
    m_wndNavBar.SetOwner(GetSafeHwnd());
    return TRUE;
}

win::LRESULT CSetupRemotePanel::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == WM_NAVBAR_SELCHANGE) {
        OnNavSelChange();
        return 0;
    }
    return CTabPage::WindowProc(msg, wParam, lParam);
}

win::BOOL CSetupRemotePanel::PreTranslateMessage(win::MSG* msg) {
    // No key closes or steers the panel.
    if (msg && msg->message == win::WM_KEYDOWN) return TRUE;
    return CTabPage::PreTranslateMessage(msg);
}

void CSetupRemotePanel::LoadNavItems(int site) {
    const int protocol = m_parts.store.GetProtocol(site) == kProtocolQd ? 1 : 0;
    // Site -1 forces a rebuild. Otherwise the list is rebuilt only when the family changes, so
    // moving between two sites of the same family keeps the rows and the selection.
    if (site != -1 && protocol == m_nProtocol) return;
    m_nProtocol = protocol;
    m_wndNavBar.ResetItems();
    for (const NavItem& item : NavItems()) {
        if (item.qdOnly && protocol != 1) continue;
        const std::u16string text = m_parts.main.GetText(item.section, item.key, u"");
        m_wndNavBar.AddItem(item.icon, QString::fromStdU16String(text), 0);
    }
}

void CSetupRemotePanel::OnNavSelChange() {
    if (m_parts.flags.m_nScreenMode.load() != SCREEN_REMOTE_SETUP) return;
    // The message carries no index, so the row is read from the bar.
    const int index = m_wndNavBar.GetCurSel();
    OnPageSelected(index);
    if (m_parts.view) m_parts.view->SwitchRemotePage(index, 0);
}

win::BOOL CSetupRemotePanel::WaitForSetupData() {
    m_bSetupOpened = TRUE;
    const int site = m_parts.store.GetCurrentSite();
    if (!m_parts.store.GetSiteInfo(site)) return FALSE;
    std::atomic<int>& waiting = WaitWord();
    if (m_parts.store.GetConnectState(site) != 0) {
        // The word is raised before the request goes out. In the other order a quick answer could
        // clear it first, and the wait would then run to its time limit.
        waiting = 1;
        if (m_parts.facade) m_parts.facade->RequestSetupData(site);
    }
    // The receive side (or the view, for QD sites) clears the word when the setup data is stored.
    const CBusyCursor busy;
    const bool ended = ui::GuiWaitFor([&] { return waiting.load() == 0 || m_parts.store.GetConnectState(site) == 0; },
                                      m_dwWaitMs) != 0;
    // A lost connection also ends the wait, so the state is checked again before success is
    // reported. Lowering the word on failure keeps IsWaiting from staying true.
    if (!ended || m_parts.store.GetConnectState(site) == 0) {
        waiting = 0;
        return FALSE;
    }
    m_wndNavBar.SetCurSel(0);
    return TRUE;
}

win::BOOL CSetupRemotePanel::RunUpload(const std::function<void(int site)>& send) {
    if (!m_bSetupOpened) return TRUE;
    const int site = m_parts.store.GetCurrentSite();
    if (!m_parts.store.GetSiteInfo(site)) return FALSE;
    // A site that is not connected gets no upload, yet the setup still counts as closed and the
    // result is TRUE. What the send itself returned is not passed on.
    if (m_parts.store.GetConnectState(site) != 0) send(site);
    m_bSetupOpened = FALSE;
    return TRUE;
}

win::BOOL CSetupRemotePanel::SendUpload(int site, std::vector<uint8_t>& message, int total) {
    if (!m_parts.facade || message.empty()) return FALSE;
    const auto connection = static_cast<win::UINT>(m_parts.store.GetConnectHandle(site));
    if (connection == 0) return FALSE;
    CServerControlTK& tk = m_parts.facade->GetTkClient();
    // The message is encrypted in its own buffer: total is the length of the content, the vector's
    // size is the room available, and the returned length is what goes out.
    const int length = tk.EncryptMessage(message.data(), total, static_cast<int>(message.size()));
    if (length <= 0) return FALSE;
    return tk.GetTamsin().WSASendData(connection, reinterpret_cast<const char*>(message.data()), length) == 0 ? TRUE
                                                                                                              : FALSE;
}

}  // namespace orvik
