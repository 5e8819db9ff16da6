// The user's jobs in the real program against the simulated recorder: what
// the status page shows after a log-on, the e-map window that Tools > E-Map
// opens, connecting a site from the live tree's menu right after start, and
// disconnecting a site whose export runs.
#include <gtest/gtest.h>

#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "libs/carvell/export_thread.h"
#include "libs/hollin/hollin_manager.h"
#include "libs/varrow/varrow.h"
#include "libs/varrow/varrow_dlg.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/menu.h"
#include "platform/ui/tree_ctrl.h"
#include "platform/win/pump_wait.h"
#include "testing/support/screenshot.h"

namespace {

constexpr win::DWORD kLogOnWaitMs = 30000;
constexpr int kSite = 0;

// Opens every item of every tree control below `window` and collects the
// items' texts.
void OpenTreesAndCollectTexts(const ui::CWnd& window, std::vector<QString>& texts) {
    for (ui::CWnd* child : window.GetChildren()) {
        if (auto* tree = dynamic_cast<ui::CTreeCtrl*>(child)) {
            std::vector<ui::HTREEITEM> pending;
            for (ui::HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item)) pending.push_back(item);
            while (!pending.empty()) {
                const ui::HTREEITEM item = pending.back();
                pending.pop_back();
                texts.push_back(tree->GetItemText(item));
                tree->Expand(item, ui::TVE_EXPAND);
                for (ui::HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetNextSiblingItem(c)) pending.push_back(c);
            }
        }
        OpenTreesAndCollectTexts(*child, texts);
    }
}

ui::HTREEITEM FindItem(const ui::CTreeCtrl& tree, const QString& text) {
    std::vector<ui::HTREEITEM> pending;
    for (ui::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) pending.push_back(item);
    while (!pending.empty()) {
        const ui::HTREEITEM item = pending.back();
        pending.pop_back();
        if (tree.GetItemText(item) == text) return item;
        for (ui::HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) pending.push_back(c);
    }
    return nullptr;
}

// The user's log-on: a right click on the site in the live tree and Connect
// from its menu. The site becomes the current one.
testing::AssertionResult ConnectFromLiveTree(programtest::CProgramSession& session, const QString& siteName) {
    orvik::CDVRTree* tree = session.Frame().GetLiveTree();
    if (!tree) return testing::AssertionFailure() << "no live tree";
    // A greyed tree (or a greyed page around it) takes no click.
    if (!tree->GetWidget()->isEnabled()) return testing::AssertionFailure() << "the live tree is greyed";
    const ui::HTREEITEM item = FindItem(*tree, siteName);
    win::RECT r{};
    if (!item || !tree->GetItemRect(item, &r, TRUE)) return testing::AssertionFailure() << "the site is not in the tree";
    bool connectOffered = false;
    session.Modal().onMenu = [&](ui::CMenu& menu) -> ui::UINT {
        connectOffered = (menu.GetMenuState(orvik::CDVRTree::ID_CONNECT, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0;
        return connectOffered ? static_cast<ui::UINT>(orvik::CDVRTree::ID_CONNECT) : 0u;
    };
    QTest::mouseClick(tree->GetWidget(), Qt::RightButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    session.Modal().onMenu = nullptr;
    if (!connectOffered) return testing::AssertionFailure() << "the site menu offered no Connect";
    if (!session.WaitLoggedOn(kSite, kLogOnWaitMs)) return testing::AssertionFailure() << "the site did not log on";
    return testing::AssertionSuccess();
}

// Started without "Auto Connection".
programtest::SessionOptions ManualStart() {
    programtest::SessionOptions options;
    options.autoConnect = false;
    return options;
}

const QString kSiteName = QStringLiteral("Demo recorder");

TEST(ProgramJobs, StatusPageShowsTheRecorderAfterLogOn) {
    programtest::SessionOptions options = ManualStart();
    // Two disks: capacity and use in megabytes.
    options.adjustScenario = [](tk_recorder::TkScenario& s) { s.storage = {0, 500000, 125000, 0, 250000, 200000, 0}; };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));

    auto* page = static_cast<varrow::CVarrowDlg*>(ui::CWnd::FromHandle(DLL_GetStatusHwnd()));
    ASSERT_NE(page, nullptr) << "no status page in the main window";
    const bool filled = win::PumpWaitFor(
        [&] { return page->IsConnected() && page->StorageInfo().capacity2 != 0 && page->RecorderClock().wYear != 0; },
        kLogOnWaitMs);
    EXPECT_TRUE(filled);
    EXPECT_EQ(page->RecorderName(), std::string("admin"));
    EXPECT_EQ(page->RecorderClass(), varrow::CVarrowDlg::RecorderClassOf(session.Scenario().model));
    for (int disk : {1, 2}) {
        EXPECT_FALSE(page->RowText(disk).empty()) << "disk " << disk;
        EXPECT_NE(page->RowText(disk), page->NotAvailableText()) << "disk " << disk;
        EXPECT_GT(page->BarLength(disk), 0) << "disk " << disk;
    }
    // The recorder's clock runs with the PC's in this scenario.
    EXPECT_GT(page->RecorderClock().wYear, 2000);
    testutil::SaveScreenshot(session.Frame().GetSafeHwnd(), "orvik-status-page");
}

// The chosen site's link is lost: the page shows it disconnected, without
// its user and disks.
TEST(ProgramJobs, StatusPageShowsALostSiteAsDisconnected) {
    programtest::CProgramSession session(ManualStart());
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));
    auto* page = static_cast<varrow::CVarrowDlg*>(ui::CWnd::FromHandle(DLL_GetStatusHwnd()));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return page->IsConnected() && page->BarLength(1) > 0; }, kLogOnWaitMs));

    session.Recorder().Stop();
    ASSERT_TRUE(win::PumpWaitFor([&] { return session.Frame().GetSiteStore().GetConnectState(kSite) == 0; },
                                 kLogOnWaitMs));
    EXPECT_TRUE(win::PumpWaitFor([&] { return !page->IsConnected(); }, kLogOnWaitMs)) << "the page still shows the site";
    for (int disk : {1, 2}) {
        EXPECT_EQ(page->RowText(disk), page->DisconnectText()) << "disk " << disk;
        EXPECT_EQ(page->BarLength(disk), 0) << "disk " << disk;
    }
    testutil::SaveScreenshot(session.Frame().GetSafeHwnd(), "orvik-status-lost");
}

TEST(ProgramJobs, EmapOpensWithTheSiteCameras) {
    programtest::CProgramSession session(ManualStart());
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));
    orvik::CMainFrame& frame = session.Frame();
    frame.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::ID_TOOLS_EMAP, 0), 0);
    win::PumpWaitFor([] { return false; }, 200);

    orvik::CChildView* view = frame.GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return view->IsHollinOpen() && view->GetHollinWnd() != 0; }, 5000))
        << "Tools > E-Map opened no e-map";
    ui::CWnd* emap = ui::CWnd::FromHandle(view->GetHollinWnd());
    ASSERT_NE(emap, nullptr);
    EXPECT_TRUE(emap->IsWindowVisible());
    testutil::SaveScreenshot(view->GetHollinWnd(), "orvik-emap");

    // The site's cameras are in the tree of the map editor that Add opens.
    std::vector<QString> texts;
    bool editorShown = false;
    session.Modal().onDialog = [&](ui::CDialog& editor) {
        editorShown = true;
        OpenTreesAndCollectTexts(editor, texts);
        testutil::SaveScreenshot(editor.GetSafeHwnd(), "orvik-emap-editor");
        return ui::IDCANCEL;
    };
    constexpr int kAddButton = 500;
    ui::CWnd* add = emap->GetDlgItem(kAddButton);
    ASSERT_NE(add, nullptr);
    emap->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kAddButton, ui::BN_CLICKED), static_cast<win::LPARAM>(add->GetSafeHwnd()));
    ASSERT_TRUE(editorShown) << "Add opened no map editor";
    for (int c = 0; c < session.Scenario().cameras; ++c) {
        const QString name = QString::fromStdString(session.Scenario().camera[c].name);
        EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end())
            << name.toStdString() << " is not among " << QStringList(texts.begin(), texts.end()).join(u'|').toStdString();
    }
}

TEST(ProgramJobs, SiteConnectsFromTheLiveTreeMenuRightAfterStart) {
    programtest::CProgramSession session(ManualStart());
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    // The frame's command states have been brought up to date.
    session.Frame().UpdateFrame();
    EXPECT_TRUE(ConnectFromLiveTree(session, kSiteName));
}

// The disconnect asks whether the running export may stop: yes drops the
// job and disconnects, no keeps both.
TEST(ProgramJobs, DisconnectingASiteWhoseExportRunsAsksFirst) {
    struct Case {
        int answer;
        bool disconnected;
    };
    for (const Case& c : {Case{ui::IDOK, true}, Case{ui::IDCANCEL, false}}) {
        SCOPED_TRACE(c.answer);
        programtest::CProgramSession session(ManualStart());
        std::string error;
        ASSERT_TRUE(session.Start(&error)) << error;
        ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));
        orvik::CMainFrame& frame = session.Frame();
        orvik::CChildView* view = frame.GetView();
        ASSERT_NE(view, nullptr);
        frame.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::ID_EXPORT, 0), 0);
        carvell::CExportThread* thread = view->GetExportThread();
        ASSERT_NE(thread, nullptr) << "the export dialog did not open";
        auto* job = new carvell::tagEXPORT_LISTS{};
        std::memcpy(job->szServerName, u"Demo recorder", sizeof u"Demo recorder");
        job->dwStatus = carvell::EXPORT_STATUS_RUNNING;
        const int index = thread->AddJob(job);
        ASSERT_GE(index, 0);

        session.Modal().boxes.clear();
        session.Modal().onMessageBox = [&](const ui::CTestModalService::Box&) { return c.answer; };
        EXPECT_EQ(frame.GetServerControl().DisconnectSite(kSite, 0), c.disconnected ? 1 : 0);
        win::PumpWaitFor([] { return false; }, 200);

        ASSERT_EQ(session.Modal().boxes.size(), 1u);
        EXPECT_EQ(session.Modal().boxes[0].type & 0xF0, static_cast<ui::UINT>(ui::MB_ICONQUESTION));
        EXPECT_EQ(frame.GetSiteStore().GetConnectState(kSite), c.disconnected ? 0 : 3);
        uint32_t status = 0, result = 0;
        int32_t progress = 0;
        ASSERT_TRUE(thread->GetJobWords(index, &status, &result, &progress));
        EXPECT_EQ(status, c.disconnected ? carvell::EXPORT_STATUS_FAILED : carvell::EXPORT_STATUS_RUNNING);
    }
}

}  // namespace
