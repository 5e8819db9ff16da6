#pragma once
// What the end-to-end tests of the program share: a working folder made from
// data/ and data/demo with the simulated recorder's actual port in the site
// list, the start-up prompt answered with the default password and "Auto
// Connection", and the program's application object with its frame.
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "orvik/ui/password_dlg.h"
#include "platform/ui/modal_service.h"

namespace programtest {

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo's site list with its recorder on `port` instead of the demo's own.
inline std::string WithDemoPort(std::string connect, int port) {
    const std::string demo = "port1=19001";
    const size_t at = connect.find(demo);
    if (at != std::string::npos) connect.replace(at, demo.size(), "port1=" + std::to_string(port));
    return connect;
}

inline void PrepareWorkingFolder(const std::filesystem::path& work, int port) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(ZR_SOURCE_DIR) / "data";
    for (const char* dir : {"Language", "Image", "res"}) fs::copy(data / dir, work / dir, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(data / "demo"))
        fs::copy(entry.path(), work / entry.path().filename());
    const std::string connect = WithDemoPort(ReadText(work / "connect.ini"), port);
    std::ofstream(work / "connect.ini", std::ios::binary) << connect;
}

// The start-up prompt: the default password with "Auto Connection"; any
// other dialog is cancelled.
inline int AnswerStartPrompt(ui::CDialog& d) {
    if (d.GetTemplateId() != orvik::CPasswordDlg::IDD) return ui::IDCANCEL;
    d.CheckDlgButton(orvik::CPasswordDlg::IDC_AUTO_CONNECT, ui::BST_CHECKED);
    d.SetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD, storetest::kDefaultPassword);
    d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
    return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
}

// The program started by its application object (its instance named after
// `name` and the process), as `scripts/run` starts it; ended with this object.
class CProgramRun {
public:
    explicit CProgramRun(const std::string& name) {
        orvik::ClientAppOptions options;
        // The process id in the name: the program allows one instance per
        // name and user, and test processes of other runs go on beside this one.
        options.instanceName = "ZR Orvik " + name + " " + std::to_string(getpid());
        options.makeFrame = [this](orvik::CClientApp& app) {
            auto f = std::make_unique<orvik::CAppMainFrame>(app);
            m_main = f.get();
            return f;
        };
        m_app = std::make_unique<orvik::CClientApp>(std::move(options));
        m_started = m_app->InitInstance() && m_main;
    }
    ~CProgramRun() {
        if (m_app) m_app->ExitInstance();
    }
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;
    bool Started() const { return m_started; }
    orvik::CMainFrame* Frame() const { return m_main ? &m_main->Frame() : nullptr; }

private:
    orvik::CAppMainFrame* m_main = nullptr;
    std::unique_ptr<orvik::CClientApp> m_app;
    bool m_started = false;
};

}  // namespace programtest
