// Remote setup end to end for a QD-family recorder: Orvik started by its
// application object against the simulated QD recorder of the protocol
// library, which sends its setup text to a client that logged in and keeps
// what a client sends back. The Setup button loads that text through the parser
// library into the setup block, the in-memory pages open on it, a camera
// name is changed on the page chosen from the navigation bar, and the pages
// are closed with the change confirmed (the parser writes the text back and
// it is sent: exactly that line differs) or refused (nothing is sent).
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "imports/wendle/qd_simulator.h"
#include "libs/pallant/parser.h"
#include "libs/pallant/qd_setup_data.h"
#include "libs/sallow/sallow_pages.h"
#include "libs/sallow/tindra_device.h"
#include "orvik/program/tests/program_test_env.h"
#include "orvik/program/tests/setup_mode_driver.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

constexpr win::DWORD kConnectWaitMs = 30000;
constexpr char kAddress[] = "127.0.0.1";
constexpr int kPort = 19501;
constexpr char kNewName[] = "Hall 2";  // the page takes eight characters
constexpr int kKv57Parser = 11;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The lines of `after` that `before` does not have at the same place, as
// "before -> after"; both texts keep their keys in place.
std::vector<std::string> ChangedLines(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    std::vector<std::string> changed;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "", y = i < b.size() ? b[i] : "";
        if (x != y) changed.push_back(x + " -> " + y);
    }
    return changed;
}

// The simulated recorder's setup: sent to a client that logged in, replaced
// by every upload, each upload noted with the lines it changed.
class CRecorderSetup {
public:
    CRecorderSetup(wendle::CQdSimulator& sim, std::string text) : m_sim(sim), m_text(std::move(text)) {
        sim.OnCall("SendSetupData", [this](const wendle::WendleCall&) {
            const std::string uploaded = m_sim.UploadedSetup();
            std::lock_guard<std::mutex> lock(m_lock);
            m_uploads.push_back(ChangedLines(m_text, uploaded));
            m_text = uploaded;
        });
    }
    // What the recorder does for a client that logged in: it tells that its
    // facts are there (the client then reads them) and sends its setup.
    void Announce() {
        m_sim.SendEvent(QD_EVT_SITE_CHANGED, 0);
        m_sim.SendSetupFile(Text());
    }
    std::string Text() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text;
    }
    std::vector<std::vector<std::string>> Uploads() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_uploads;
    }

private:
    wendle::CQdSimulator& m_sim;
    std::mutex m_lock;
    std::string m_text;
    std::vector<std::vector<std::string>> m_uploads;
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A recorder's setup text as the parser library writes it back: the parser
// does not keep every value of a text it did not write itself (it brings
// values into their ranges and adds the keys it knows), so an upload is
// compared with this form of the fixture.
std::string ParserWrittenFixture(const char* name, int kind) {
    const testutil::TempFolder scratch{"orvik-qd-setup-text"};
    const std::filesystem::path path = std::filesystem::path(scratch.path()) / name;
    std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "testing/data/pallant" / name, path);
    const std::unique_ptr<CParser> parser(CParser::CreateParser(kind));
    auto block = std::make_unique<QD_SETUP_DATA>();
    const std::u16string wide = path.u16string();
    if (!parser || !parser->Load(wide.c_str(), block.get()) || !parser->Save(wide.c_str(), block.get())) return "";
    return ReadText(path);
}

class RemoteSetupQd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(setup.Text().find("C1=Lobby"), std::string::npos) << "the fixture did not go through the parser";
        storetest::UseTestSettings();
        ASSERT_TRUE(sim.Register(kAddress, kPort));
        sim.AddAccount("admin", "demo1234");
        WENDLE_VERSION version{};
        version.byPresent = 1;
        version.wChannelCount = 4;
        version.wAudioCount = 1;
        version.wAlarmInCount = 4;
        version.wAlarmOutCount = 2;
        sim.SetVersion(version);
        HWSPEC profile{};
        std::snprintf(profile.szProfileName, sizeof profile.szProfileName, "KV57");
        sim.SetHardwareProfile(profile);
        USER user{};  // on a KV57 recorder "admin" is the administrator
        std::snprintf(user.szName, sizeof user.szName, "admin");
        user.dwRights = 2 | 8 | 16 | 32;
        user.dwCameraMask = 0xF;
        sim.SetUser(user);
        for (int c = 0; c < 4; ++c) sim.SetCamera(c, {c == 0 ? "Lobby" : "Cam " + std::to_string(c), 0, 1, 2, 0});
        sim.SetRemoteStatus(REMOTESTATUS{});
        programtest::PrepareWorkingFolder(dir.path(), kPort);
        // The demo site becomes a QD-family recorder.
        const std::filesystem::path connect = std::filesystem::path(dir.path()) / "connect.ini";
        std::string list = programtest::ReadText(connect);
        const size_t type = list.find("SystemType1=0");
        ASSERT_NE(type, std::string::npos);
        list.replace(type, 13, "SystemType1=1");
        std::ofstream(connect, std::ios::binary) << list;
        here = std::make_unique<testutil::ScopedWorkingFolder>(dir.path());
        service.onDialog = programtest::AnswerStartPrompt;
    }

    ui::CWnd* NameEdit() {
        if (!driver.ChoosePage(true, sallow::PAGE_DEVICE)) return nullptr;
        return driver.VisibleEdit(sallow::CTindraDevice::IDC_CAMERA_NAME);
    }
    orvik::CMainFrame& Frame() { return *driver.frame; }

    testutil::TempFolder dir{"orvik-remote-setup-qd"};
    wendle::CQdSimulator sim;
    CRecorderSetup setup{sim, ParserWrittenFixture("four_camera.ini", kKv57Parser)};
    std::unique_ptr<testutil::ScopedWorkingFolder> here;
    ui::CTestModalService service;
    programtest::CSetupModeDriver driver{service};
};

TEST_F(RemoteSetupQd, ConfirmedChangesReachTheRecorderAndRefusedOnesDoNot) {
    programtest::CProgramRun run("remote setup qd");
    ASSERT_TRUE(run.Started());
    driver.frame = run.Frame();
    ASSERT_TRUE(win::PumpWaitFor([&] { return Frame().GetSiteStore().GetConnectState(0) == 3; }, kConnectWaitMs))
        << "no log-in";
    setup.Announce();
    ASSERT_TRUE(win::PumpWaitFor([&] { return driver.Connected(); }, kConnectWaitMs))
        << "the site did not connect: " << [&] {
               std::string calls;
               for (const wendle::WendleCall& c : sim.Calls()) calls += c.name + " " + c.args + "; ";
               const orvik::CSiteInfo& store = Frame().GetSiteStore();
               return calls + "state " + std::to_string(store.GetConnectState(0)) + " ready " +
                      std::to_string(store.GetReadyFlag(0)) + " protocol " + std::to_string(store.GetProtocol(0));
           }();
    Frame().GetSiteStore().SetCurrentSite(0);

    ASSERT_TRUE(driver.OpenSetup()) << driver.BoxTexts() << " setup model "
                                    << Frame().GetFrameFlags().m_nSetupModel.load() << " kind "
                                    << Frame().GetView()->GetOpenSetupKind();
    EXPECT_EQ(Frame().GetView()->GetOpenSetupKind(), orvik::CChildView::SETUP_KIND_MEMORY);
    if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
        ui::Grab(Frame().GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("setup-sallow.png"));
    ui::CWnd* edit = NameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText().toStdString(), "Lobby");
    driver.Type(edit, kNewName);
    driver.CloseSetup();
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    ASSERT_TRUE(win::PumpWaitFor([&] { return setup.Uploads().size() == 1; }, 10000)) << "no upload";
    EXPECT_EQ(setup.Uploads()[0], (std::vector<std::string>{std::string("C1=Lobby -> C1=") + kNewName}));

    // Reopened: the pages show the change; a refused change sends nothing.
    EXPECT_EQ(driver.ReopenAndDiscard([this] { return NameEdit(); }), kNewName);
    EXPECT_EQ(Frame().GetScreenMode(), orvik::SCREEN_LIVE);
    sim.Flush();
    EXPECT_EQ(setup.Uploads().size(), 1u);
    EXPECT_NE(setup.Text().find(std::string("C1=") + kNewName), std::string::npos);
    EXPECT_TRUE(driver.CloseProgram());
}

}  // namespace
