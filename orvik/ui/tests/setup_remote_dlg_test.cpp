// The remote-setup panels: their navigation items by protocol, the page
// choice only in remote-setup mode, the wait for the setup data, and the
// "413" uploads as the simulated recorder receives them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/setup_remote_dlg.h"
#include "orvik/ui/setup_remote_dlg_ex2555.h"
#include "orvik/ui/setup_remote_dlg_upload.h"
#include "platform/win/byte_order.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/fake_main_window.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/support/screenshot.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace orvik;

// Checks the setup upload from the bytes of the message up to a panel sending it to a simulated
// recorder. SetupPanels holds the store, flags and facade that the panels share; SetupUpload swaps
// the store and facade for ones logged in at the recorder. The panels find the files to upload by
// bare name in the working folder, which is a temporary one. This helper writes them with a chosen
// size and fill byte, so a byte found at an offset tells which file it came from.
void WriteFile(const std::string& path, size_t size, uint8_t fill) {
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> data(size, static_cast<char>(fill));
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

TEST(SetupUploadMessage, FirstDesignCarriesOneFileNamedInUtf16) {
    const std::vector<uint8_t> file(100, 7);
    int total = 0;
    const std::vector<uint8_t> m = BuildSetupUpload(file, &total);
    // 48 bytes stand before the file: 48 + 100 = 148. The length in the first four bytes leaves
    // itself out, hence 148 - 4 = 144.
    ASSERT_EQ(total, 148);
    EXPECT_EQ(win::LoadLE32(m.data()), 144u);  // file size + 44
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 4), 3), "413");
    EXPECT_EQ(m[7], 1);
    EXPECT_EQ(win::LoadLE32(m.data() + 8), 1u);
    // The name has two bytes to a character, low byte first, so "se" reads 's', 0, 'e'. It starts
    // at 12 and the file's length stands at 44, which leaves 32 bytes for it.
    EXPECT_EQ(m[12], 's');
    EXPECT_EQ(m[13], 0);
    EXPECT_EQ(m[14], 'e');
    EXPECT_EQ(win::LoadLE32(m.data() + 44), 100u);
    // The last byte of the message, 48 + 99, is the last byte of the file: nothing follows it.
    EXPECT_EQ(m[147], 7);
    // A file that leaves no room in the buffer is refused.
    EXPECT_TRUE(BuildSetupUpload(std::vector<uint8_t>(kSetupUploadBuffer - 48 - 7), &total).empty());
}

TEST(SetupUploadMessage, SeriesCarriesOneOrTwoFilesNamedInAnsi) {
    const std::vector<uint8_t> setup(300, 1), ipcam(50, 2);
    int total = 0;
    std::vector<uint8_t> m = BuildSetupUploadEx(setup, &ipcam, &total);
    // Each file brings 36 bytes of its own, 32 for the name and 4 for the length, after the 12 at
    // the start. With both files that is 12 + 36 + 300 + 36 + 50 = 434 bytes, and the length field
    // again leaves out its own four: 430.
    EXPECT_EQ(win::LoadLE32(m.data()), 300u + 50u + 80u);
    EXPECT_EQ(win::LoadLE32(m.data() + 8), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 12)), "setup.cfg");
    // The second entry follows the first file without a gap: its name at 348, its length at 380
    // and its data at 384. A change in the size of the first file moves all three.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 48 + 300)), "ipcamexsetup.dat");
    EXPECT_EQ(win::LoadLE32(m.data() + 80 + 300), 50u);
    EXPECT_EQ(m[84 + 300], 2);
    m = BuildSetupUploadEx(setup, nullptr, &total);
    // With one file the sum is the first design's, file size + 44; only the name is written
    // differently.
    EXPECT_EQ(win::LoadLE32(m.data()), 344u);
    EXPECT_EQ(win::LoadLE32(m.data() + 8), 1u);
    EXPECT_TRUE(BuildSetupUploadEx(std::vector<uint8_t>(kSetupUploadBufferEx), nullptr, &total).empty());
}

// Both panels over a store with a TK site (0) and a QD site (1).
class SetupPanels : public testing::Test {
protected:
    SetupPanels() : store(nettest::MakeStore({{"127.0.0.1", "1"}, {"10.9.8.1", "9001"}})) {
        // Set before a panel is made, because the protocol of the site decides which items the
        // panel lists.
        store->GetSiteInfo(1)->dwSystemType = 1;
        // Every text comes back as its own section and key, so the expected items show which entry
        // was asked for and need no language file.
        main.texts = [](std::u16string_view section, std::u16string_view key) {
            return std::u16string(section) + u"/" + std::u16string(key);
        };
        facade = std::make_unique<CServerControl>(*store, flags, std::make_unique<clienthost::CRecordingQdClient>());
    }
    // The parts refer to the fixture's objects as they are at this call. A panel must therefore be
    // made after a test has replaced the store or facade, and must be gone before they are.
    template <class Panel>
    std::unique_ptr<Panel> Make() {
        auto panel = std::make_unique<Panel>(SetupPanelParts{main, *store, flags, facade.get(), nullptr});
        EXPECT_TRUE(panel->Create(Panel::kTemplateId, nullptr));
        return panel;
    }
    std::vector<QString> Items(CSetupRemotePanel& panel) {
        std::vector<QString> out;
        for (int i = 0; i < panel.GetNavBar().GetItemCount(); ++i)
            out.push_back(panel.GetNavBar().GetItem(i)->m_strText);
        return out;
    }

    // The order of these members matters. The folder and the change into it come first, so that
    // the store is made inside the temporary folder; the facade comes last, so that it is
    // destroyed before the store and flags it was built on.
    testutil::TempFolder work{"setup-panels"};
    testutil::ScopedWorkingFolder inWork{work.path()};
    std::unique_ptr<CSiteInfo> store;
    CFrameFlags flags;
    testutil::CFakeMainWindow main;
    std::unique_ptr<CServerControl> facade;
};

TEST_F(SetupPanels, ItemsFollowTheSitesProtocol) {
    auto first = Make<CSetupRemoteDlg>();
    auto series = Make<CSetupRemoteDlgEx2555>();
    struct Case {
        CSetupRemotePanel* panel;
        int site;
        std::vector<QString> items;
    };
    // The first two rows load the same panel for one protocol and then the other, so the second
    // also shows that the old items were removed: six become five, without the user item.
    const Case cases[] = {
        {first.get(),
         1,
         {"SETUP_CAMERA/ID_SETUP_CAMERA", "SETUP_SCHEDULE/ID_SETUP_SCHEDULE", "SETUP_EVENT/ID_SETUP_EVENT",
          "SETUP_NETWORK/ID_SETUP_NETWORK", "SETUP_USER/ID_USER_USER", "SETUP_SYSTEM/ID_SETUP_SYSTEM"}},
        {first.get(),
         0,
         {"SETUP_CAMERA/ID_SETUP_CAMERA", "SETUP_SCHEDULE/ID_SETUP_SCHEDULE", "SETUP_EVENT/ID_SETUP_EVENT",
          "SETUP_NETWORK/ID_SETUP_NETWORK", "SETUP_SYSTEM/ID_SETUP_SYSTEM"}},
        {series.get(),
         1,
         {"SETUP_SYSTEM/ID_SETUP_SYSTEM", "SETUP_DEVICE/ID_DEVICE_DEVICE", "SETUP_DISPLAY/ID_SETUP_DISPLAY",
          "SETUP_SCHEDULE/ID_SCHEDULE_RECORD", "SETUP_EVENT/ID_SETUP_EVENT", "SETUP_USER/ID_USER_USER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        c.panel->LoadNavItems(c.site);
        EXPECT_EQ(Items(*c.panel), c.items);
        EXPECT_EQ(c.panel->GetNavBar().GetCount(), static_cast<int>(c.items.size()));
    }
    // The same protocol again keeps the items.
    first->GetNavBar().SetCurSel(2);
    // This panel was last loaded for site 0, so the call finds the protocol unchanged. A rebuilt
    // list would not be expected to keep item 2 selected.
    first->LoadNavItems(0);
    EXPECT_EQ(first->GetNavBar().GetCurSel(), 2);
}

TEST_F(SetupPanels, APageIsChosenOnlyInRemoteSetupMode) {
    auto first = Make<CSetupRemoteDlg>();
    // Moving the selection from code does not change the page; the notification does, and the test
    // sends it by hand. Outside remote-setup mode it is ignored, so the page stays 0 while item 3
    // is selected.
    first->GetNavBar().SetCurSel(3);
    first->SendMessage(WM_NAVBAR_SELCHANGE, 0, 0);
    EXPECT_EQ(first->GetPage(), 0);
    flags.m_nScreenMode = SCREEN_REMOTE_SETUP;
    first->SendMessage(WM_NAVBAR_SELCHANGE, 0, 0);
    EXPECT_EQ(first->GetPage(), 3);
}

TEST_F(SetupPanels, TheWaitEndsOnTheClearOnDisconnectAndOnTheTimeOut) {
    store->SetConnectState(0, 3);
    store->SetCurrentSite(0);
    auto first = Make<CSetupRemoteDlg>();
    struct Case {
        const char* name;
        bool disconnect;
        bool result;
    };
    for (const Case& c : {Case{"cleared", false, true}, Case{"disconnected", true, false}}) {
        SCOPED_TRACE(c.name);
        store->SetConnectState(0, 3);
        // WaitForSetupData holds the test's thread, so a second one has to end the wait. It first
        // spins until the panel has raised the site's flag: a clear made earlier would be
        // overwritten when the wait begins, and the row would run into the time-out.
        std::thread worker([&] {
            while (flags.m_bSetupWaiting[0].load() == 0) std::this_thread::yield();
            if (c.disconnect) store->SetConnectState(0, 0);
            else flags.m_bSetupWaiting[0] = 0;
        });
        EXPECT_EQ(first->WaitForSetupData(), c.result ? TRUE : FALSE);
        worker.join();
        EXPECT_FALSE(first->IsWaiting());
        // The setup counts as opened even when the wait failed, which the upload tests rely on.
        EXPECT_TRUE(first->IsSetupOpened());
    }
    EXPECT_EQ(first->GetNavBar().GetCurSel(), 0);
    // The row before left the site disconnected. Without this the next wait would end for that
    // reason and not by the time-out, which is the only way out now that no thread clears the
    // flag.
    store->SetConnectState(0, 3);
    first->SetWaitTimeout(20);
    EXPECT_FALSE(first->WaitForSetupData());
    EXPECT_FALSE(first->IsWaiting());
    // Without a current site nothing is awaited.
    store->SetCurrentSite(-1);
    EXPECT_FALSE(first->WaitForSetupData());
}

// A logged-in TK site on the simulated recorder.
class SetupUpload : public SetupPanels {
protected:
    void SetUp() override {
        rec = std::make_unique<nettest::Recorder>();
        ASSERT_TRUE(rec->started);
        facade.reset();  // it holds the store made for the other tests
        // The recorder has to be running by now, since its port goes into the site's entry.
        store = nettest::MakeStore({{"127.0.0.1", rec->Port()}});
        facade = std::make_unique<CServerControl>(*store, flags, std::make_unique<clienthost::CRecordingQdClient>());
        // The handler must be in the table before Login, or the recorder's acceptance could arrive
        // with nothing to move the login stage to done.
        facade->GetTkClient().GetReplyTable().Set(
            TK_LOGIN_ACCEPTED, [](const TK_REPLY& r) { r.owner->GetSiteStore().SetLoginStage(r.site, LOGIN_DONE); });
        facade->StartNetwork();
        ASSERT_EQ(facade->Login("admin", "", 0, 3), 1);
        store->SetConnectState(0, 3);
        store->SetCurrentSite(0);
    }
    // The recorder is a member of this derived class and would be destroyed before the facade of
    // the base class. Dropping the facade here closes the client's side while the recorder still
    // exists.
    void TearDown() override { facade.reset(); }
    std::unique_ptr<nettest::Recorder> rec;
};

TEST_F(SetupUpload, TheSetupFileLimitFollowsTheSetupModel) {
    auto first = Make<CSetupRemoteDlg>();
    WriteFile("setup.cfg", 20000, 0x33);
    // The same 20000 bytes are refused under setup model 0 and sent under model 1, so only the
    // limit can make the difference.
    flags.m_nSetupModel = 0;
    EXPECT_FALSE(first->SendSetupFile(0));
    flags.m_nSetupModel = 1;
    ASSERT_TRUE(first->SendSetupFile(0));
    ASSERT_TRUE(rec->recorder.WaitForReceived("413", 1, 10000));
    const auto received = rec->recorder.ReceivedWithCode("413");
    ASSERT_EQ(received.size(), 1u);
    const std::vector<uint8_t>& body = received[0].body;
    ASSERT_GE(body.size(), 40u + 20000u);
    // The body starts at the file count, eight bytes into the built message. Every offset is thus
    // 8 less than in the tests of the builder: the name at 4 and not 12, the length at 36 and not
    // 44, the data at 40 and not 48.
    EXPECT_EQ(win::LoadLE32(body.data()), 1u);
    EXPECT_EQ(body[0 + 4], 's');
    EXPECT_EQ(win::LoadLE32(body.data() + 36), 20000u);
    EXPECT_EQ(body[40 + 19999], 0x33);
    // A missing file sends nothing.
    std::remove("setup.cfg");
    EXPECT_FALSE(first->SendSetupFile(0));
}

TEST_F(SetupUpload, TheUploadFollowsAnOpenedSetupOnly) {
    auto first = Make<CSetupRemoteDlg>();
    EXPECT_TRUE(first->UploadSetup());  // no setup was opened: nothing to send
    // The wait is meant to time out. It still marks the setup as opened, and that is what lets
    // UploadSetup send later on.
    first->SetWaitTimeout(20);
    first->WaitForSetupData();
    // The wait gives up at once, but the recorder still answers with its
    // setup files: the file sent is written only once its own is stored.
    ASSERT_TRUE(win::PumpWaitFor([] { return std::filesystem::exists("setup.cfg"); }, 30000));
    WriteFile("setup.cfg", 500, 0x44);
    // An upload without a current site fails but leaves the setup opened, so the next call, with
    // the site back, still has something to send.
    store->SetCurrentSite(-1);
    EXPECT_FALSE(first->UploadSetup());
    store->SetCurrentSite(0);
    EXPECT_TRUE(first->UploadSetup());
    // A successful upload closes the setup; a further call would be like the first one in this
    // test and send nothing.
    EXPECT_FALSE(first->IsSetupOpened());
    ASSERT_TRUE(rec->recorder.WaitForReceived("413", 1, 10000));
    // 500 is the size written above, so the file sent is the test's and not the one the recorder
    // delivered.
    EXPECT_EQ(win::LoadLE32(rec->recorder.ReceivedWithCode("413")[0].body.data() + 36), 500u);
}

TEST_F(SetupUpload, TheSeriesPanelSendsBothFiles) {
    auto series = Make<CSetupRemoteDlgEx2555>();
    WriteFile("setup.cfg", 1000, 0x11);
    // The missing file stops the whole upload. The first "413" examined below already carries two
    // files, so this call did not send setup.cfg alone.
    EXPECT_FALSE(series->SendSetupFiles(0, 2));  // the IP-camera file is missing
    WriteFile("ipcamexsetup.dat", 200, 0x22);
    ASSERT_TRUE(series->SendSetupFiles(0, 2));
    ASSERT_TRUE(rec->recorder.WaitForReceived("413", 1, 10000));
    const std::vector<uint8_t> body = rec->recorder.ReceivedWithCode("413")[0].body;
    ASSERT_GE(body.size(), 1000u + 200u + 76u);
    EXPECT_EQ(win::LoadLE32(body.data()), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data() + 4)), "setup.cfg");
    EXPECT_EQ(win::LoadLE32(body.data() + 36), 1000u);
    // Less the same eight bytes, the second entry has its name at 40 + 1000 = 1040, its length at
    // 1072 and its data at 1076, which ends at 1275.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data() + 40 + 1000)), "ipcamexsetup.dat");
    EXPECT_EQ(win::LoadLE32(body.data() + 72 + 1000), 200u);
    EXPECT_EQ(body[76 + 1000 + 199], 0x22);
}

TEST_F(SetupPanels, ScreenshotOfBothPanels) {
    // The icons of the working folder.
    if (const char* source = std::getenv("ZR_SOURCE_DIR")) {
        std::filesystem::create_directories(work.path() + "/res");
        // Copied before the panels are made, so that the icons are there when the items are
        // loaded. Without the variable the test still runs and leaves out the icon check.
        for (int id : {194, 195, 196, 197, 198, 210, 211, 212, 213, 214, 215}) {
            const std::string name = "/res/" + std::to_string(id) + ".bmp";
            std::filesystem::copy_file(std::string(source) + "/data" + name, work.path() + name);
        }
    }
    auto first = Make<CSetupRemoteDlg>();
    auto series = Make<CSetupRemoteDlgEx2555>();
    first->LoadNavItems(1);
    series->LoadNavItems(0);
    for (CSetupRemotePanel* panel :
         {static_cast<CSetupRemotePanel*>(first.get()), static_cast<CSetupRemotePanel*>(series.get())}) {
        panel->MoveWindow(0, 0, 263, 540);
        panel->ShowWindow(ui::SW_SHOW);
        panel->GetNavBar().SetCurSel(1);
    }
    // The condition is never true, so this pumps messages for the whole time and lets the panels
    // paint before the screenshots.
    win::PumpWaitFor([] { return false; }, 50);
    // Each item is as high as its 32-pixel icon and 8 more.
    win::RECT rc{};
    ASSERT_EQ(first->GetNavBar().GetItemRect(0, &rc), 0);
    EXPECT_EQ(rc.bottom - rc.top, 40);
    if (std::getenv("ZR_SOURCE_DIR")) {
        EXPECT_FALSE(first->GetNavBar().GetItem(0)->m_Icon.isNull());
    }
    testutil::SaveScreenshot(first->GetSafeHwnd(), "setup_remote_panel");
    testutil::SaveScreenshot(series->GetSafeHwnd(), "setup_remote_panel_ex2555");
}

}  // namespace
