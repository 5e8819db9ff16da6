#pragma once
// What the end-to-end tests of the program share: the working folder made
// from data/ and data/demo with the recorder's actual port, and the answer
// to the start-up prompt (the default password and "Auto Connection").
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "orvik/ui/password_dlg.h"
#include "platform/ui/modal_service.h"
#include "tools/tk-recorder/tk_scenario.h"

namespace demo_session {

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void PrepareWorkingFolder(const std::filesystem::path& work, int port) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(ZR_SOURCE_DIR) / "data";
    for (const char* dir : {"Language", "Image", "res"})
        fs::copy(data / dir, work / dir, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(data / "demo")) fs::copy(entry.path(), work / entry.path().filename());
    std::string connect = ReadText(work / "connect.ini");
    connect = std::regex_replace(connect, std::regex("port1=19001"), "port1=" + std::to_string(port));
    std::ofstream(work / "connect.ini", std::ios::binary) << connect;
}

// Answers the start-up prompt; every other dialog is cancelled.
inline int AnswerStartUp(ui::CDialog& d) {
    if (d.GetTemplateId() != orvik::CPasswordDlg::IDD) return ui::IDCANCEL;
    d.CheckDlgButton(orvik::CPasswordDlg::IDC_AUTO_CONNECT, ui::BST_CHECKED);
    d.SetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD, storetest::kDefaultPassword);
    d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
    return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
}

// The demo's recorder scenario on a free port, without log lines; false
// with `error` set when it cannot be read.
inline bool DemoScenario(tk_recorder::TkScenario* scenario, std::string* error) {
    if (!tk_recorder::LoadScenarioFile(*scenario, std::string(ZR_SOURCE_DIR) + "/data/demo/demo.scenario", error))
        return false;
    scenario->port = 0;
    scenario->quiet = true;
    return true;
}

// The program's options under a single-instance name of the test's own;
// `frame` receives the main frame the program makes.
inline orvik::ClientAppOptions ProgramOptions(const std::string& name, orvik::CAppMainFrame** frame) {
    orvik::ClientAppOptions options;
    options.instanceName = name;
    options.makeFrame = [frame](orvik::CClientApp& app) {
        auto f = std::make_unique<orvik::CAppMainFrame>(app);
        *frame = f.get();
        return f;
    };
    return options;
}

}  // namespace demo_session
