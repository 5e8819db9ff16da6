// Remote setup end to end, one recorder family at a time: Orvik started by
// its application object against the simulated recorder serving a design's
// exchange files. The Setup button asks for the setup, the family's pages
// open in the display area, a camera name is changed on a page chosen from
// the navigation bar and the pages are closed with the change saved or
// discarded; the recorder must log exactly the saved change, keep it for
// the next opening, and tell the program the new camera name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/setup_pages/motion_area_wnd.h"
#include "libs/quorra/quorra_channel.h"
#include "libs/ulmen/device_channel_group.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_test_env.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/setup_remote_dlg_base.h"
#include "platform/win/pump_wait.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_recorder.h"
#include "tools/tk-recorder/tk_setup_exchange.h"
#include "orvik/program/tests/setup_mode_driver.h"

namespace {

constexpr win::DWORD kConnectWaitMs = 30000;
constexpr char kNewName[] = "Setup Test 1";

struct Family {
    const char* design;
    int kind;          // the library the program must open; NONE: it declines
    int namePage;      // navigation-bar item of the page with the camera name
    win::UINT nameId;  // the camera-name edit of that page
    const char* shot;  // its screenshot's name, or null
};

const Family kFamilies[] = {
    {"first-design-8", orvik::CChildView::SETUP_KIND_FIRST, 0, quorra::CQuorraChannel::IDC_NAME, "setup-quorra"},
    {"ex2555-m5", orvik::CChildView::SETUP_KIND_EX2555, 1, ulmen::CDeviceChannelGroup::IDC_NAME, "setup-ulmen"},
    {"ex2555-m5-pc", orvik::CChildView::SETUP_KIND_EX2555, 1, ulmen::CDeviceChannelGroup::IDC_NAME, nullptr},
    {"tindra", orvik::CChildView::SETUP_KIND_NONE, 0, 0, nullptr},
};

class RemoteSetupBase {
protected:
    void StartRecorder(const char* design, const std::function<void(tk_recorder::TkScenario&)>& adjust = {}) {
        storetest::UseTestSettings();
        std::string error;
        ASSERT_TRUE(
            tk_recorder::LoadScenarioFile(scenario, std::string(ZR_SOURCE_DIR) + "/data/demo/demo.scenario", &error))
            << error;
        scenario.port = 0;
        scenario.quiet = true;
        scenario.setupDesign = design;
        if (adjust) adjust(scenario);
        recorder = std::make_unique<tk_recorder::CTkRecorder>(scenario);
        ASSERT_TRUE(recorder->Start(&error)) << error;
        programtest::PrepareWorkingFolder(dir.path(), recorder->Port());
        here = std::make_unique<testutil::ScopedWorkingFolder>(dir.path());
        service.onDialog = programtest::AnswerStartPrompt;
    }
    void StopRecorder() {
        if (recorder) recorder->Stop();
    }
    // The program up and connected to the recorder, site 0 chosen in the tree.
    bool Connect(programtest::CProgramRun& run) {
        if (!run.Started()) return false;
        driver.frame = run.Frame();
        if (!win::PumpWaitFor([&] { return driver.Connected(); }, kConnectWaitMs)) return false;
        driver.frame->GetSiteStore().SetCurrentSite(0);
        return true;
    }
    std::string ServedName0() {
        const auto names = tk_recorder::SetupCameraNames(recorder->Scenario(), recorder->SetupFiles());
        return names.empty() ? "" : names[0];
    }
    orvik::CMainFrame& Frame() { return *driver.frame; }

    testutil::TempFolder dir{"orvik-remote-setup"};
    tk_recorder::TkScenario scenario;
    std::unique_ptr<tk_recorder::CTkRecorder> recorder;
    std::unique_ptr<testutil::ScopedWorkingFolder> here;
    ui::CTestModalService service;
    programtest::CSetupModeDriver driver{service};
};

class RemoteSetup : public RemoteSetupBase, public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override { StartRecorder(GetParam().design); }
    void TearDown() override { StopRecorder(); }

    // The page of the camera name, chosen from the navigation bar.
    ui::CWnd* NameEdit() {
        const Family& f = GetParam();
        if (!driver.ChoosePage(f.kind == orvik::CChildView::SETUP_KIND_EX2555, f.namePage)) return nullptr;
        return driver.VisibleEdit(f.nameId);
    }
};

TEST_P(RemoteSetup, SavedChangesReachTheRecorderAndDiscardedOnesDoNot) {
    const Family& family = GetParam();
    programtest::CProgramRun run(std::string("remote setup ") + family.design);
    ASSERT_TRUE(Connect(run)) << "the site did not connect";
    const std::string nameBefore = driver.CameraName(0);
    const std::vector<std::string> namesBefore =
        tk_recorder::SetupCameraNames(recorder->Scenario(), recorder->SetupFiles());

    if (family.kind == orvik::CChildView::SETUP_KIND_NONE) {
        // The setup word of the recorder chooses a library that declines it:
        // live view stays, with a word to the user.
        EXPECT_FALSE(driver.OpenSetup());
        EXPECT_EQ(recorder->ReceivedWithCode("411").size(), 1u);
        EXPECT_EQ(Frame().GetFrameFlags().m_nSetupModel.load(), 3595);
        EXPECT_EQ(Frame().GetOpenSetupPanel(), orvik::CMainFrame::SETUP_PANEL_NONE);
        const auto boxes = driver.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("cannot be shown"), std::string::npos) << boxes[0];
        EXPECT_TRUE(recorder->SetupUploads().empty());
    } else {
        // Open, change the name, save.
        ASSERT_TRUE(driver.OpenSetup()) << "411 received " << recorder->ReceivedWithCode("411").size() << " times";
        EXPECT_EQ(Frame().GetView()->GetOpenSetupKind(), family.kind);
        if (family.kind == orvik::CChildView::SETUP_KIND_EX2555) {
            EXPECT_EQ(Frame().GetFrameFlags().m_nSetupModel.load(), 3605) << "the firmware the Ex2555 pages get";
        }
        if (family.shot) testutil::SaveScreenshot(Frame().GetSafeHwnd(), family.shot);
        ui::CWnd* edit = NameEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetWindowText().toStdString(), nameBefore);
        driver.Type(edit, kNewName);
        driver.CloseSetup();
        EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
        ASSERT_TRUE(win::PumpWaitFor([&] { return recorder->SetupUploads().size() == 1; }, 10000)) << "no upload";
        const std::string upload = recorder->SetupUploads()[0];
        EXPECT_EQ(upload.find("refused"), std::string::npos) << upload;
        EXPECT_EQ(ServedName0(), kNewName);
        // The camera name changed and nothing else of setup.cfg: the changed
        // bytes lie inside one name field, and the other names stay.
        unsigned changed = 0, size = 0, first = 0, last = 0;
        const size_t at = upload.find("setup.cfg: ");
        ASSERT_NE(at, std::string::npos) << upload;
        ASSERT_EQ(std::sscanf(upload.c_str() + at, "setup.cfg: %u of %u bytes changed at %u..%u", &changed, &size,
                              &first, &last),
                  4)
            << upload;
        EXPECT_LT(last - first, 24u) << upload;
        std::vector<std::string> namesAfter =
            tk_recorder::SetupCameraNames(recorder->Scenario(), recorder->SetupFiles());
        ASSERT_EQ(namesAfter.size(), namesBefore.size());
        namesAfter[0] = namesBefore[0];
        EXPECT_EQ(namesAfter, namesBefore);
        EXPECT_TRUE(win::PumpWaitFor([&] { return driver.CameraName(0) == kNewName; }, 10000)) << driver.CameraName(0);

        // Reopened: the pages show the change; a discarded edit changes
        // nothing on the recorder. The series sends nothing then; the first
        // design's setup.cfg goes back after every session, unchanged.
        EXPECT_EQ(driver.ReopenAndDiscard([this] { return NameEdit(); }), kNewName);
        EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
        if (family.kind == orvik::CChildView::SETUP_KIND_FIRST) {
            ASSERT_TRUE(win::PumpWaitFor([&] { return recorder->SetupUploads().size() == 2; }, 10000))
                << "the first design's setup.cfg did not go back";
            EXPECT_NE(recorder->SetupUploads()[1].find("setup.cfg: unchanged"), std::string::npos)
                << recorder->SetupUploads()[1];
        } else {
            EXPECT_EQ(recorder->SetupUploads().size(), 1u) << recorder->SetupUploads().back();
        }
        EXPECT_EQ(ServedName0(), kNewName);
    }
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    EXPECT_TRUE(driver.CloseProgram());
}

INSTANTIATE_TEST_SUITE_P(Families, RemoteSetup, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.design;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// The page with the camera's picture, for the first design (its Channel
// page) and the series (its Display page), with the first camera live or
// switched off.
struct PreviewCase {
    const char* name;
    const char* design;
    bool seriesPanel;
    int page;  // navigation-bar item
    bool cameraOff;
    setup_pages::PreviewShows shows;
};

const PreviewCase kPreviewCases[] = {
    {"quorra_live", "first-design-8", false, 0, false, setup_pages::PreviewShows::Picture},
    {"ulmen_live", "ex2555-m5", true, 2, false, setup_pages::PreviewShows::Picture},
    {"ulmen_off", "ex2555-m5", true, 2, true, setup_pages::PreviewShows::Loss},
};

class RemoteSetupPreview : public RemoteSetupBase, public ::testing::TestWithParam<PreviewCase> {
protected:
    void SetUp() override {
        StartRecorder(GetParam().design, [](tk_recorder::TkScenario& s) { s.camera[0].off = GetParam().cameraOff; });
    }
    void TearDown() override { StopRecorder(); }

    // The preview area that shows on the pages.
    static setup_pages::CMotionAreaWnd* VisibleArea(ui::CWnd* root) {
        for (ui::CWnd* child : root->GetChildren()) {
            if (auto* area = dynamic_cast<setup_pages::CMotionAreaWnd*>(child); area && area->IsWindowVisible())
                return area;
            if (auto* found = VisibleArea(child)) return found;
        }
        return nullptr;
    }
};

// A live camera's page shows its picture, not "NO VIDEO"; a camera that is
// off shows "NO VIDEO".
TEST_P(RemoteSetupPreview, ThePageShowsWhatTheCameraGives) {
    const PreviewCase& c = GetParam();
    programtest::CProgramRun run(std::string("setup preview ") + c.name);
    ASSERT_TRUE(Connect(run)) << "the site did not connect";
    if (!c.cameraOff) {
        ASSERT_TRUE(win::PumpWaitFor([&] { return Frame().GetSiteStore().GetTileMap().GetKeyFrameSeen(0) != 0; },
                                     kConnectWaitMs))
            << "no live picture before the setup";
    }
    ASSERT_TRUE(driver.ClickSetup()) << driver.BoxTexts();
    ASSERT_TRUE(driver.ClickPage(c.seriesPanel, c.page));
    setup_pages::CMotionAreaWnd* area = nullptr;
    ASSERT_TRUE(win::PumpWaitFor([&] { return (area = VisibleArea(&Frame())) != nullptr; }, 5000)) << "no preview area";
    // The page redraws ten times a second from the memory the program fills.
    EXPECT_TRUE(win::PumpWaitFor([&] { return area->LastShown() == c.shows; }, kConnectWaitMs))
        << "the page shows " << static_cast<int>(area->LastShown()) << ", state " << area->Preview().GetState();
    testutil::SaveScreenshot(Frame().GetSafeHwnd(), QString("setup-preview-") + c.name);
    driver.CloseSetup();
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    EXPECT_TRUE(driver.CloseProgram());
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteSetupPreview, ::testing::ValuesIn(kPreviewCases),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) {
                             return std::string(info.param.name);
                         });

// Recorders that fail the exchange: the user is told, live view stays, the
// working folder keeps no half of a setup and the program goes on.
class RemoteSetupFault : public RemoteSetupBase, public ::testing::Test {
protected:
    void TearDown() override { StopRecorder(); }
    void ShortenWaits() {
        for (ui::CWnd* tab : {driver.Tabs()->GetSetupRemoteTab(), driver.Tabs()->GetSetupRemoteExTab()})
            if (auto* panel = dynamic_cast<orvik::CSetupRemotePanel*>(tab)) panel->SetWaitTimeout(500);
    }
};

TEST_F(RemoteSetupFault, ARecorderThatNeverSendsItsSetupLeavesLiveViewWithAMessage) {
    StartRecorder("first-design-8", [](tk_recorder::TkScenario& s) { s.ignore.insert("411"); });
    programtest::CProgramRun run("remote setup silent");
    ASSERT_TRUE(Connect(run));
    ShortenWaits();
    EXPECT_FALSE(driver.OpenSetup());
    EXPECT_EQ(recorder->ReceivedWithCode("411").size(), 1u);
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("did not send its setup"), std::string::npos) << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()) / "setup.cfg"));
    // The program goes on: live view answers the next command.
    driver.Command(orvik::ID_MODE_LIVE);
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    EXPECT_TRUE(driver.CloseProgram());
}

TEST_F(RemoteSetupFault, DamagedSetupFilesOpenNoPages) {
    StartRecorder("first-design-8");
    // setup.cfg cut to a few bytes: the pages cannot be made from it.
    std::vector<tk_recorder::TkSetupFile> files = recorder->SetupFiles();
    files[0].bytes.resize(16);
    recorder->ReplaceSetupFiles(files);
    programtest::CProgramRun run("remote setup damaged");
    ASSERT_TRUE(Connect(run));
    EXPECT_FALSE(driver.OpenSetup());
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("cannot be shown"), std::string::npos) << boxes[0];
    win::PumpWaitFor([] { return false; }, 300);
    EXPECT_TRUE(recorder->SetupUploads().empty());
    EXPECT_TRUE(driver.CloseProgram());
}

TEST_F(RemoteSetupFault, ALinkLostWhileThePagesAreOpenSendsNothingAndEndsTheSetup) {
    StartRecorder("ex2555-m5");
    programtest::CProgramRun run("remote setup dropped");
    ASSERT_TRUE(Connect(run));
    ASSERT_TRUE(driver.OpenSetup());
    ASSERT_TRUE(driver.ChoosePage(true, 1));
    ui::CWnd* edit = driver.VisibleEdit(ulmen::CDeviceChannelGroup::IDC_NAME);
    ASSERT_NE(edit, nullptr);
    driver.Type(edit, kNewName);
    recorder->Stop();
    ASSERT_TRUE(win::PumpWaitFor([&] { return Frame().GetSiteStore().GetConnectState(0) == 0; }, 10000));
    driver.CloseSetup();
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    EXPECT_TRUE(recorder->SetupUploads().empty());
    EXPECT_TRUE(driver.CloseProgram());
}

}  // namespace
