#pragma once
// The real main frame offscreen in a scratch working folder: the program's
// pictures and (unless a test writes its own) the English language file,
// config.ini written beforehand when a test asks, a fake application, and
// a modal service that answers every box and records its text.
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_frame_hosts.h"
#include "platform/ui/cmd_ui.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/message_target.h"
#include "testing/client_host/fake_client_app.h"
#include "testing/support/language_folder.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace frametest {

// Shared-memory names of this test process, apart from other processes'.
inline orvik::VideoManagerOptions VideoOptions() {
    static const std::string setup = "ZRFrameTestSetup" + std::to_string(getpid());
    static const std::string hollin = "ZRFrameTestHollin" + std::to_string(getpid());
    orvik::VideoManagerOptions options;
    options.setupMemoryName = setup.c_str();
    options.hollinMemoryName = hollin.c_str();
    return options;
}

// A site tree that records what the frame asks of it.
struct CRecordingTree : orvik::IFrameSiteTree {
    std::vector<std::string>* log = nullptr;
    std::string name;
    int rebuilds = 0, autoConnects = 0;
    void Rebuild() override {
        ++rebuilds;
        if (log) log->push_back(name + " rebuild");
    }
    void AutoConnectGroups() override { ++autoConnects; }
    void UpdateSiteItems(int) override {}
    void SetSiteItemImage(int, int) override {}
    void UpdateSiteCameras(int) override {}
    void UpdateSensorLinks(int) override {}
};

// A playback engine whose state the test sets.
struct CScriptedEngine : orvik::IFrameEngine {
    std::vector<std::string>* log = nullptr;
    int state = 0;
    int stops = 0;
    int GetState() const override { return state; }
    void Stop(int) override {
        ++stops;
        state = 0;
        if (log) log->push_back("engine stop");
    }
};

struct FrameRig {
    explicit FrameRig(bool englishTexts = true) {
        storetest::UseTestSettings();
        const std::filesystem::path source = ZR_SOURCE_DIR;
        std::filesystem::create_directories(work.path() + "/res");
        std::filesystem::create_directories(work.path() + "/Image");
        for (const char* bitmap : {"138", "157", "188", "190", "191", "192", "17"})
            std::filesystem::copy_file(source / "data/res" / (std::string(bitmap) + ".bmp"),
                                       work.path() + "/res/" + bitmap + ".bmp");
        for (const auto& entry : std::filesystem::directory_iterator(source / "data/Image"))
            std::filesystem::copy_file(entry.path(), work.path() + "/Image/" + entry.path().filename().string());
        if (englishTexts) testutil::InstallEnglishLanguage(work.path());
        options.video = VideoOptions();
    }
    ~FrameRig() { frame.reset(); }

    // config.ini as the store writes it, with the changes of `edit`.
    void WriteConfig(const std::function<void(orvik::CSiteInfo&)>& edit) {
        orvik::CSiteInfo store;
        store.Load();
        edit(store);
        store.WriteConfigIni();
    }

    bool Load() {
        frame = std::make_unique<orvik::CMainFrame>(app, options);
        return frame->LoadFrame() != 0;
    }

    // Sites on loopback, in order; each connected when asked.
    void AddSites(const std::vector<std::pair<std::string, bool>>& sites) {
        orvik::CSiteInfo& store = frame->GetSiteStore();
        int n = 0;
        for (const auto& [port, connected] : sites) {
            (void)connected;
            orvik::CONNECT_ENTRY e{};
            const std::u16string name = u"Site " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
            std::memcpy(e.szName, name.data(), name.size() * 2);
            std::strncpy(e.szAddress, "127.0.0.1", sizeof e.szAddress - 1);
            std::strncpy(e.szPort, port.c_str(), sizeof e.szPort - 1);
            store.GetConnectList().push_back(e);
        }
        store.MergeSiteList();
        // The groups mended to the list: the new sites stand in "None".
        frame->GetGroupListStore().Load(true);
        for (size_t i = 0; i < sites.size(); ++i) {
            orvik::SITE_INFO* info = store.GetSiteInfo(static_cast<int>(i));
            std::strncpy(info->LoginUserID, "admin", sizeof info->LoginUserID - 1);
            if (sites[i].second) store.SetConnectState(static_cast<int>(i), 3);
        }
    }

    void Command(win::UINT id) { frame->SendMessage(win::WM_COMMAND, id, 0); }
    void Timer(win::UINT_PTR id) { frame->SendMessage(win::WM_TIMER, id, 0); }
    // Serves the GUI thread until `done` (at most 5 s).
    static bool WaitFor(const std::function<bool()>& done) { return ui::GuiWaitFor(done, 5000) != 0; }
    bool WindowGone() const { return !frame->GetSafeHwnd(); }
    // The update rule of a command as the menu or the tool bar asks it.
    ui::CCmdUI State(win::UINT id) {
        ui::CCmdUI state;
        state.m_nID = id;
        frame->OnUpdateCmdUI(&state);
        return state;
    }

    testutil::TempFolder work{"frame-work"};
    testutil::ScopedWorkingFolder inWork{work.path()};
    testutil::CFakeClientApp app;
    ui::CTestModalService modal;
    orvik::MainFrameOptions options;
    std::unique_ptr<orvik::CMainFrame> frame;
};

}  // namespace frametest
