// The application object: single instance, the start-up order, the setup
// libraries' levels and the busy popup's rules, with a plain frame window in
// place of the main frame.
#include "testing/support/language_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/orvik_app.h"
#include "orvik/ui/password_dlg.h"
#include "orvik/ui/splash_dlg.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/modal_service.h"
#include "platform/win/dynamic_library.h"
#include "platform/win/named_mutex.h"
#include "platform/win/sync.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace ui;

// Records what the application asks of its frame, in order.
class CTestFrame : public orvik::IAppFrame {
public:
    // Keeps a reference to the log, not a copy, so the log must outlive the frame; the tests
    // declare the fixture before the application for that reason.
    explicit CTestFrame(std::vector<std::string>& log) : m_log(log) { m_text.Choose(1033); }
    // The window may not exist here, because LoadFrame can fail or not be reached at all.
    ~CTestFrame() override {
        if (m_wnd.IsWindow()) m_wnd.DestroyWindow();
    }

    // The logged text depends on whether the window exists yet, which lets a test tell a call made
    // before LoadFrame from one made after it.
    void SetAutoConnect(int on) override {
        autoConnect = on;
        m_log.push_back(m_wnd.IsWindow() ? "auto-connect" : "auto-connect before window");
    }
    void ClearAutoConnectRunning() override { autoConnectRunning = 0; }
    bool LoadFrame() override {
        // Logged before the outcome is known, so a failed load leaves its entry too. With loads
        // false the && skips Create, and GetFrameWnd goes on returning null.
        m_log.push_back("load");
        return loads && m_wnd.Create("Orvik", WS_OVERLAPPEDWINDOW, {0, 0, 640, 480});
    }
    CWnd* GetFrameWnd() override { return m_wnd.IsWindow() ? &m_wnd : nullptr; }
    // Create gets no WS_VISIBLE style, so plain "network" appears only if the window was shown
    // between LoadFrame and this call.
    void StartNetwork() override { m_log.push_back(m_wnd.IsWindowVisible() ? "network" : "network hidden"); }
    int GetSiteCount() const override { return sites; }
    orvik::CLanguageText& GetLanguageText() override { return m_text; }

    // -1 means SetAutoConnect has not been called. autoConnectRunning below starts at 1 so that a
    // clearing call leaves a visible change.
    int autoConnect = -1;
    int autoConnectRunning = 1;
    int sites = 1;
    bool loads = true;

private:
    std::vector<std::string>& m_log;
    CFrameWnd m_wnd;
    orvik::CLanguageText m_text;
};

// Gives each test its own folder, options and scripted answers to dialogs. The order of members
// matters: here is built from dir, and the frame writes to log. The handlers and makeFrame capture
// this, so a fixture must stay where it was built and outlive the application.
struct AppFixture {
    testutil::TempFolder dir{"client-app"};
    testutil::ScopedWorkingFolder here{dir.path()};
    CTestModalService service;
    std::vector<std::string> log;
    CTestFrame* frame = nullptr;
    bool frameLoads = true;

    AppFixture() {
        storetest::UseTestSettings();
        testutil::InstallEnglishLanguage(dir.path());
        std::filesystem::create_directory(Libraries());
        // Plays the user: any dialog but the password prompt is cancelled, while the prompt gets
        // its box ticked, the password typed and OK clicked. If the click does not end the dialog,
        // the answer is IDCANCEL, so a refused password cannot pass for a successful one.
        service.onDialog = [this](CDialog& d) {
            log.push_back("dialog " + std::to_string(d.GetTemplateId()));
            if (d.GetTemplateId() != orvik::CPasswordDlg::IDD) return IDCANCEL;
            d.CheckDlgButton(orvik::CPasswordDlg::IDC_AUTO_CONNECT, BST_CHECKED);
            d.SetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD, storetest::kDefaultPassword);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
        };
        // The suffix records whether a visible frame stood behind the box. The null checks come
        // first because a box can appear before makeFrame has run.
        service.onMessageBox = [this](const CTestModalService::Box& box) {
            log.push_back(
                "box " + box.text.toStdString() +
                (frame && frame->GetFrameWnd() && frame->GetFrameWnd()->IsWindowVisible() ? " over frame" : ""));
            return IDOK;
        };
    }
    std::string Libraries() const { return dir.path() + "/lib"; }
    // Uses the last part of the folder's path, so a folder /tmp/client-app-12 gives "ZR Orvik test
    // client-app-12". Fixtures with differently named folders therefore do not take each other for
    // a running instance.
    std::string InstanceName() const { return "ZR Orvik test " + dir.path().substr(dir.path().rfind('/') + 1); }

    orvik::ClientAppOptions Options() {
        orvik::ClientAppOptions o;
        o.instanceName = InstanceName();
        o.configFile = dir.path() + "/config.ini";
        o.libraryFolder = Libraries();
        // frameLoads is read when the frame is made, not when Options is called. The bare pointer
        // is kept for the checks, while ownership goes to the caller with the returned unique_ptr.
        o.makeFrame = [this](orvik::CClientApp&) {
            auto f = std::make_unique<CTestFrame>(log);
            f->loads = frameLoads;
            frame = f.get();
            return f;
        };
        return o;
    }
    // Copies of the probe plug-in, which exports every design's entries,
    // under the names of the given setup libraries. The probe stays loaded
    // from the program folder, so the copies find its libraries.
    void Install(std::initializer_list<const char*> names) {
        const std::string probe = win::GetProgramFolder() + "/libprobe.so";
        // Being static, the handle is obtained once per process and kept for later fixtures as
        // well.
        static win::HMODULE keep = win::LoadLibrary(probe.c_str());
        ASSERT_TRUE(keep) << win::GetLibraryErrorText();
        for (const char* n : names)
            std::filesystem::copy_file(probe, Libraries() + "/" + n, std::filesystem::copy_options::overwrite_existing);
    }
};

TEST(ClientApp, SecondInstanceEndsWithoutAnyWindow) {
    AppFixture f;
    // Stands in for a running first instance by holding the mutex under the same name that Options
    // passes on.
    win::HANDLE first = win::CreateMutex(nullptr, TRUE, f.InstanceName().c_str());
    ASSERT_TRUE(first);
    {
        orvik::CClientApp app(f.Options());
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.GetFrame(), nullptr);
    }
    EXPECT_TRUE(f.log.empty());  // no prompt, no frame, no message
    // A named mutex lives until its last handle is closed. The refused application had to go out
    // of scope first, so that no handle of its own could keep the name alive.
    win::CloseHandle(first);

    orvik::CClientApp app(f.Options());  // the first one gone, a start runs
    EXPECT_TRUE(app.InitInstance());
}

TEST(ClientApp, WarnsFirstWhenTheLanguageFolderIsMissing) {
    AppFixture f;
    std::filesystem::remove_all(f.dir.path() + "/Language");
    f.Install({"libquorra.so", "libtindra.so", "libulmen.so", "libsallow.so"});
    orvik::CClientApp app(f.Options());
    ASSERT_TRUE(app.InitInstance());
    // Stops the test before the two indexed reads below if the log is too short.
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_NE(f.log[0].find("box The folder \"Language\" with the language files is missing"), std::string::npos)
        << f.log[0];
    EXPECT_EQ(f.log[1], "dialog 11001");
}

TEST(ClientApp, StartsInOrderAndHandsTheAutoConnectChoiceToTheFrame) {
    AppFixture f;
    f.Install({"libquorra.so", "libtindra.so", "libulmen.so", "libsallow.so"});
    orvik::CClientApp app(f.Options());
    // A non-zero count set before the start makes the zeroing checked below visible.
    app.GetTileTable()->count = 7;
    ASSERT_TRUE(app.InitInstance());
    // Comparing the whole log also proves that no message box appeared with all four libraries
    // present, and that the frame was visible when the network started.
    EXPECT_EQ(f.log, (std::vector<std::string>{"dialog 11001", "auto-connect before window", "load", "network"}));
    // The 1 comes from the box that the fixture's dialog handler ticked.
    EXPECT_EQ(f.frame->autoConnect, 1);
    EXPECT_EQ(app.GetTileTable()->count, 0);  // zeroed at start
    ASSERT_NE(app.GetBusyPopup(), nullptr);
    EXPECT_TRUE(app.GetBusyPopup()->IsWindow());
    EXPECT_FALSE(app.GetBusyPopup()->IsWindowVisible());

    const orvik::SetupEntryPoints& e = app.GetSetupEntries();
    EXPECT_TRUE(e.quorra.create && e.quorra.switchPage && e.quorra.destroy);
    EXPECT_TRUE(e.tindra.create && e.ulmen.show && e.sallow.create && e.sallow.switchPage);
    // Each entry is bound from its own library's handle.
    EXPECT_NE(e.quorra.switchPage, e.sallow.switchPage);
    EXPECT_EQ(e.tindra.create, win::GetProcAddress(app.GetSetupLibrary(1), "DLL_CreateSetupBase"));

    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GetBusyPopup(), nullptr);
    EXPECT_EQ(app.GetSetupLibrary(0), nullptr);
}

TEST(ClientApp, CancelledPromptOrMissingFrameEndsTheStart) {
    AppFixture f;
    // Replaces the fixture's handler, so the prompt is cancelled. The frame pointer staying null
    // then shows that makeFrame was not reached.
    f.service.onDialog = [&](CDialog&) { return IDCANCEL; };
    {
        orvik::CClientApp app(f.Options());
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(f.frame, nullptr);
    }
    AppFixture g;
    g.frameLoads = false;
    orvik::CClientApp app(g.Options());
    EXPECT_FALSE(app.InitInstance());
    // Here the prompt succeeds and a frame is made, but its load fails; the application must not
    // keep it or start the network.
    EXPECT_EQ(app.GetFrame(), nullptr);
    EXPECT_EQ(std::count(g.log.begin(), g.log.end(), "network"), 0);
}

struct LevelCase {
    std::initializer_list<const char*> present;
    bool quorra, ulmen, sallow;  // which levels end up bound
};

TEST(ClientApp, SetupLibrariesBindLevelByLevel) {
    // Quorra and Tindra form the first level, Ulmen the second and Sallow the third, and a gap
    // stops everything after it. In the third case Sallow's file is present but stays unbound
    // because Ulmen is absent.
    const LevelCase cases[] = {
        {{"libquorra.so", "libulmen.so", "libsallow.so"}, false, false, false},  // Tindra absent
        {{"libquorra.so", "libtindra.so", "libulmen.so"}, true, true, false},    // Sallow absent
        {{"libquorra.so", "libtindra.so", "libsallow.so"}, true, false, false},  // Ulmen absent
        {{}, false, false, false},
    };
    for (const LevelCase& c : cases) {
        // A new fixture each round starts with an empty library folder, so files from the previous
        // case cannot bind.
        AppFixture f;
        f.Install(c.present);
        orvik::CClientApp app(f.Options());
        ASSERT_TRUE(app.InitInstance());
        const orvik::SetupEntryPoints& e = app.GetSetupEntries();
        SCOPED_TRACE(f.log.size());
        EXPECT_EQ(e.quorra.create != nullptr && e.tindra.destroy != nullptr, c.quorra);
        EXPECT_EQ(e.ulmen.create != nullptr && e.ulmen.destroy != nullptr, c.ulmen);
        EXPECT_EQ(e.sallow.create != nullptr, c.sallow);
        // One box per start, however many libraries are absent: the last case lacks all four and
        // still expects a single one. The text names QuorraDll even when another library is the
        // absent one, and the start still succeeds.
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "box Fail to Load QuorraDll over frame"), 1);
    }
}

TEST(ClientApp, BusyPopupRules) {
    AppFixture f;
    orvik::CClientApp app(f.Options());
    ASSERT_TRUE(app.InitInstance());
    orvik::CSplashDlg* popup = app.GetBusyPopup();

    // The start left autoConnect at 1 through the ticked box, so the 0 below must come from this
    // call.
    f.frame->sites = 0;  // no site: nothing shows, auto-connect ends
    app.ShowBusyPopup(u"Connecting");
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(f.frame->autoConnect, 0);

    // Set back by hand so that a call which should do nothing can be told from one that resets it.
    // autoConnectRunning is still at its initial 1, which shows that the call without sites did
    // not clear it either.
    f.frame->autoConnect = 1;
    app.ShowBusyPopup(u"");  // empty while hidden: nothing
    EXPECT_EQ(f.frame->autoConnect, 1);
    EXPECT_EQ(f.frame->autoConnectRunning, 1);

    f.frame->sites = 2;
    app.ShowBusyPopup(u"Connecting");
    ASSERT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->IsWindowVisible());
    app.ShowBusyPopup(u"Other");  // the first text stays
    EXPECT_EQ(popup->GetDlgItemText(orvik::CSplashDlg::IDC_TEXT), "Connecting");

    // The same empty text that did nothing while hidden now closes the popup and ends
    // auto-connect, both the setting and the running flag.
    app.ShowBusyPopup(u"");
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(f.frame->autoConnect, 0);
    EXPECT_EQ(f.frame->autoConnectRunning, 0);
}

TEST(ClientApp, TableCopiesAreWholeBlocks) {
    AppFixture f;
    // InitInstance is not called here; the setters and getters work on the table without a start,
    // which would zero it.
    orvik::CClientApp app(f.Options());
    CHANNEL_PLAY_TABLE table{};
    table.count = 64;
    // With a count of 64, index 63 is the last entry in use, so a copy that stops early shows up
    // as a difference.
    table.channel[63].firstTime = 5;
    app.SetTileTable(table);
    tagMonthInfo month{};
    // Fills every byte, padding included, with a non-zero value. As memcmp compares padding too,
    // the block has to be copied as raw bytes rather than member by member.
    std::memset(&month, 0x5A, sizeof(month));
    app.SetParamBlock(month);

    CHANNEL_PLAY_TABLE out{};
    app.GetTileTableCopy(&out);
    EXPECT_EQ(std::memcmp(&out, &table, sizeof(table)), 0);
    tagMonthInfo back{};
    app.GetParamBlock(&back);
    EXPECT_EQ(std::memcmp(&back, &month, sizeof(month)), 0);
    // The month record sits right behind the table the pane reads in place.
    EXPECT_EQ(reinterpret_cast<const char*>(app.GetTileTable()) + sizeof(CHANNEL_PLAY_TABLE),
              reinterpret_cast<const char*>(&reinterpret_cast<CHANNEL_PLAY_BLOCK*>(app.GetTileTable())->monthInfo));
}

}  // namespace
