// Remote setup end to end, one recorder family at a time: Orvik started by
// its application object against the simulated recorder serving a design's
// exchange files. The Setup button asks for the setup, the family's pages
// open in the display area, a camera name is changed on a page chosen from
// the navigation bar and the pages are closed with the change saved or
// discarded; the recorder must log exactly the saved change, keep it for
// the next opening, and tell the program the new camera name.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "libs/quorra/quorra_channel.h"
#include "libs/ulmen/device_channel_group.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_test_env.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/setup_remote_dlg_base.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_recorder.h"
#include "tools/tk-recorder/tk_setup_exchange.h"

namespace {

constexpr win::DWORD kConnectWaitMs = 30000;
constexpr char kNewName[] = "Setup Test 1";

struct Family {
    const char* design;
    int kind;          // the library the program must open; NONE: it declines
    int namePage;      // navigation-bar item of the page with the camera name
    win::UINT nameId;  // the camera-name edit of that page
    const char* shot;
};

const Family kFamilies[] = {
    {"first-design-8", orvik::CChildView::SETUP_KIND_FIRST, 0, quorra::CQuorraChannel::IDC_NAME, "setup-quorra.png"},
    {"ex2555-m5", orvik::CChildView::SETUP_KIND_EX2555, 1, ulmen::CDeviceChannelGroup::IDC_NAME, "setup-ulmen.png"},
    {"ex2555-m5-pc", orvik::CChildView::SETUP_KIND_EX2555, 1, ulmen::CDeviceChannelGroup::IDC_NAME, nullptr},
    {"tindra", orvik::CChildView::SETUP_KIND_NONE, 0, 0, nullptr},
};

ui::CWnd* FindVisibleEdit(ui::CWnd* root, win::UINT id) {
    if (!root) return nullptr;
    for (ui::CWnd* child : root->GetChildren()) {
        if (static_cast<win::UINT>(child->GetDlgCtrlID()) == id && child->IsWindowVisible() &&
            qobject_cast<QLineEdit*>(child->GetWidget()))
            return child;
        if (ui::CWnd* found = FindVisibleEdit(child, id)) return found;
    }
    return nullptr;
}

class RemoteSetup : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        storetest::UseTestSettings();
        std::string error;
        ASSERT_TRUE(tk_recorder::LoadScenarioFile(scenario, std::string(ZR_SOURCE_DIR) + "/data/demo/demo.scenario",
                                                  &error))
            << error;
        scenario.port = 0;
        scenario.quiet = true;
        scenario.setupDesign = GetParam().design;
        recorder = std::make_unique<tk_recorder::CTkRecorder>(scenario);
        ASSERT_TRUE(recorder->Start(&error)) << error;
        programtest::PrepareWorkingFolder(dir.path(), recorder->Port());
        here = std::make_unique<testutil::ScopedWorkingFolder>(dir.path());
        service.onDialog = programtest::AnswerStartPrompt;
        service.onMessageBox = [this](const ui::CTestModalService::Box& box) {
            std::lock_guard<std::mutex> lock(boxLock);
            shownBoxes.push_back(box.text.toStdString());
            return (box.type & 0xF) == ui::MB_OKCANCEL ? (confirm ? ui::IDOK : ui::IDCANCEL) : ui::IDOK;
        };
    }
    void TearDown() override {
        if (recorder) recorder->Stop();
    }

    orvik::CTabDlg* Tabs() { return frame->GetView() ? frame->GetView()->GetTabDlg() : nullptr; }
    bool Connected() {
        orvik::CSiteInfo& store = frame->GetSiteStore();
        std::lock_guard<std::recursive_mutex> guard(store.GetTableLock());
        const orvik::SITE_INFO* info = store.GetSiteInfo(0);
        return info && store.GetConnectState(0) != 0 && info->byReady && Tabs();
    }
    std::string CameraName(int camera) {
        orvik::CSiteInfo& store = frame->GetSiteStore();
        std::lock_guard<std::recursive_mutex> guard(store.GetTableLock());
        const orvik::SITE_INFO* info = store.GetSiteInfo(0);
        return info ? std::string(info->Camera[camera].szName, strnlen(info->Camera[camera].szName, 32)) : "";
    }
    void Command(win::UINT id) {
        win::PumpWaitFor([&] { return !frame->IsModeSwitchLocked(); }, 5000);
        frame->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0);
    }
    // The Setup button; true when the pages opened.
    bool OpenSetup() {
        Command(orvik::ID_MODE_SETUP);
        win::PumpWaitFor([] { return false; }, 100);  // what the pages posted
        if (frame->GetScreenMode() == orvik::SCREEN_REMOTE_SETUP) return true;
        std::lock_guard<std::mutex> lock(boxLock);
        for (const std::string& box : shownBoxes) std::printf("box: %s\n", box.c_str());
        std::printf("411 received %zu times; setup word %d\n", recorder->ReceivedWithCode("411").size(),
                    frame->GetFrameFlags().m_nSetupModel.load());
        return false;
    }
    // The page of the camera name, chosen from the navigation bar.
    ui::CWnd* NameEdit() {
        const Family& f = GetParam();
        auto* panel = dynamic_cast<orvik::CSetupRemotePanel*>(f.kind == orvik::CChildView::SETUP_KIND_EX2555
                                                                  ? Tabs()->GetSetupRemoteExTab()
                                                                  : Tabs()->GetSetupRemoteTab());
        if (!panel) return nullptr;
        panel->GetNavBar().SetCurSel(f.namePage);
        panel->SendMessage(orvik::WM_NAVBAR_SELCHANGE, 0, 0);
        win::PumpWaitFor([] { return false; }, 100);
        return FindVisibleEdit(frame, f.nameId);
    }
    void Type(ui::CWnd* edit, const char* text) {
        auto* line = qobject_cast<QLineEdit*>(edit->GetWidget());
        line->clear();
        line->insert(QString::fromUtf8(text));
    }
    void CloseSetup() {
        Command(orvik::ID_MODE_LIVE);
        EXPECT_EQ(frame->GetScreenMode(), orvik::SCREEN_LIVE);
    }
    std::string ServedName0() {
        const auto names = tk_recorder::SetupCameraNames(recorder->Scenario(), recorder->SetupFiles());
        return names.empty() ? "" : names[0];
    }

    testutil::TempFolder dir{"orvik-remote-setup"};
    tk_recorder::TkScenario scenario;
    std::unique_ptr<tk_recorder::CTkRecorder> recorder;
    std::unique_ptr<testutil::ScopedWorkingFolder> here;
    ui::CTestModalService service;
    std::mutex boxLock;
    std::vector<std::string> shownBoxes;
    bool confirm = true;
    orvik::CMainFrame* frame = nullptr;
};

TEST_P(RemoteSetup, SavedChangesReachTheRecorderAndDiscardedOnesDoNot) {
    const Family& family = GetParam();
    orvik::CAppMainFrame* main = nullptr;
    orvik::ClientAppOptions options;
    options.instanceName = std::string("ZR Orvik remote setup test ") + family.design;
    options.makeFrame = [&](orvik::CClientApp& app) {
        auto f = std::make_unique<orvik::CAppMainFrame>(app);
        main = f.get();
        return f;
    };
    orvik::CClientApp app(std::move(options));
    ASSERT_TRUE(app.InitInstance());
    frame = &main->Frame();
    ASSERT_TRUE(win::PumpWaitFor([&] { return Connected(); }, kConnectWaitMs)) << "the site did not connect";
    frame->GetSiteStore().SetCurrentSite(0);  // the recorder chosen in the site tree
    const std::string nameBefore = CameraName(0);
    const std::vector<std::string> namesBefore =
        tk_recorder::SetupCameraNames(recorder->Scenario(), recorder->SetupFiles());

    if (family.kind == orvik::CChildView::SETUP_KIND_NONE) {
        // The setup word of the recorder chooses a library that declines it:
        // live view stays, with a word to the user.
        EXPECT_FALSE(OpenSetup());
        EXPECT_EQ(recorder->ReceivedWithCode("411").size(), 1u);
        EXPECT_EQ(frame->GetFrameFlags().m_nSetupModel.load(), 3595);
        EXPECT_EQ(frame->GetOpenSetupPanel(), orvik::CMainFrame::SETUP_PANEL_NONE);
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_NE(shownBoxes[0].find("cannot be shown"), std::string::npos) << shownBoxes[0];
        EXPECT_TRUE(recorder->SetupUploads().empty());
    } else {
        // Open, change the name, save.
        ASSERT_TRUE(OpenSetup());
        EXPECT_EQ(frame->GetView()->GetOpenSetupKind(), family.kind);
        if (family.kind == orvik::CChildView::SETUP_KIND_EX2555)
            EXPECT_EQ(frame->GetFrameFlags().m_nSetupModel.load(), 3605) << "the firmware the Ex2555 pages get";
        if (family.shot)
            if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
                ui::Grab(frame->GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath(family.shot));
        ui::CWnd* edit = NameEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetWindowText().toStdString(), nameBefore);
        Type(edit, kNewName);
        CloseSetup();
        ASSERT_TRUE(win::PumpWaitFor([&] { return recorder->SetupUploads().size() == 1; }, 10000)) << "no upload";
        const std::string upload = recorder->SetupUploads()[0];
        EXPECT_EQ(upload.find("refused"), std::string::npos) << upload;
        EXPECT_EQ(ServedName0(), kNewName);
        // The camera name changed and nothing else of setup.cfg: the changed
        // bytes lie inside one name field, and the other names stay.
        unsigned changed = 0, size = 0, first = 0, last = 0;
        const size_t at = upload.find("setup.cfg: ");
        ASSERT_NE(at, std::string::npos) << upload;
        ASSERT_EQ(std::sscanf(upload.c_str() + at, "setup.cfg: %u of %u bytes changed at %u..%u", &changed, &size, &first,
                              &last),
                  4)
            << upload;
        EXPECT_LT(last - first, 24u) << upload;
        std::vector<std::string> namesAfter = tk_recorder::SetupCameraNames(recorder->Scenario(), recorder->SetupFiles());
        ASSERT_EQ(namesAfter.size(), namesBefore.size());
        namesAfter[0] = namesBefore[0];
        EXPECT_EQ(namesAfter, namesBefore);
        EXPECT_TRUE(win::PumpWaitFor([&] { return CameraName(0) == kNewName; }, 10000)) << CameraName(0);

        // Reopened: the pages show the change; a discarded edit sends nothing.
        confirm = false;
        ASSERT_TRUE(OpenSetup());
        edit = NameEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetWindowText().toStdString(), kNewName);
        Type(edit, "Not Kept");
        CloseSetup();
        win::PumpWaitFor([] { return false; }, 300);
        EXPECT_EQ(recorder->SetupUploads().size(), 1u) << recorder->SetupUploads().back();
        EXPECT_EQ(ServedName0(), kNewName);
    }
    EXPECT_EQ(frame->GetScreenMode(), orvik::SCREEN_LIVE);
    for (int i = 0; i < 30 && frame->IsWindow(); ++i) {
        frame->PostMessage(ui::WM_CLOSE, 0, 0);
        win::PumpWaitFor([&] { return !frame->IsWindow(); }, 500);
    }
    EXPECT_FALSE(frame->IsWindow());
    app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Families, RemoteSetup, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.design;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
