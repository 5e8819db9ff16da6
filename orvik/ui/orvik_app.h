#pragma once
// The application object of Orvik. It starts the program in a fixed order
// (single instance, the start-up password prompt, the main frame, the busy
// popup, the network, the setup-page libraries) and keeps what outlives every
// window: the playback table the playback pane reads in place and the setup
// libraries' entry points.
#include <functional>
#include <memory>
#include <string>

#include "libs/playback/playback.h"
#include "orvik/ui/app_frame.h"
#include "orvik/ui/client_app.h"
#include "platform/win/dynamic_library.h"
#include "platform/win/kernel_object.h"

namespace orvik {

class CSplashDlg;
class CClientApp;

struct ClientAppOptions {
    // The single-instance name.
    std::string instanceName = "ZR Orvik";
    // config.ini that the start-up prompt checks; the working folder's
    // unless given.
    std::string configFile;
    // Folder the setup-page libraries are loaded from; the suite's library
    // folder unless given.
    std::string libraryFolder;
    // Makes the main frame (not yet created) for this application.
    std::function<std::unique_ptr<IAppFrame>(CClientApp&)> makeFrame;
};

// The setup-page libraries, in load order, by file name in the library folder.
inline constexpr const char* kSetupLibraryFiles[4] = {"libquorra.so", "libtindra.so", "libulmen.so", "libsallow.so"};
inline constexpr char16_t kSetupLoadFailure[] = u"Fail to Load QuorraDll";

class CClientApp : public IClientApp {
public:
    explicit CClientApp(ClientAppOptions options);
    ~CClientApp() override;
    CClientApp(const CClientApp&) = delete;
    CClientApp& operator=(const CClientApp&) = delete;

    // Start-up; true to run the message loop, false to end the program.
    bool InitInstance();
    // Shutdown; the process's exit code.
    int ExitInstance();
    // InitInstance, the message loop while the frame lives, ExitInstance.
    int Run();

    // Loads the four libraries from `folder` and binds their entries level by
    // level; true only when every level bound. Otherwise the failure message
    // is shown and the levels before the failing one stay bound.
    bool BindSetupLibraries(const std::string& folder);

    CHANNEL_PLAY_TABLE* GetTileTable() override { return &m_block.table; }
    void SetTileTable(const CHANNEL_PLAY_TABLE& table) override;
    void GetTileTableCopy(CHANNEL_PLAY_TABLE* table) const override;
    void SetParamBlock(const tagMonthInfo& month) override;
    void GetParamBlock(tagMonthInfo* month) const override;
    const SetupEntryPoints& GetSetupEntries() const override { return m_entries; }
    void ShowBusyPopup(const std::u16string& text) override;

    // The about box (dialog 100), modal.
    void OnAppAbout();

    IAppFrame* GetFrame() { return m_pFrame.get(); }
    CSplashDlg* GetBusyPopup() { return m_pBusyPopup.get(); }
    win::HMODULE GetSetupLibrary(int index) const { return m_hSetupLibraries[index]; }

private:
    void FreeSetupLibraries();

    ClientAppOptions m_options;
    std::unique_ptr<IAppFrame> m_pFrame;
    CHANNEL_PLAY_BLOCK m_block{};
    win::HMODULE m_hSetupLibraries[4] = {};
    win::HANDLE m_hMutex = nullptr;
    std::unique_ptr<CSplashDlg> m_pBusyPopup;
    SetupEntryPoints m_entries;
};

}  // namespace orvik
