/*
 * Runs the real application inside a test against a simulated recorder. The constructor installs
 * the dialog answers, Start brings up the recorder, then the working folder, then the application,
 * and WaitLoggedOn pumps messages until a site is usable. Close ends the application while the
 * recorder still runs; the destructor calls it before stopping the recorder.
 */
#include "orvik/program/tests/program_session.h"

#include <filesystem>

#include <unistd.h>

#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_test_env.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/password_dlg.h"
#include "platform/win/install_settings.h"
#include "platform/win/pump_wait.h"
#include "testing/support/file_bytes.h"
#include "tools/demo-backup/demo_backup.h"

namespace programtest {

namespace fs = std::filesystem;

CProgramSession::CProgramSession(SessionOptions options) : m_options(std::move(options)) {
    m_modal.onDialog = [this](ui::CDialog& d) {
        // The answer is looked up at each dialog, so one set after Start still counts. A test that
        // assigns Modal().onDialog replaces this whole handler, the password answer included.
        if (d.GetTemplateId() != orvik::CPasswordDlg::IDD)
            return m_options.answerOther ? m_options.answerOther(d) : ui::IDCANCEL;
        d.CheckDlgButton(orvik::CPasswordDlg::IDC_AUTO_CONNECT,
                         m_options.autoConnect ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        d.SetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD, storetest::kDefaultPassword);
        d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        // If OK did not end the prompt, it counts as cancelled.
        return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
    };
}

CProgramSession::~CProgramSession() {
    Close();
    if (m_recorder) m_recorder->Stop();
    if (!m_options.extraSettings.empty()) win::SetInstallSettingsFile("");
}

bool CProgramSession::Start(std::string* error) {
    storetest::UseTestSettings();
    if (!tk_recorder::LoadScenarioFile(m_scenario, std::string(ZR_SOURCE_DIR) + "/data/demo/demo.scenario", error))
        return false;
    // Port 0 lets the system pick a free port, so the real number is read from Port() only after
    // the recorder has started.
    m_scenario.port = 0;
    m_scenario.quiet = true;
    // Runs last before the recorder is built, so it can override the port and quiet settings too.
    if (m_options.adjustScenario) m_options.adjustScenario(m_scenario);
    m_recorder = std::make_unique<tk_recorder::CTkRecorder>(m_scenario);
    if (!m_recorder->Start(error)) return false;
    PrepareWorkingFolder(m_dir.path(), m_recorder->Port());
    // The demo's backup copy, as scripts/prepare-work writes it.
    m_backupDay = demo_backup::YesterdayUtc();
    if (!demo_backup::WriteDemoBackup((fs::path(m_dir.path()) / demo_backup::kFolder).string(), m_backupDay, error))
        return false;
    m_here = std::make_unique<testutil::ScopedWorkingFolder>(m_dir.path());
    if (!m_options.extraSettings.empty()) {
        const std::string own = (std::filesystem::path(m_dir.path()) / "install.ini").string();
        testutil::WriteBytes(own, testutil::ReadBytes(std::getenv("ZR_SETTINGS_FILE")) + m_options.extraSettings);
        win::SetInstallSettingsFile(own);
    }
    if (m_options.beforeStart) m_options.beforeStart();

    orvik::ClientAppOptions options;
    // One instance name per test process: the tests run side by side.
    options.instanceName = "ZR Orvik program test " + std::to_string(getpid());
    options.makeFrame = [this](orvik::CClientApp& app) {
        auto f = std::make_unique<orvik::CAppMainFrame>(app);
        // The application receives ownership of the frame; this plain pointer only observes it.
        m_frame = f.get();
        return f;
    };
    m_app = std::make_unique<orvik::CClientApp>(std::move(options));
    if (!m_app->InitInstance() || !m_frame) {
        *error = "the application did not start";
        return false;
    }
    return true;
}

bool CProgramSession::Close() {
    // The destructor calls this again after an explicit Close; a repeated call does nothing and
    // returns true.
    if (!m_app || m_closed) return true;
    m_closed = true;
    bool gone = true;
    if (m_frame) {
        orvik::CMainFrame& frame = m_frame->Frame();
        // Asks up to 30 times, waiting at most 500 ms after each, so about 15 seconds in all.
        for (int i = 0; i < 30 && frame.IsWindow(); ++i) {
            frame.PostMessage(ui::WM_CLOSE, 0, 0);
            win::PumpWaitFor([&] { return !frame.IsWindow(); }, 500);
        }
        gone = !frame.IsWindow();
    }
    m_app->ExitInstance();
    return gone;
}

bool CProgramSession::WaitLoggedOn(int site, unsigned milliseconds) {
    orvik::CSiteInfo& store = Frame().GetSiteStore();
    return win::PumpWaitFor([&] { return store.GetConnectState(site) == 3 && store.GetReadyFlag(site); }, milliseconds);
}

}  // namespace programtest
