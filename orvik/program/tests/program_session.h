#pragma once
// The real program in one test process: Orvik's application object and main
// frame, with the libraries the program links, on a working folder made from
// data/ and data/demo, against the simulated recorder of demo.scenario on a
// port of its own. The start-up prompt is answered with the default
// password, with or without "Auto Connection".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "platform/ui/modal_service.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace programtest {

struct SessionOptions {
    bool autoConnect = true;
    // Changes the demo's recorder before it starts.
    std::function<void(tk_recorder::TkScenario&)> adjustScenario;
    // Runs once the recorder listens, before the application starts.
    std::function<void()> beforeStart;
    // Lines added to the process's settings for this session only: the
    // session reads them from a settings file of its own, and the process's
    // file stays as it is.
    std::string extraSettings;
    // Answers the dialogs other than the start-up prompt (cancelled when empty).
    std::function<int(ui::CDialog&)> answerOther;
};

class CProgramSession {
public:
    explicit CProgramSession(SessionOptions options = {});
    ~CProgramSession();
    CProgramSession(const CProgramSession&) = delete;
    CProgramSession& operator=(const CProgramSession&) = delete;

    // The recorder, the working folder and the application; false with
    // `error` set when one of them fails.
    bool Start(std::string* error);
    // Closes the main frame (a close is refused for a moment after a
    // log-on, so it is asked again) and ends the application; true when the
    // frame's window went.
    bool Close();

    orvik::CClientApp& App() { return *m_app; }
    orvik::CMainFrame& Frame() { return m_frame->Frame(); }
    ui::CTestModalService& Modal() { return m_modal; }
    tk_recorder::CTkRecorder& Recorder() { return *m_recorder; }
    void AnswerOtherDialogs(std::function<int(ui::CDialog&)> answer) { m_options.answerOther = std::move(answer); }
    const tk_recorder::TkScenario& Scenario() const { return m_scenario; }
    // The UTC midnight of the day the demo's backup copy recorded.
    int64_t BackupDay() const { return m_backupDay; }

    // Pumps the GUI until the site is logged on with its first status.
    bool WaitLoggedOn(int site, unsigned milliseconds);

private:
    SessionOptions m_options;
    testutil::TempFolder m_dir{"orvik-program"};
    tk_recorder::TkScenario m_scenario;
    std::unique_ptr<tk_recorder::CTkRecorder> m_recorder;
    std::unique_ptr<testutil::ScopedWorkingFolder> m_here;
    ui::CTestModalService m_modal;
    std::unique_ptr<orvik::CClientApp> m_app;
    orvik::CAppMainFrame* m_frame = nullptr;
    bool m_closed = false;
    int64_t m_backupDay = 0;
};

}  // namespace programtest
