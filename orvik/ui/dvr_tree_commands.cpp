// The site tree's context menus and their commands: log on through the
// remote login dialog, connect with the stored credentials, log off, group
// connect and disconnect, relay outputs, and the automatic connection of
// every group.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "orvik/core/frame_flags.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/ui/client_app.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/remote_login_dlg.h"
#include "platform/ui/menu.h"
#include "platform/win/clock.h"
#include "platform/win/text_codec.h"

namespace orvik {

using namespace ui;

namespace {

// The right asked of HasUserRight before the relay menu opens; a user without it gets no menu at
// all, not a greyed one.
constexpr int kRelayRight = 5;
// For this model index the "on" command is greyed even while the output is off. "Off" is greyed in
// that state too, so the menu then offers nothing to choose.
constexpr int kModelWithoutRelayOn = 11;

// Tests the first byte only: a field counts as filled as soon as its text is not empty.
bool Filled(const char (&field)[32]) { return field[0] != 0; }

// A typed text in the ANSI code page in a 32-byte field, cut on a character.
void PutAnsi(char (&field)[32], const char16_t* text) {
    // At most 31 bytes are kept, so after the zero fill the last byte stays 0 and the field is
    // terminated. A two-byte character that would begin at the 31st byte is dropped whole. The
    // fill also removes the tail of a longer earlier text.
    const std::string ansi = win::CutAtCharBoundary(win::Utf16ToAnsi(text), sizeof field - 1);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, ansi.data(), ansi.size());
}

void Grey(CMenu& menu, UINT id) { menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); }

// The store's index of each site name of a group, in order (-1 for a name
// the store does not know), until `fn` returns false.
template <class F>
void ForEachSiteOf(CSiteInfo& store, const SITE_GROUP& group, F&& fn) {
    // Keeps the loop within the fixed name table whatever count the record holds; a negative count
    // visits nothing.
    const int sites = std::clamp(group.nSiteNum, 0, CGroupListStore::kMaxSitesPerGroup);
    // An unknown name does not end the walk: `fn` receives its -1 like any index, so each callback
    // has to allow for it.
    for (int i = 0; i < sites; ++i)
        if (!fn(store.FindSiteByName(std::u16string(NameOf(group.szSiteName[i]))))) return;
}

}  // namespace

// ---- menus ----

void CDVRTree::OnRButtonDown(POINT pt) {
    // A right click during a drag cancels it: nothing on the display changes and no menu opens.
    // The scroll timers are stopped here because EndDrag leaves them running.
    if (m_bDragging) {
        EndDrag();
        KillTimer(TIMER_SCROLL_UP);
        KillTimer(TIMER_SCROLL_DOWN);
        return;
    }
    if (!m_pFrame) return;
    UINT flags = 0;
    const HTREEITEM hit = HitTest(pt, &flags);
    const HTREEITEM previous = GetSelectedItem();
    // While a recording plays, the clicked item is selected for its menu
    // only: the selection routine does not run, so that what plays (and the
    // current site) stays whatever the menu does to another site; the
    // selection goes back afterwards.
    const bool forMenuOnly = hit && (flags & TVHT_ONITEM) && hit != previous && m_pFrame->GetEngineState() != 0;
    if (forMenuOnly) SelectQuietly(hit);
    else if (hit && (flags & TVHT_ONITEM)) SelectItem(hit);
    // Read again after the click was handled. A click beside the items selects nothing new, so the
    // menu is then that of the item selected before.
    const HTREEITEM item = GetSelectedItem();
    const TREE_ITEM_DATA* data = GetItemRecord(item);
    if (data) {
        POINT screen = pt;
        ClientToScreen(&screen);
        if (data->kind == TREE_KIND_SITE) ShowSiteMenu(screen, static_cast<int>(data->site));
        else if (data->kind == TREE_KIND_LEAF && data->subKind == TREE_SUB_OUTPUTS) ShowOutputsMenu(screen, *data);
        else if (data->kind == TREE_KIND_GROUP) ShowGroupMenu(screen, item);
    }
    if (forMenuOnly) SelectQuietly(previous);
}

void CDVRTree::SelectQuietly(HTREEITEM item) {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    // The raised tree-update guard is what holds the selection routine back. The earlier value is
    // put back instead of 0, so that a call made while the guard is already up does not lower it
    // for the outer user.
    const int guard = store.GetTreeUpdateGuard();
    store.SetTreeUpdateGuard(1);
    SelectItem(item);
    store.SetTreeUpdateGuard(guard);
}

void CDVRTree::ShowSiteMenu(POINT screen, int site) {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    if (store.GetCurrentSite() < 0 || site < 0) return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_LOGON, m_texts.logOn);
    menu.AppendMenu(MF_STRING, ID_LOGOFF, m_texts.logOff);
    menu.AppendMenu(MF_STRING, ID_CONNECT, m_texts.connect);
    menu.AppendMenu(MF_STRING, ID_DISCONNECT, m_texts.disconnect);
    const int state = store.GetConnectState(site);
    // State 3 is the one the commands below treat as logged on. State 1 gets the same menu, so the
    // operator can log such a site off but not start a second log-on.
    if (state == 3 || state == 1) {
        Grey(menu, ID_LOGON);
        Grey(menu, ID_CONNECT);
    } else {
        Grey(menu, ID_LOGOFF);
        Grey(menu, ID_DISCONNECT);
    }
    const CConnectionQueue* queue = m_pFrame->GetConnectionQueue();
    // HasManualJob takes no site, so one waiting manual job blocks the log-on commands of every
    // site. With such a job and a site in state 0, all four commands are grey.
    if (queue && queue->HasManualJob()) {
        Grey(menu, ID_LOGON);
        Grey(menu, ID_CONNECT);
    }
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CDVRTree::ShowOutputsMenu(POINT screen, const TREE_ITEM_DATA& data) {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    const int site = static_cast<int>(data.site);
    CServerControl* facade = m_pFrame->GetServerControl();
    if (!store.GetSiteInfo(site) || !store.GetStatusBlock(site) || !facade ||
        !facade->HasUserRight(site, kRelayRight, 0))
        return;
    // The item data numbers relays from 1, the store and the facade from 0: index 1 becomes 0. The
    // check comes before the subtraction and the narrowing to a byte, so neither can wrap.
    if (data.index < 1 || data.index > MAX_OUTPUTS) return;
    // Kept in a member because OnRelayCommand receives only the command id and has no other way to
    // know the relay.
    m_byOutputIndex = static_cast<uint8_t>(data.index - 1);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_RELAY_ON, m_texts.on);
    menu.AppendMenu(MF_STRING, ID_RELAY_OFF, m_texts.off);
    if (store.GetOutputState(site, m_byOutputIndex)) {
        Grey(menu, ID_RELAY_ON);
    } else {
        Grey(menu, ID_RELAY_OFF);
        if (store.GetModelIndex(site) == kModelWithoutRelayOn) Grey(menu, ID_RELAY_ON);
    }
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CDVRTree::ShowGroupMenu(POINT screen, HTREEITEM item) {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    // The group is found by the item's label, so the label must stay exactly the group's name in
    // the store. When nothing is found, the site count stays 0 and both commands are greyed.
    const SITE_GROUP* group = m_pFrame->GetGroupListStore().FindGroup(GetItemText(item).toStdU16String());
    int sites = 0, loggedIn = 0;
    if (group)
        ForEachSiteOf(store, *group, [&](int site) {
            ++sites;
            if (store.GetConnectState(site) == 3) ++loggedIn;
            return true;
        });
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_GROUP_CONNECT, m_texts.connect);
    menu.AppendMenu(MF_STRING, ID_GROUP_DISCONNECT, m_texts.disconnect);
    const CConnectionQueue* queue = m_pFrame->GetConnectionQueue();
    if (sites == 0) {
        Grey(menu, ID_GROUP_CONNECT);
        Grey(menu, ID_GROUP_DISCONNECT);
    } else {
        // With 4 sites, 2 of them logged in, both commands are open; with 4 of 4 only disconnect
        // is, with 0 of 4 only connect. A waiting manual job closes connect in each case.
        if (loggedIn == sites || (queue && queue->HasManualJob())) Grey(menu, ID_GROUP_CONNECT);
        if (loggedIn == 0) Grey(menu, ID_GROUP_DISCONNECT);
    }
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// ---- commands ----

void CDVRTree::QueueManualJob(int site) {
    // The job names only the site and its kind, so the caller must have filled LoginUserID and
    // LoginPassword before. The tick below is stored even when there is no queue.
    if (CConnectionQueue* queue = m_pFrame->GetConnectionQueue()) queue->AddJob(site, JOB_MANUAL);
    m_pFrame->GetSiteStore().SetLastLogonTick(win::ClockGetTickCount());
}

void CDVRTree::OnLogOn() {
    if (!m_pFrame) return;
    CSiteInfo& store = m_pFrame->GetSiteStore();
    const int site = GetSelectedSite();
    QString name;
    {
        // The record is used only under the table lock. The name is copied out so that the lock is
        // not held while the modal dialog is open.
        std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
        const SITE_INFO* info = store.GetSiteInfo(site);
        if (!info || store.GetConnectState(site) == 3) return;
        name = QString::fromUtf16(info->szName, static_cast<qsizetype>(NameOf(info->szName).size()));
    }
    CFrameFlags& flags = m_pFrame->GetFrameFlags();
    // Stays 1 for as long as the dialog is up; the store at the end of the function clears it
    // after OK and cancel alike.
    flags.m_bRemoteLoginDlgOpen.store(1);
    CRemoteLoginDlg dlg(name, store.GetProtocol(site), this, m_pFrame->GetLanguageText());
    if (dlg.DoModal() == IDOK) {
        {
            std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
            // The record is looked up again, because the lock was released while the dialog ran
            // and the earlier pointer may no longer hold.
            if (SITE_INFO* info = store.GetSiteInfo(site)) {
                // Only the log-in fields take the typed text. The stored szUserID and szPassword
                // stay, so a later connect command uses the stored ones again.
                PutAnsi(info->LoginUserID, dlg.m_szUserID);
                PutAnsi(info->LoginPassword, dlg.m_szPassword);
            }
        }
        QueueManualJob(site);
    }
    // The dialog's copy of the typed password is overwritten on cancel as well as on OK.
    std::memset(dlg.m_szPassword, 0, sizeof dlg.m_szPassword);
    flags.m_bRemoteLoginDlgOpen.store(0);
}

void CDVRTree::OnConnect() {
    if (!m_pFrame) return;
    CSiteInfo& store = m_pFrame->GetSiteStore();
    const int site = GetSelectedSite();
    // Carries the decision out of the locked block: true queues a job at once, false falls back to
    // the login dialog for the same selected site.
    bool stored = false;
    {
        std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
        SITE_INFO* info = store.GetSiteInfo(site);
        if (!info || store.GetConnectState(site) == 3) return;
        // An empty password is a password: recorders have users without one.
        stored = Filled(info->szUserID);
        if (stored) {
            std::memcpy(info->LoginUserID, info->szUserID, sizeof info->LoginUserID);
            std::memcpy(info->LoginPassword, info->szPassword, sizeof info->LoginPassword);
        }
    }
    // The queue is not asked under the table lock (it takes its own lock first).
    if (stored) QueueManualJob(site);
    else OnLogOn();
}

// With no site selected the lookup gives -1, which LogOffSite turns away.
void CDVRTree::OnLogOff() { LogOffSite(GetSelectedSite()); }

// Has to follow DisconnectSite, so that the user level passed on is the one left after the
// disconnect. The caller has checked the frame.
void CDVRTree::AfterSiteDisconnected(int site) {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    // The status page shows the current site; another one's end leaves it.
    if (site == store.GetCurrentSite()) m_pFrame->SetStatusConnected(store.GetUserLevel(site));
    CTileMap& tiles = store.GetTileMap();
    // The view is refreshed only when a tile is selected and belongs to this site; tiles of other
    // sites are not disturbed.
    if (tiles.GetSelectedTile() >= 0 && tiles.GetSelectedSite() == site) m_pFrame->RefreshViewSelection(FALSE);
}

void CDVRTree::LogOffSite(int site) {
    if (site < 0 || !m_pFrame) return;
    CServerControl* facade = m_pFrame->GetServerControl();
    // The status and view follow only when the facade reports success; the repaint below happens
    // either way.
    if (facade && facade->DisconnectSite(site, 0)) AfterSiteDisconnected(site);
    Invalidate(FALSE);
}

bool CDVRTree::QueueAutomaticJob(int site) {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    {
        std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
        SITE_INFO* info = store.GetSiteInfo(site);
        if (!info || store.GetConnectState(site) == 3) return false;
        // Unlike OnConnect, no dialog is opened for a site without a stored user: its state goes
        // to 0 and the caller's loop moves on.
        if (!Filled(info->szUserID)) {
            store.SetConnectState(site, 0);
            return false;
        }
        std::memcpy(info->LoginUserID, info->szUserID, sizeof info->LoginUserID);
        std::memcpy(info->LoginPassword, info->szPassword, sizeof info->LoginPassword);
    }
    // Asked only after the block above has released the table lock, since the queue takes its own
    // lock first.
    CConnectionQueue* queue = m_pFrame->GetConnectionQueue();
    if (!queue) return false;
    queue->AddJob(site, JOB_AUTOMATIC);
    return true;
}

void CDVRTree::PostAutoConnectDone() {
    if (const win::HWND frame = m_pFrame->GetFrameFlags().m_hMainFrame.load())
        win::PostMessage(frame, WM_AUTO_CONNECT_DONE, 0, 0);
}

const SITE_GROUP* CDVRTree::SelectedGroup() {
    const HTREEITEM item = GetSelectedItem();
    const TREE_ITEM_DATA* data = GetItemRecord(item);
    // Null also covers a missing frame, so OnGroupConnect may use m_pFrame once it has a group.
    if (!m_pFrame || !data || data->kind != TREE_KIND_GROUP) return nullptr;
    return m_pFrame->GetGroupListStore().FindGroup(GetItemText(item).toStdU16String());
}

void CDVRTree::OnGroupConnect() {
    const SITE_GROUP* group = SelectedGroup();
    if (!group || group->nSiteNum <= 0) return;
    // The popup and the running flag are set before the first job is queued, so both are in place
    // however soon a connection ends.
    m_pFrame->GetClientApp().ShowBusyPopup(m_texts.busy.toStdU16String());
    m_pFrame->SetAutoConnectRunning(1);
    int queued = 0;
    ForEachSiteOf(m_pFrame->GetSiteStore(), *group, [&](int site) {
        // Returning true regardless lets the walk go on past sites that are already logged in or
        // have no stored user.
        if (QueueAutomaticJob(site)) ++queued;
        return true;
    });
    // With no job queued there is no connection to wait for, so the done message is posted at
    // once, for example when every site is already logged in.
    if (queued == 0) PostAutoConnectDone();
}

void CDVRTree::OnGroupDisconnect() {
    const SITE_GROUP* group = SelectedGroup();
    CServerControl* facade = m_pFrame ? m_pFrame->GetServerControl() : nullptr;
    if (!group || !facade) return;
    CSiteInfo& store = m_pFrame->GetSiteStore();
    ForEachSiteOf(store, *group, [&](int site) {
        // Skips names the store does not know (-1) and sites that are not logged in. The follow-up
        // runs whatever DisconnectSite returns, unlike in LogOffSite.
        if (site >= 0 && store.GetConnectState(site) == 3) {
            facade->DisconnectSite(site, 0);
            AfterSiteDisconnected(site);
        }
        return true;
    });
}

void CDVRTree::OnRelayCommand(UINT id) {
    if (!m_pFrame) return;
    // The site is the one selected at this moment, the relay the one the last outputs menu stored.
    // Any id but ID_RELAY_ON switches off.
    if (CServerControl* facade = m_pFrame->GetServerControl())
        facade->SetRelayOutput(GetSelectedSite(), m_byOutputIndex, id == ID_RELAY_ON ? 1 : 0);
}

int CDVRTree::AutoConnectGroups() {
    if (!m_pFrame) return 0;
    CSiteInfo& store = m_pFrame->GetSiteStore();
    int queued = 0;
    for (const auto& group : m_pFrame->GetGroupListStore().GetGroups())
        ForEachSiteOf(store, *group, [&](int site) {
            // Asked before each site, so the choice can be withdrawn midway. If it goes at the
            // third of five sites, the jobs already queued stay, and while it remains off each
            // later group stops at its first site.
            if (!m_pFrame->IsAutoConnectOn()) return false;  // the rest of this group's sites is left
            if (QueueAutomaticJob(site)) ++queued;
            return true;
        });
    // Also reached when the choice was off from the start or there are no groups.
    if (queued == 0) PostAutoConnectDone();
    return queued;
}

}  // namespace orvik
