// The site tree's context menus, log-on, connect, group and relay commands.
#include <cstring>

#include <gtest/gtest.h>

#include "orvik/core/view_messages.h"
#include "orvik/ui/remote_login_dlg.h"
#include "orvik/ui/tests/dvr_tree_rig.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"
#include "platform/win/clock.h"

namespace {

using namespace treetest;
using orvik::CDVRTree;
using ui::CMenu;

// Three parallel lists: the same index in each describes one menu entry, in the order shown.
struct MenuSeen {
    std::vector<ui::UINT> ids;
    std::vector<QString> texts;
    std::vector<bool> enabled;
};

// Right-clicks the item and reads the menu that shows (empty: none); the
// menu answers `choose` (0: nothing).
MenuSeen RightClick(TreeRig& r, HTREEITEM item, ui::CTestModalService& service, ui::UINT choose = 0) {
    MenuSeen seen;
    service.onMenu = [&](CMenu& menu) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const ui::UINT id = menu.GetMenuItemID(i);
            seen.ids.push_back(id);
            seen.texts.push_back(menu.GetMenuString(static_cast<ui::UINT>(i), ui::MF_BYPOSITION));
            // Texts are read by position but the state by command ID, so the ID fetched for this
            // position is used again here.
            seen.enabled.push_back((menu.GetMenuState(id, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0);
        }
        return choose;
    };
    // Clicks on the item where it is drawn. SendMessage returns after the menu has been handled,
    // so `seen` is complete by then.
    const win::POINT p = r.OnItem(item);
    r.tree.SendMessage(ui::WM_RBUTTONDOWN, 0, ui::MAKELPARAM(static_cast<ui::WORD>(p.x), static_cast<ui::WORD>(p.y)));
    // The hook refers to locals of this function and mustn't outlive it.
    service.onMenu = nullptr;
    return seen;
}

// Gives -1 when the site has no job in the queue.
int QueuedKind(TreeRig& r, int site) { return r.queue->GetJobKind(site); }

TEST(DVRTreeMenus, SiteMenuByConnectStateAndTheQueuesManualJob) {
    TreeRig r;
    r.Build();
    ui::CTestModalService service;
    const HTREEITEM south = r.At({"Depot", "South"});
    struct Case {
        int state;
        std::vector<bool> enabled;  // log-on, log-off, connect, disconnect
    };
    // States 0 and 2 count as logged off and offer log-on and connect; 1 and 3 offer log-off and
    // disconnect. The same four entries are always listed, and only their greying changes.
    for (const Case& c : {Case{0, {true, false, true, false}}, Case{2, {true, false, true, false}},
                          Case{1, {false, true, false, true}}, Case{3, {false, true, false, true}}}) {
        r.store.SetConnectState(SOUTH, c.state);
        const MenuSeen seen = RightClick(r, south, service);
        EXPECT_EQ(seen.ids, (std::vector<ui::UINT>{CDVRTree::ID_LOGON, CDVRTree::ID_LOGOFF, CDVRTree::ID_CONNECT,
                                                   CDVRTree::ID_DISCONNECT}));
        EXPECT_EQ(seen.texts, (std::vector<QString>{"User Log-In", "User Log-Out", "Connect", "Disconnect"}));
        EXPECT_EQ(seen.enabled, c.enabled) << c.state;
    }
    // The right click has also selected the site, which the menu's commands then act on.
    EXPECT_EQ(r.tree.GetSelectedItem(), south);
    // While a manual job waits, log-on and connect are greyed for every site.
    r.store.SetConnectState(SOUTH, 0);
    // The job belongs to Gate, yet South's menu is the one checked. South is logged off, so its
    // two remaining entries go grey as well and nothing is left to choose.
    r.queue->AddJob(GATE, orvik::JOB_MANUAL);
    EXPECT_EQ(RightClick(r, south, service).enabled, (std::vector<bool>{false, false, false, false}));
    // Folders and information leaves have no menu.
    EXPECT_TRUE(RightClick(r, r.At({"Depot", "North", "Cameras"}), service).ids.empty());
}

TEST(DVRTreeMenus, RelayMenuByOutputStateRightAndModel) {
    TreeRig r;
    r.Build();
    ui::CTestModalService service;
    const HTREEITEM relay2 = r.At({"Depot", "North", "Relay Output", "Relay Output 02"});
    struct Case {
        uint8_t state;
        uint32_t model;
        std::vector<bool> enabled;  // on, off
    };
    // The menu offers the change to the other state: a relay that is off can be switched on, and
    // the reverse. For model 11 switching on is greyed, while a relay that is on can still be
    // switched off.
    for (const Case& c : {Case{0, 0, {true, false}}, Case{1, 0, {false, true}}, Case{0, 11, {false, false}},
                          Case{1, 11, {false, true}}}) {
        // Outputs count from 0 here, so index 1 is "Relay Output 02".
        r.Status(NORTH).byOutputState[1] = c.state;
        r.store.GetSiteInfo(NORTH)->Device.dwModelIndex = c.model;
        const MenuSeen seen = RightClick(r, relay2, service);
        EXPECT_EQ(seen.ids, (std::vector<ui::UINT>{CDVRTree::ID_RELAY_ON, CDVRTree::ID_RELAY_OFF}));
        EXPECT_EQ(seen.texts, (std::vector<QString>{"On", "Off"}));
        EXPECT_EQ(seen.enabled, c.enabled) << int(c.state) << " model " << c.model;
    }
    // Without the relay right there is no menu.
    r.store.GetSiteInfo(NORTH)->nUserLevel = 1;
    EXPECT_TRUE(RightClick(r, relay2, service).ids.empty());
}

// The two flags are group connect and group disconnect. Connect needs a site that is logged off
// and disconnect one that is logged in, so a mixed group offers both and "Spare" neither. A
// waiting manual job greys connect here too, even for a site outside the group.
TEST(DVRTreeMenus, GroupMenuBySitesLoggedIn) {
    TreeRig r;
    r.Build();
    ui::CTestModalService service;
    const HTREEITEM depot = r.At({"Depot"});
    EXPECT_EQ(RightClick(r, depot, service).enabled, (std::vector<bool>{true, true}));  // one of two logged in
    EXPECT_EQ(RightClick(r, r.At({"Spare"}), service).enabled, (std::vector<bool>{false, false}));
    r.LogIn(SOUTH, 1, 0, 0);
    EXPECT_EQ(RightClick(r, depot, service).enabled, (std::vector<bool>{false, true}));
    r.store.SetConnectState(NORTH, 0);
    r.store.SetConnectState(SOUTH, 0);
    EXPECT_EQ(RightClick(r, depot, service).enabled, (std::vector<bool>{true, false}));
    r.queue->AddJob(GATE, orvik::JOB_MANUAL);
    EXPECT_EQ(RightClick(r, depot, service).enabled, (std::vector<bool>{false, false}));
}

TEST(DVRTreeCommands, LogOnThroughTheLoginDialogQueuesAManualJob) {
    TreeRig r;
    r.Build();
    win::CManualClock clock(50000);
    // The clock is set for the whole process, so it is put back below before the local one goes
    // out of scope.
    win::SetClock(&clock);
    ui::CTestModalService service;
    bool flagWhileOpen = false;
    service.onDialog = [&](ui::CDialog& d) {
        // Read inside the hook, the one moment when the dialog is open; after the command the flag
        // must be 0 again.
        flagWhileOpen = r.flags.m_bRemoteLoginDlgOpen.load() != 0;
        EXPECT_EQ(d.GetDlgItemText(orvik::CRemoteLoginDlg::IDC_SITE), "Yard");
        d.SetDlgItemText(orvik::CRemoteLoginDlg::IDC_USER, "oper\xC3\xA4tor");
        d.SetDlgItemText(orvik::CRemoteLoginDlg::IDC_PASSWORD, "9876");
        d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        // OK has already ended the dialog. The checks below expect the log-on to go through, so
        // this return value must not override it.
        return ui::IDCANCEL;
    };
    RightClick(r, r.At({"Yard"}), service, CDVRTree::ID_LOGON);
    win::SetClock(nullptr);
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_EQ(r.flags.m_bRemoteLoginDlgOpen.load(), 0);
    EXPECT_EQ(service.dialogs, (std::vector<ui::UINT>{orvik::CRemoteLoginDlg::IDD}));
    const orvik::SITE_INFO* yard = r.store.GetSiteInfo(YARD);
    EXPECT_STREQ(yard->LoginUserID, "oper\xC3\xA4tor");  // the ANSI code page is UTF-8 here
    EXPECT_STREQ(yard->LoginPassword, "9876");
    EXPECT_EQ(QueuedKind(r, YARD), static_cast<int>(orvik::JOB_MANUAL));
    // The log-on time comes from the manual clock, which is why an exact tick can be expected.
    EXPECT_EQ(r.store.GetLastLogonTick(), 50000u);

    // Cancel queues nothing; a logged-in site opens no dialog.
    service.dialogs.clear();
    // Without a hook nobody presses OK, so South's dialog counts as cancelled. The single dialog
    // recorded at the end is South's; Gate, already logged in, must add none.
    service.onDialog = nullptr;
    r.tree.SelectItem(r.At({"Depot", "South"}));
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_LOGON, 0);
    EXPECT_EQ(QueuedKind(r, SOUTH), -1);
    r.tree.SelectItem(r.At({"Gate"}));
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_LOGON, 0);
    EXPECT_EQ(service.dialogs.size(), 1u);
}

TEST(DVRTreeCommands, ConnectUsesTheStoredCredentialsElseTheDialog) {
    TreeRig r;
    r.Build();
    ui::CTestModalService service;
    r.tree.SelectItem(r.At({"Depot", "South"}));
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_CONNECT, 0);
    EXPECT_TRUE(service.dialogs.empty());
    EXPECT_STREQ(r.store.GetSiteInfo(SOUTH)->LoginPassword, "2222");
    EXPECT_EQ(QueuedKind(r, SOUTH), static_cast<int>(orvik::JOB_MANUAL));
    // Yard has a stored user without a password: that is a user of its own
    // and connects as it is, whatever the family.
    r.tree.SelectItem(r.At({"Yard"}));
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_CONNECT, 0);
    EXPECT_TRUE(service.dialogs.empty());
    EXPECT_STREQ(r.store.GetSiteInfo(YARD)->LoginUserID, "guest");
    EXPECT_STREQ(r.store.GetSiteInfo(YARD)->LoginPassword, "");
    EXPECT_EQ(QueuedKind(r, YARD), static_cast<int>(orvik::JOB_MANUAL));
    // Gate has no stored user: the dialog asks.
    r.tree.SelectItem(r.At({"Gate"}));
    // Gate starts out logged in, which would rule out connecting, so it is logged off first.
    r.store.SetConnectState(GATE, 0);
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_CONNECT, 0);
    EXPECT_EQ(service.dialogs, (std::vector<ui::UINT>{orvik::CRemoteLoginDlg::IDD}));
    // The dialog was shown but not confirmed, so no job may be waiting.
    EXPECT_EQ(QueuedKind(r, GATE), -1);
}

// Group connect queues automatic jobs, not manual ones, so it doesn't trigger the greying that a
// waiting manual job causes in the menus. While jobs are queued the frame is marked as connecting
// and gets no done message.
TEST(DVRTreeCommands, GroupConnectQueuesSitesWithBothCredentials) {
    TreeRig r;
    r.Build();
    ui::CTestModalService service;
    r.store.SetConnectState(NORTH, 0);
    RightClick(r, r.At({"Depot"}), service, CDVRTree::ID_GROUP_CONNECT);
    EXPECT_EQ(QueuedKind(r, NORTH), static_cast<int>(orvik::JOB_AUTOMATIC));
    EXPECT_EQ(QueuedKind(r, SOUTH), static_cast<int>(orvik::JOB_AUTOMATIC));
    EXPECT_STREQ(r.store.GetSiteInfo(SOUTH)->LoginUserID, "admin");
    EXPECT_EQ(r.app.busyTexts, (std::vector<std::u16string>{u"Auto Connecting ........................."}));
    EXPECT_EQ(r.frame.autoConnectRunning, 1);
    EXPECT_TRUE(r.frameWindow.messages.empty());

    // All logged in: nothing queued, and the frame hears it is done at once.
    r.queue->RemoveJob(NORTH);
    r.queue->RemoveJob(SOUTH);
    r.LogIn(NORTH, 1, 0, 0);
    r.LogIn(SOUTH, 1, 0, 0);
    r.tree.SelectItem(r.At({"Depot"}));
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_GROUP_CONNECT, 0);
    EXPECT_EQ(QueuedKind(r, NORTH), -1);
    ui::GuiWaitFor([&] { return !r.frameWindow.messages.empty(); }, 5000);
    EXPECT_EQ(r.frameWindow.messages, (std::vector<win::UINT>{orvik::WM_AUTO_CONNECT_DONE}));
}

TEST(DVRTreeCommands, AutoConnectionOfEveryGroupWhileTheChoiceHolds) {
    TreeRig r;
    r.Build();
    r.store.SetConnectState(NORTH, 0);
    r.store.SetConnectState(GATE, 2);
    r.frame.autoConnectOn = 0;
    // With the choice off nothing is queued, but the frame is still told that it is done. That
    // message is the one counted at the end; the second call, which queues three jobs, must add
    // none.
    EXPECT_EQ(r.tree.AutoConnectGroups(), 0);
    r.frame.autoConnectOn = 1;
    EXPECT_EQ(r.tree.AutoConnectGroups(), 3);  // North, South and Yard; Gate has no user
    EXPECT_EQ(QueuedKind(r, GATE), -1);
    EXPECT_EQ(QueuedKind(r, YARD), static_cast<int>(orvik::JOB_AUTOMATIC));
    // Gate is skipped for want of a user, yet its state still goes from 2 back to 0.
    EXPECT_EQ(r.store.GetConnectState(GATE), 0);
    ui::GuiWaitFor([&] { return r.frameWindow.messages.size() == 1; }, 5000);
    EXPECT_EQ(r.frameWindow.messages.size(), 1u);  // from the first call, which queued nothing
}

// The view is to be refreshed when the site on the selected tile logs off, and left alone when
// another site does.
TEST(DVRTreeCommands, LogOffAndGroupDisconnect) {
    TreeRig r;
    r.Build();
    ui::CTestModalService service;
    orvik::CTileMap& tiles = r.store.GetTileMap();
    tiles.AssignCameraToTile(0, 0, NORTH);
    r.tree.SelectItem(r.At({"Depot", "North"}));
    tiles.SelectTile(0);  // the selected tile shows North
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_DISCONNECT, 0);
    EXPECT_EQ(r.store.GetConnectState(NORTH), 0);
    EXPECT_TRUE(r.frame.Called("RefreshViewSelection 0"));
    EXPECT_EQ(QueuedKind(r, NORTH), -1);  // no reconnection

    // Forgets the refresh caused by North, so the later check sees just what the group command
    // did.
    r.frame.calls.clear();
    r.LogIn(SOUTH, 1, 0, 0);
    RightClick(r, r.At({"Depot"}), service, CDVRTree::ID_GROUP_DISCONNECT);
    EXPECT_EQ(r.store.GetConnectState(SOUTH), 0);
    // Gate isn't in Depot, so the group command must leave it logged in.
    EXPECT_EQ(r.store.GetConnectState(GATE), 3);
    EXPECT_FALSE(r.frame.Called("RefreshViewSelection 0"));
    // The view's site event logs off through the tree as well.
    r.tree.LogOffSite(GATE);
    EXPECT_EQ(r.store.GetConnectState(GATE), 0);
}

}  // namespace
