#pragma once
// Ground of the search-page tests: the left panel in a stand-in view, over
// one site of the simulated recorder reached through the TK client, with
// the receive side's replies going to the panel's pages through the reply
// router. The texts come from the tree's English language file.
#include <filesystem>

#include <QTimer>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/playback/playback.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tests/panel_test_env.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/message_queue.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/panel_on_recorder.h"
#include "tools/tk-recorder/tk_search_replies.h"

namespace paneltest {

// A working folder with the pictures of the search pages too.
class SearchArtFolder : public ArtFolder {
public:
    SearchArtFolder() {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(ZR_SOURCE_DIR) / "data";
        for (const char* name :
             {"Image/calendar.bmp", "Image/Search_cancel.bmp", "Image/prenext.bmp", "Image/AllArea.bmp"})
            fs::copy_file(data / name, fs::path(path()) / name);
    }
};

// Runs `action` on the GUI thread once `ready` holds, looking again every
// millisecond of the event loop (so also while a page waits).
inline void WhenReady(std::function<bool()> ready, std::function<void()> action) {
    QTimer::singleShot(1, [ready = std::move(ready), action = std::move(action)]() mutable {
        if (ready()) action();
        else WhenReady(std::move(ready), std::move(action));
    });
}

// A stand-in for the backup search worker's thread: every thread message
// it gets goes to `answer`, on that thread.
class BackupWorkerStandIn {
public:
    explicit BackupWorkerStandIn(std::function<void(const win::MSG&)> answer)
        : m_answer(std::move(answer)), m_thread([this] { Run(); }) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_started.wait(lock, [this] { return m_id != 0; });
    }
    ~BackupWorkerStandIn() {
        win::PostThreadMessage(m_id, win::WM_QUIT, 0, 0);
        m_thread.join();
    }
    win::DWORD Id() const { return m_id; }

private:
    void Run() {
        win::MSG msg{};
        win::PeekMessage(&msg, 0, 0, 0, win::PM_NOREMOVE);  // the thread's queue
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_id = win::GetCurrentThreadId();
        }
        m_started.notify_all();
        while (win::GetMessage(&msg, 0, 0, 0) > 0) m_answer(msg);
    }
    std::function<void(const win::MSG&)> m_answer;
    std::mutex m_lock;
    std::condition_variable m_started;
    win::DWORD m_id = 0;
    std::thread m_thread;
};

// A local time of the pages' test day, 2024-03-d.
inline win::SYSTEMTIME At(int h, int mi, int s = 0, int d = 10) {
    win::SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = static_cast<win::WORD>(d);
    t.wHour = static_cast<win::WORD>(h);
    t.wMinute = static_cast<win::WORD>(mi);
    t.wSecond = static_cast<win::WORD>(s);
    return t;
}

inline std::u16string EnglishTexts() {
    return (std::filesystem::path(ZR_SOURCE_DIR) / "data/Language/English.ini").u16string();
}

// The panel on the recorder, in a stand-in view, with the tree's English
// texts and the search pictures in a working folder.
struct SearchBench : nettest::TestSettings, clienthost::CPanelOnRecorder {
    explicit SearchBench(tk_recorder::TkScenario s = nettest::Scenario(), int userLevel = 3, int model = 5)
        : CPanelOnRecorder(std::move(s), userLevel, model) {}

    // Logs in, makes the panel and enters search mode on site 0.
    bool Open() {
        host.texts.m_strFileName = EnglishTexts();
        ScopedScreenHeight screen(1024);
        if (!view.Create(101, nullptr)) return false;
        std::string error;
        if (!CPanelOnRecorder::Open(view, 715, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        view.ShowWindow(ui::SW_SHOW);
        return true;
    }

    // Switches the search container to a page as the user does (1 event,
    // 2 bookmarks, 4 ATM/POS).
    void Enter(int page) { panel.m_wndTabSearch.ClickTab(page); }

    static void Click(ui::CWnd& page, ui::UINT id) {
        page.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<ui::WORD>(id), ui::BN_CLICKED), 0);
    }
    // Pumps until `done` (real time, at most 10 s).
    static bool Until(const std::function<bool()>& done) { return win::PumpWaitFor(done, 10000) != 0; }

    std::vector<tk_recorder::TkReceived> Got(const std::string& code) { return recorder.ReceivedWithCode(code); }
    // The view's WM_SHOW_RESULT messages as "wParam lParam".
    std::vector<std::string> ShownResults() {
        std::vector<std::string> out;
        for (const auto& m : host.view.Of(orvik::WM_SHOW_RESULT))
            out.push_back(std::to_string(m.wParam) + " " + std::to_string(m.lParam));
        return out;
    }

    SearchArtFolder work;
    ui::CTestModalService boxes;
    ViewStandIn view;
};

}  // namespace paneltest
