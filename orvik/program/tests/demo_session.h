#pragma once
// Orvik started by its application object in a working folder made from
// data/ and data/demo, against a simulated recorder of the given scenario:
// the start-up prompt is answered with the default password and "Auto
// Connection". The session ends by closing the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "orvik/ui/password_dlg.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace demotest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The working folder: the data folders and the demo's files, with the
// recorder's actual port in the site list.
inline void PrepareWorkingFolder(const fs::path& work, int port) {
    const fs::path data = fs::path(ZR_SOURCE_DIR) / "data";
    for (const char* dir : {"Language", "Image", "res"})
        fs::copy(data / dir, work / dir, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(data / "demo"))
        if (entry.is_regular_file()) fs::copy(entry.path(), work / entry.path().filename());
    std::string connect = ReadText(work / "connect.ini");
    connect = std::regex_replace(connect, std::regex("port1=19001"), "port1=" + std::to_string(port));
    std::ofstream(work / "connect.ini", std::ios::binary) << connect;
}

// The demo's scenario on a free port, quiet.
inline tk_recorder::TkScenario DemoScenario() {
    tk_recorder::TkScenario scenario;
    std::string error;
    EXPECT_TRUE(tk_recorder::LoadScenarioFile(scenario, std::string(ZR_SOURCE_DIR) + "/data/demo/demo.scenario", &error))
        << error;
    scenario.port = 0;
    scenario.quiet = getenv("ZR_TK_VERBOSE") == nullptr;
    return scenario;
}

// The start-up prompt answered as a user of the demo does; other dialogs
// go to `onOther` (cancelled when it is empty).
struct PromptAnswers {
    ui::CTestModalService service;
    std::function<int(ui::CDialog&)> onOther;
    PromptAnswers() {
        service.onDialog = [this](ui::CDialog& d) {
            if (d.GetTemplateId() != orvik::CPasswordDlg::IDD) return onOther ? onOther(d) : ui::IDCANCEL;
            d.CheckDlgButton(orvik::CPasswordDlg::IDC_AUTO_CONNECT, ui::BST_CHECKED);
            d.SetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD, storetest::kDefaultPassword);
            d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
            return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
        };
    }
};

// The program on one recorder: started by the constructor (check Started()),
// closed by the destructor.
class DemoSession {
public:
    explicit DemoSession(tk_recorder::TkScenario scenario, const std::string& instance = "ZR Orvik search test")
        : m_scenario(std::move(scenario)), m_recorder(m_scenario) {
        std::string error;
        if (!m_recorder.Start(&error)) {
            ADD_FAILURE() << error;
            return;
        }
        PrepareWorkingFolder(m_dir.path(), m_recorder.Port());
        m_here = std::make_unique<testutil::ScopedWorkingFolder>(m_dir.path());
        orvik::ClientAppOptions options;
        // The program runs once per user: test processes side by side each
        // take their own instance.
        options.instanceName = instance + " " + std::to_string(getpid());
        options.makeFrame = [this](orvik::CClientApp& app) {
            auto f = std::make_unique<orvik::CAppMainFrame>(app);
            m_appFrame = f.get();
            return f;
        };
        m_app = std::make_unique<orvik::CClientApp>(std::move(options));
        m_started = m_app->InitInstance();
    }
    ~DemoSession() {
        if (m_app) {
            if (m_started) {
                orvik::CMainFrame& frame = Frame();
                // Closing is refused for a moment after a log-on: asked again every half second.
                for (int i = 0; i < 30 && frame.IsWindow(); ++i) {
                    frame.PostMessage(ui::WM_CLOSE, 0, 0);
                    win::PumpWaitFor([&] { return !frame.IsWindow(); }, 500);
                }
                EXPECT_FALSE(frame.IsWindow());
            }
            m_app->ExitInstance();
            m_app.reset();
        }
        m_recorder.Stop();
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    bool Started() const { return m_started && m_appFrame; }
    orvik::CMainFrame& Frame() { return m_appFrame->Frame(); }
    orvik::CClientApp& App() { return *m_app; }
    tk_recorder::CTkRecorder& Recorder() { return m_recorder; }
    const tk_recorder::TkScenario& Scenario() const { return m_scenario; }
    PromptAnswers& Answers() { return m_answers; }
    fs::path WorkingFolder() const { return m_dir.path(); }

private:
    // First: the recorder takes its cipher keys from the settings it is made under.
    struct TestSettings {
        TestSettings() { storetest::UseTestSettings(); }
    } m_settings;
    PromptAnswers m_answers;
    testutil::TempFolder m_dir{"orvik-demo"};
    tk_recorder::TkScenario m_scenario;
    tk_recorder::CTkRecorder m_recorder;
    std::unique_ptr<testutil::ScopedWorkingFolder> m_here;
    std::unique_ptr<orvik::CClientApp> m_app;
    orvik::CAppMainFrame* m_appFrame = nullptr;
    bool m_started = false;
};

}  // namespace demotest
