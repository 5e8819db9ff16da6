// The software-update dialog offscreen: the rows it lists, its states, the
// file check, sorting, and the worker's reports arriving on the window.
#include <gtest/gtest.h>

#include <fstream>

#include "orvik/core/frame_flags.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/update_dlg.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/support/screenshot.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

using namespace orvik;
using namespace ui;

namespace {

// One row of a test's table. The position in the vector becomes the site index in the store, and
// connectState 3 is the value FillSiteList accepts as logged in.
struct SiteCase {
    int model;
    int level;
    uint8_t rights0;
    int connectState;
};

// Three sites of one group, logged in or not, of the given models.
struct UpdateFixture {
    // Builds the store first, because the group list and the facade are both constructed over it.
    // The tests rely on BuildDefault putting the sites into one group, since the dialog lists only
    // members of the current site's group.
    explicit UpdateFixture(std::vector<SiteCase> sites) {
        std::vector<nettest::SiteAddress> addresses(sites.size(), nettest::SiteAddress("127.0.0.1", "9001"));
        store = nettest::MakeStore(addresses);
        for (size_t i = 0; i < sites.size(); ++i) {
            SITE_INFO* info = store->GetSiteInfo(int(i));
            info->Device.dwModelIndex = uint32_t(sites[i].model);
            info->Device.wChannelCount = 16;
            info->nUserLevel = sites[i].level;
            info->byRights[0] = sites[i].rights0;
            store->SetConnectState(int(i), sites[i].connectState);
        }
        groups = std::make_unique<CGroupListStore>(*store);
        groups->BuildDefault();
        facade = std::make_unique<CServerControl>(*store, flags, std::make_unique<clienthost::CRecordingQdClient>());
        text.Choose(1033);
    }
    // Members are destroyed in reverse order, so the facade goes before the flags and the store,
    // and the working folder object before the temporary folder it points into.
    testutil::TempFolder work{"update-dlg"};
    testutil::ScopedWorkingFolder here{work.path()};
    std::unique_ptr<CSiteInfo> store;
    std::unique_ptr<CGroupListStore> groups;
    CFrameFlags flags;
    std::unique_ptr<CServerControl> facade;
    CLanguageText text;
};

// Runs the dialog through the modal service with `drive` inside it.
void RunDialog(UpdateFixture& f, int currentSite, const std::function<void(CUpdateDlg&)>& drive) {
    CTestModalService service;
    // The cast holds because the only dialog run under this service is the CUpdateDlg below.
    // IDCANCEL ends DoModal without a user.
    service.onDialog = [&](CDialog& d) {
        drive(static_cast<CUpdateDlg&>(d));
        return IDCANCEL;
    };
    CUpdateDlg dlg(nullptr, *f.facade, *f.store, *f.groups, f.text);
    dlg.SetCurrentSite(currentSite);
    dlg.DoModal();
}

TEST(UpdateDlg, ListsTheLoggedInSitesOfTheGroupThatFitTheModel) {
    // The second site has level 1 and is still listed, so model 5 as the current site asks for
    // rights byte 0 and not for level 3.
    UpdateFixture f({{5, 3, 1, 3}, {6, 1, 1, 3}, {9, 1, 0, 3}, {5, 3, 1, 0}, {2, 3, 1, 3}});
    RunDialog(f, 0, [&](CUpdateDlg& d) {
        CListCtrl& list = d.List();
        ASSERT_EQ(list.GetItemCount(), 2);  // models 5 and 6 with rights; not without, not logged out, not model 2
        EXPECT_EQ(list.GetItemText(0, 1), "Site A");
        EXPECT_EQ(list.GetItemText(1, 1), "Site B");
        EXPECT_TRUE(list.GetCheck(0));  // the current site
        EXPECT_FALSE(list.GetCheck(1));
        EXPECT_EQ(list.GetItemText(0, 3), "Ready");
        EXPECT_EQ(d.GetState(), CUpdateDlg::STATE_READY);
        // Row 0 is checked, but no file has been taken yet, so the state stays ready and Update
        // stays off.
        EXPECT_FALSE(d.GetDlgItem(CUpdateDlg::IDC_UPDATE)->IsWindowEnabled());
    });
}

TEST(UpdateDlg, AValidFileAndACheckedRowAllowTheUpdate) {
    UpdateFixture f({{5, 3, 1, 3}, {5, 3, 1, 3}});
    const std::string folder = f.work.path();
    std::ofstream(folder + "/update.sh") << "#MARK UPDATESH\n#FILENAME app.bin\n";
    std::ofstream(folder + "/app.bin") << std::string(40000, 'a');
    std::ofstream(folder + "/broken.sh") << "#FILENAME app.bin\n#FILENAME other.bin\n";
    RunDialog(f, 0, [&](CUpdateDlg& d) {
        d.TakeUpdateFile(folder + "/broken.sh");  // no mark: an empty slot that never matches
        EXPECT_FALSE(d.Files().valid);
        EXPECT_EQ(d.GetState(), CUpdateDlg::STATE_READY);
        d.TakeUpdateFile(folder + "/update.sh");
        EXPECT_TRUE(d.Files().valid);
        EXPECT_EQ(d.Files().chunkTotal, 3u);
        EXPECT_EQ(d.GetState(), CUpdateDlg::STATE_CAN_UPDATE);
        EXPECT_TRUE(d.GetDlgItem(CUpdateDlg::IDC_UPDATE)->IsWindowEnabled());
        // Neither this nor OnSelectAll sets the state itself. Each changed check box comes back
        // through WM_NOTIFY to OnItemChanged, which counts the rows again while the file stays
        // valid.
        d.OnClearAll();
        EXPECT_EQ(d.GetState(), CUpdateDlg::STATE_READY);
        d.OnSelectAll();
        EXPECT_EQ(d.GetState(), CUpdateDlg::STATE_CAN_UPDATE);
    });
}

TEST(UpdateDlg, ReportsOfTheWorkerAndSortingWhileUpdating) {
    UpdateFixture f({{5, 3, 1, 3}, {5, 3, 1, 3}, {5, 3, 1, 3}});
    RunDialog(f, 1, [&](CUpdateDlg& d) {
        CListCtrl& list = d.List();
        d.OnSelectAll();
        // This sort has to come before the state changes, because sorting is refused once the
        // dialog is updating.
        d.OnColumnClick(1);
        // Only the state is set and OnUpdate never runs, so the job has no items. SetItemStatus
        // then finds no record for a row and just writes its text.
        d.SetState(CUpdateDlg::STATE_UPDATING);
        EXPECT_FALSE(d.GetDlgItem(CUpdateDlg::IDC_EXIT)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(CUpdateDlg::IDC_CANCEL_UPDATE)->IsWindowEnabled());
        // Reports from another thread arrive on the window in order.
        std::thread worker([&] {
            d.OnRowStatus(0, UPDATE_ROW_COMPLETE, 0);
            d.OnRowStatus(1, UPDATE_ROW_IN_PROGRESS, 0);
            d.OnFileLabel("app.bin");
            d.OnProgress(2);
        });
        worker.join();
        // The label is posted after both row reports, so once it shows, the rows have been handled
        // too. The progress report is posted later and may still be waiting, so nothing is checked
        // about it here.
        win::PumpWaitFor([&] { return d.GetDlgItemText(CUpdateDlg::IDC_FILE) == "app.bin"; }, 5000);
        EXPECT_EQ(list.GetItemText(0, 3), "Complete");
        EXPECT_EQ(list.GetItemText(1, 3), "In Progress");
        // Row 1 became the selection mark because SetItemStatus selects the row it puts in
        // progress.
        EXPECT_EQ(list.GetSelectionMark(), 1);
        d.SetItemStatus(2, UPDATE_ROW_FAIL, UPDATE_REASON_NO_RESPONSE);
        EXPECT_EQ(list.GetItemText(2, 3), "Fail (DVR server is not responding.)");
        // Reason 6 has no case in SetItemStatus, so no text in brackets follows the status.
        d.SetItemStatus(2, UPDATE_ROW_FAIL, 6);
        EXPECT_EQ(list.GetItemText(2, 3), "Fail");

        const QString first = list.GetItemText(0, 1);
        d.SetItemStatus(0, UPDATE_ROW_READY, 0);
        // "Z last" sorts behind the other site names, so a sort that did run would move it away
        // from row 0 and the next check would notice.
        list.SetItemText(0, 1, "Z last");
        d.OnColumnClick(1);  // refused while updating
        EXPECT_EQ(list.GetItemText(0, 1), "Z last");
        list.SetItemText(0, 1, first);
        d.SetItemStatus(0, UPDATE_ROW_COMPLETE, 0);
        d.SetProgress(2);
        testutil::SaveScreenshot(d.GetSafeHwnd(), "software-update");
    });
}

}  // namespace
