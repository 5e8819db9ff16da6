// The site tree against the simulated recorder through the connection queue,
// the facade and the receive side: log on from the tree, the recorder's
// cameras, sensors and relays with their names and states, a relay switched
// on, a disconnect; and the picture of the tree with its site expanded.
#include <gtest/gtest.h>

#include "orvik/core/net/client_host.h"
#include "orvik/ui/remote_login_dlg.h"
#include "orvik/ui/tests/dvr_tree_rig.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"
#include "testing/support/screenshot.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace {

using namespace treetest;
using orvik::CDVRTree;

// What the main frame does with the receive side's tree calls.
class CTreeHost : public orvik::ISiteTreeHost {
public:
    CDVRTree* tree = nullptr;
    void UpdateSiteItems(int site) override { tree->UpdateSiteItems(site); }
    void SetSiteItemImage(int site, int connected) override { tree->SetSiteItemImage(site, connected); }
    void UpdateSiteCameras(int site) override { tree->UpdateSiteCameras(site); }
    void UpdateSensorLinks(int site) override { tree->UpdateSensorLinks(site); }
};

TEST(DVRTreeRecorder, LogOnShowsTheRecordersItemsAndSwitchesARelay) {
    storetest::UseTestSettings();  // the recorder and the client share the cipher settings
    tk_recorder::TkScenario scenario;
    scenario.port = 0;
    scenario.quiet = true;
    scenario.cameras = 4;
    scenario.inputs = 4;
    scenario.outputs = 2;
    scenario.accounts = {tk_recorder::TkAccount{"admin", "4321", 1}};
    scenario.camera[0].name = "Loading bay";
    scenario.camera[1].name = "Front door";
    scenario.camera[1].recording = 0;
    scenario.inputStates = 0x2;
    scenario.outputStates = 0x1;
    scenario.sensorLinks = {{0x2, 0x1}};
    tk_recorder::CTkRecorder recorder(scenario);
    std::string error;
    ASSERT_TRUE(recorder.Start(&error)) << error;

    CTreeHost host;
    TreeRig r(false, &host);
    host.tree = &r.tree;
    r.AddSite(u"Dock", std::to_string(recorder.Port()).c_str(), "", "");
    r.store.MergeSiteList();
    r.groups.AddGroup(u"None");
    r.groups.AddSiteToGroup(u"Dock", u"None");
    r.facade->StartNetwork();
    r.Show();
    const HTREEITEM dock = r.At({"Dock"});
    ASSERT_TRUE(dock);

    ui::CTestModalService service;
    service.onDialog = [](ui::CDialog& d) {
        d.SetDlgItemText(orvik::CRemoteLoginDlg::IDC_USER, "admin");
        d.SetDlgItemText(orvik::CRemoteLoginDlg::IDC_PASSWORD, "4321");
        d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        return ui::IDCANCEL;
    };
    r.tree.SelectItem(dock);
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_LOGON, 0);
    const HTREEITEM cameras = r.At({"Dock", "Cameras"});
    ASSERT_TRUE(ui::GuiWaitFor(
        [&] {
            return r.store.GetReadyFlag(0) && r.Texts(cameras).size() == 4 &&
                   r.Image(dock) == CDVRTree::IMAGE_SITE_CONNECTED;
        },
        15000))
        << "state " << r.store.GetConnectState(0) << " ready " << r.store.GetReadyFlag(0) << " cameras "
        << r.Texts(cameras).size() << " user " << r.store.GetSiteInfo(0)->LoginUserID << "/"
        << r.store.GetSiteInfo(0)->LoginPassword << " job " << r.queue->GetJobKind(0);
    // The view relabels the cameras and re-images the I/O leaves on its notices.
    ASSERT_TRUE(
        ui::GuiWaitFor([&] { return r.Status(0).byOutputState[0] != 0 && r.Status(0).byInputState[1] != 0; }, 5000));
    r.tree.UpdateCameraItems(0, 0);
    r.tree.SendMessage(orvik::WM_TREE_INPUTS_CHANGED, 0, 0);
    r.tree.SendMessage(orvik::WM_TREE_OUTPUTS_CHANGED, 0, 0);
    ui::GuiWaitFor([&] { return r.Texts(r.At({"Dock", "Sensor In", "Sensor In 01"})).size() == 2; }, 5000);

    EXPECT_EQ(r.Texts(cameras), (std::vector<QString>{"Loading bay", "Front door", "CAM 3", "CAM 4"}));
    EXPECT_EQ(r.Texts(r.At({"Dock", "Sensor In"})).size(), 4u);
    EXPECT_EQ(r.Image(r.At({"Dock", "Sensor In", "Sensor In 02"})), CDVRTree::IMAGE_INPUT_ACTIVE);
    EXPECT_EQ(r.Image(r.At({"Dock", "Sensor In", "Sensor In 01"})), CDVRTree::IMAGE_INPUT_IDLE);
    EXPECT_EQ(r.Texts(r.At({"Dock", "Sensor In", "Sensor In 01"})),
              (std::vector<QString>{"Alarm Out 02", "Loading bay"}));
    EXPECT_EQ(r.Image(r.At({"Dock", "Relay Output", "Relay Output 01"})), CDVRTree::IMAGE_OUTPUT_ON);
    EXPECT_EQ(r.Image(r.At({"Dock", "Relay Output", "Relay Output 02"})), CDVRTree::IMAGE_OUTPUT_OFF);
    EXPECT_EQ(r.Texts(r.At({"Dock", "Cameras", "Loading bay"})).front(), "352 x 240");
    // The recording mode as the recorder's camera table gives it.
    const std::vector<QString> recording = r.Texts(r.At({"Dock", "Cameras", "Loading bay"}));
    const std::vector<QString> idle = r.Texts(r.At({"Dock", "Cameras", "Front door"}));
    ASSERT_GE(recording.size(), 4u);
    ASSERT_GE(idle.size(), 4u);
    EXPECT_EQ(recording[3], "Continuous");
    EXPECT_EQ(idle[3], "No Recording");

    // Relay 2 on, through its menu.
    service.onMenu = [](ui::CMenu&) { return static_cast<ui::UINT>(CDVRTree::ID_RELAY_ON); };
    const win::POINT p = r.OnItem(r.At({"Dock", "Relay Output", "Relay Output 02"}));
    r.tree.SendMessage(ui::WM_RBUTTONDOWN, 0, ui::MAKELPARAM(static_cast<ui::WORD>(p.x), static_cast<ui::WORD>(p.y)));
    ASSERT_TRUE(recorder.WaitForReceived("860", 1, 5000));
    const std::vector<tk_recorder::TkReceived> relay = recorder.ReceivedWithCode("860");
    ASSERT_EQ(relay.size(), 1u);

    // The picture of the tree with the connected site expanded.
    for (HTREEITEM item : {dock, cameras, r.At({"Dock", "Cameras", "Loading bay"}), r.At({"Dock", "Sensor In"}),
                           r.At({"Dock", "Sensor In", "Sensor In 01"}), r.At({"Dock", "Relay Output"})})
        if (!r.Expanded(item)) r.tree.ClickExpandButton(item);
    r.tree.SelectItem(r.At({"Dock", "Cameras", "Front door"}));
    testutil::SaveScreenshot(r.page.GetSafeHwnd(), "dvr-tree");

    // Log off: the leaves go, the site item shows not connected and cannot expand.
    r.tree.SelectItem(dock);
    r.tree.SendMessage(ui::WM_COMMAND, CDVRTree::ID_LOGOFF, 0);
    ui::GuiWaitFor([&] { return r.Texts(cameras).empty(); }, 5000);
    EXPECT_TRUE(r.Texts(cameras).empty());
    EXPECT_EQ(r.Image(dock), CDVRTree::IMAGE_SITE);
    EXPECT_FALSE(r.Expanded(dock));
    recorder.Stop();
}

}  // namespace
