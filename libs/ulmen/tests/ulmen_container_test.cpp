// The library as the host drives it: create in the host's setup area with the
// exchange files of a model-5 recorder on firmware 3605, show, switches and
// delete, with test pages that record the page protocol and change blocks
// when told to.
#include "libs/ulmen/busy_popup_dlg.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/tests/ulmen_entries.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"

#include "common/setup_entry/setup_ex2555_entry.h"
#include "common/setup_entry/setup_messages.h"
#include "platform/ui/modal_service.h"
#include "testing/setup_host/ex2555_fixture.h"
#include "testing/setup_host/setup_host_window.h"
#include "testing/setup_host/setup_session.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/file_bytes.h"
#include "testing/support/file_size_limit.h"
#include "testing/support/recording_target.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace ulmen;
using Bytes = std::vector<uint8_t>;

// What the test pages did, in order: "L0" load, "I0" set-up, "S0" show,
// "A0" apply, "R0" reloaded, for page 0 and so on.
struct PageLog {
    // All six test pages write to this one list, so it shows the order of calls across pages as
    // well as within a page.
    std::vector<std::string> calls;
    std::vector<std::pair<win::WPARAM, win::LPARAM>> previews;
    std::vector<win::WPARAM> replies;
    void Note(const char* what, int page) { calls.push_back(what + std::to_string(page)); }
};

// The block each test page carries.
constexpr uint32_t kTestPageBlock[PAGE_COUNT] = {20, 1, 2, 4, 12, 32};
// The pages use the library's own dialog templates, indexed like kTestPageBlock by page number.
constexpr win::UINT kTestPageTemplate[PAGE_COUNT] = {IDD_PAGE_SYSTEM, IDD_PAGE_DEVICE, IDD_PAGE_DISPLAY,
                                                     IDD_PAGE_RECORD, IDD_PAGE_EVENT,  IDD_PAGE_USER};

// Stands in for a real page but loads and applies its block through the same CPageBlocks and
// store, so a change made here travels the whole way to the files. The log pointer belongs to the
// fixture and must outlive the page.
class CTestPage : public CUlmenPage {
public:
    CTestPage(int index, CUlmenApp& app, PageLog* log)
        : CUlmenPage(kTestPageTemplate[index], app), m_index(index), m_log(log) {
        // One block per page is enough: a changed byte can then be traced to the page that wrote
        // it.
        m_blocks.Add(kTestPageBlock[index]);
    }
    void LoadPageData() override {
        m_log->Note("L", m_index);
        // Takes the block from the store again at each load, so a page that is entered anew works
        // on the current contents.
        m_blocks.Load(m_app.Store());
    }
    void InitPageControls() override { m_log->Note("I", m_index); }
    void ShowFirstItem() override { m_log->Note("S", m_index); }
    // Makes the changes requested through changeAt and changeCamera just before the real apply, as
    // if a user had edited the page, and returns what CPageBlocks reports.
    int ApplyPage() override {
        m_log->Note("A", m_index);
        // The XOR guarantees a byte that differs from the stored one. Offset 0 stands for no
        // change, so the first byte of a block cannot be picked.
        if (changeAt) m_blocks.Working(kTestPageBlock[m_index])[changeAt] ^= 0x5A;
        // The request holds for one apply. If it stayed, a second apply would flip the same byte
        // back and the change would vanish.
        changeAt = 0;
        if (changeCamera) {
            // The camera table is not part of the page's blocks, so it is copied, changed and
            // handed back to the store separately.
            auto table = std::make_unique<IPCAM_EX_DATA>(m_app.IpCamExData());
            table->records[0].dwSelectProfile ^= 1;
            m_app.Store().StoreIpCamExData(*table);
            changeCamera = false;
        }
        return m_blocks.Apply(m_app.Store());
    }
    // Records the arguments without the page number. A message delivered to two pages would appear
    // twice in the shared log.
    void OnPreviewReady(win::WPARAM camera, win::LPARAM state) override { m_log->previews.push_back({camera, state}); }
    void OnIpCamVerifyReply(win::WPARAM block) override { m_log->replies.push_back(block); }
    void OnPagesReloaded() override { m_log->Note("R", m_index); }

    size_t changeAt = 0;        // a byte of the block to change at the next apply
    bool changeCamera = false;  // select another profile of camera 0 at the next apply

private:
    int m_index;
    PageLog* m_log;
    CPageBlocks m_blocks;
};

// Gives each test a working folder with a recorder's files, a host window and a target for
// notifications. The library object is shared by the whole process, so TearDown has to undo what
// SetUp and the test did to it.
class UlmenContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
        ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
        // Taken after the recorder's files are written and before the library runs, so Changed()
        // lists just what the library did.
        before = setup_host::SnapshotFolder(".");
        ASSERT_TRUE(host.Build());
        // The page maker holds a pointer to this fixture and its log, which is why TearDown must
        // put the library's own maker back.
        App().SetPageMaker([this](int page, CUlmenApp& app) { return std::make_unique<CTestPage>(page, app, &log); });
    }
    void TearDown() override {
        // Shuts the library down while the host window, the notification target and the log still
        // exist; the fixture's members are destroyed after TearDown.
        App().ExitInstance();
        App().SetPageMaker(MakeUlmenPage);
    }

    static CUlmenApp& App() { return CUlmenApp::Get(); }
    // Passes the rectangle on as four edges, the way the host calls the library. The result is 1
    // when a run has started and 0 when it could not.
    int32_t Create(win::RECT rc) {
        return DLL_CreateSetupBaseEx2555(rc.left, rc.top, rc.right, rc.bottom, host.AreaHwnd(), notify.GetSafeHwnd(),
                                         &device.info, device.langId, device.firmware, &user);
    }
    int32_t Create() { return Create(host.AreaRect()); }
    // Works only with pages from the test's page maker. With the library's own pages the cast
    // gives null.
    CTestPage& Page(int i) { return *dynamic_cast<CTestPage*>(App().Container()->Page(i)); }
    // Delivers what the library posted.
    void Pump() {
        // The condition is never met, so this pumps for the full time instead of stopping at the
        // first message.
        win::PumpWaitFor([] { return false; }, 20);
    }
    // Compares the folder with the last snapshot; a file that was removed counts as changed, as
    // extsetupinfo.dat shows.
    std::vector<std::string> Changed() const {
        return setup_host::ChangedFiles(before, setup_host::SnapshotFolder("."));
    }
    std::vector<win::WPARAM> PreviewMasks() const {
        std::vector<win::WPARAM> masks;
        for (const auto& m : notify.Of(WM_SETUP_PREVIEW_CHANNEL)) masks.push_back(m.wParam);
        return masks;
    }

    // Declared first and so destroyed last: the folder is still there while the windows below are
    // taken down.
    testutil::WorkingFolder work;
    setup_host::DeviceRecord device;
    SETUP_USER_INFO user{};
    setup_host::CSetupHostWindow host;
    testutil::RecordingTarget notify;
    ui::CTestModalService modal;
    PageLog log;
    setup_host::FolderSnapshot before;
};

// Create removes extsetupinfo.dat, so this is the list to expect after a run that saves nothing.
const std::vector<std::string> kOnlyExtConsumed = {"extsetupinfo.dat"};

// The container outlives a run. A second Create with the same rectangle reuses it in silence,
// while a new rectangle leads to a second announcement.
TEST_F(UlmenContainerTest, AnnouncesTheContainerOnceAndAgainOnlyForANewRectangle) {
    ASSERT_EQ(Create(), 1);
    Pump();
    ASSERT_EQ(notify.Count(WM_SETUP_PAGE_CREATED), 1u);
    EXPECT_EQ(notify.Of(WM_SETUP_PAGE_CREATED)[0].wParam, App().Container()->GetSafeHwnd());
    // The group box is centred in the host's 760 x 700 area.
    win::RECT group{};
    App().Container()->PageGroup().GetWindowRect(&group);
    App().Container()->ScreenToClient(&group);
    // This is 17 from the left and, as integer division drops the half of 15.5, 15 from the top.
    EXPECT_EQ(group.left, (760 - 726) / 2);
    EXPECT_EQ(group.top, (700 - 669) / 2);
    EXPECT_EQ(ui::RectWidth(group), 726);
    EXPECT_FALSE(App().Container()->IsWindowVisible());  // until the host shows it
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);

    // Writes the files afresh, as the run before has consumed extsetupinfo.dat.
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
    ASSERT_EQ(Create(), 1);
    Pump();
    EXPECT_EQ(notify.Count(WM_SETUP_PAGE_CREATED), 1u);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);

    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
    ASSERT_EQ(Create(win::RECT{0, 0, 700, 640}), 1);
    Pump();
    EXPECT_EQ(notify.Count(WM_SETUP_PAGE_CREATED), 2u);
    App().Container()->PageGroup().GetWindowRect(&group);
    App().Container()->ScreenToClient(&group);
    // The area is now smaller than the group box, so the offsets turn negative: -26 / 2 is -13 and
    // -29 / 2 is -14, rounded towards zero. The box stays centred and is cut off on both sides.
    EXPECT_EQ(group.left, (700 - 726) / 2);
    EXPECT_EQ(group.top, (640 - 669) / 2);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
}

TEST_F(UlmenContainerTest, PagesLoadThemselvesFirstAndReloadWithTheRecordPageLast) {
    ASSERT_EQ(Create(), 1);
    // In the first run each page is loaded, set up and shown before the next one is started.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"L0", "I0", "S0", "L1", "I1", "S1", "L2", "I2", "S2", "L3", "I3",
                                                   "S3", "L4", "I4", "S4", "L5", "I5", "S5"}));
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
    // Drops the calls of the first run, so the list below holds the second run alone.
    log.calls.clear();
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
    ASSERT_EQ(Create(), 1);
    // With the pages already there, the work goes step by step over all of them: load, set up,
    // tell them of the reload, show. Page 3 comes after page 5 in each step.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"L0", "L1", "L2", "L4", "L5", "L3", "I0", "I1", "I2", "I4", "I5", "I3",
                                        "R0", "R1", "R2", "R4", "R5", "R3", "S0", "S1", "S2", "S4", "S5", "S3"}));
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
}

TEST_F(UlmenContainerTest, SwitchingAppliesThePageLeftReloadsThePageEnteredAndAsksForThePreview) {
    ASSERT_EQ(Create(), 1);
    ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
    EXPECT_TRUE(App().Container()->IsWindowVisible());
    EXPECT_TRUE(Page(PAGE_SYSTEM).IsWindowVisible());
    Pump();
    EXPECT_TRUE(PreviewMasks().empty());  // show asks for nothing
    log.calls.clear();
    // The list enters page 2 twice and ends with a switch from page 0 to itself.
    for (int page : {1, 2, 3, 2, 4, 5, 0, 0}) EXPECT_EQ(DLL_QuorraSwitchEx2555(page, 99), 0);
    Pump();
    // One message goes out per switch, with 1 for the display page and 0 for the others: pages 1,
    // 2, 3, 2 give 0, 1, 0, 1.
    EXPECT_EQ(PreviewMasks(), (std::vector<win::WPARAM>{0, 1, 0, 1, 0, 0, 0, 0}));
    // The page being left is applied before the new one loads, so the new page already sees the
    // changes of the old. Controls are not set up again, as no "I" appears.
    EXPECT_EQ(std::vector<std::string>(log.calls.begin(), log.calls.begin() + 6),
              (std::vector<std::string>{"A0", "L1", "S1", "A1", "L2", "S2"}));
    // Switching to the current page applies and reloads it.
    EXPECT_EQ(std::vector<std::string>(log.calls.end() - 3, log.calls.end()),
              (std::vector<std::string>{"A0", "L0", "S0"}));
    for (int i = 0; i < PAGE_COUNT; ++i) EXPECT_EQ(Page(i).IsWindowVisible(), i == 0) << i;

    // Pages the host never passes are ignored.
    log.calls.clear();
    // The result is 0 for valid pages too, so the test has to look at the log, the messages and
    // the current page to see that nothing happened.
    EXPECT_EQ(DLL_QuorraSwitchEx2555(6, 0), 0);
    EXPECT_EQ(DLL_QuorraSwitchEx2555(-1, 0), 0);
    Pump();
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(PreviewMasks().size(), 8u);
    EXPECT_EQ(App().Container()->CurrentPage(), 0);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
}

TEST_F(UlmenContainerTest, DeleteReportsWhatWasSaved) {
    const Bytes setupBefore = testutil::ReadBytes<Bytes>("setup.cfg");
    // Covers both ways a change reaches the store: by leaving the page, or by the delete, which
    // applies the page that is open. The flag for the camera takes effect on page 1 and so needs
    // leaveByASwitch.
    struct Case {
        const char* name;
        size_t changeAt;      // in the block of page 0
        bool changeCamera;    // on page 1
        bool leaveByASwitch;  // the change is made on page 0, then page 1 is entered
        int32_t apply;
        int answer;
        int32_t result;
        bool asked;
        std::vector<std::string> changed;
    } cases[] = {
        {"apply 0", 100, false, false, 0, ui::IDOK, SETUP_DELETE_NOTHING, false, kOnlyExtConsumed},
        {"nothing changed", 0, false, false, 1, ui::IDOK, SETUP_DELETE_NOTHING, false, kOnlyExtConsumed},
        {"change confirmed",
         100,
         false,
         false,
         1,
         ui::IDOK,
         SETUP_DELETE_SETUP_CFG,
         true,
         {"extsetupinfo.dat", "setup.cfg"}},
        {"change left by a switch",
         100,
         false,
         true,
         1,
         ui::IDOK,
         SETUP_DELETE_SETUP_CFG,
         true,
         {"extsetupinfo.dat", "setup.cfg"}},
        {"change cancelled", 100, false, false, 1, ui::IDCANCEL, SETUP_DELETE_NOTHING, true, kOnlyExtConsumed},
        {"camera changed",
         100,
         true,
         true,
         1,
         ui::IDOK,
         SETUP_DELETE_SETUP_AND_IPCAM,
         true,
         {"extsetupinfo.dat", "ipcamexsetup.dat", "setup.cfg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
        // Taken again for each case, because the one before may have saved changes.
        before = setup_host::SnapshotFolder(".");
        modal.boxes.clear();
        modal.onMessageBox = [&c](const ui::CTestModalService::Box&) { return c.answer; };
        ASSERT_EQ(Create(), 1);
        ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
        if (c.leaveByASwitch) {
            Page(PAGE_SYSTEM).changeAt = c.changeAt;
            Page(PAGE_DEVICE).changeCamera = c.changeCamera;
            // Applies page 0 at once, and with it the byte change. The camera change on page 1
            // waits until the delete applies that page.
            DLL_QuorraSwitchEx2555(PAGE_DEVICE, 0);
        } else {
            Page(PAGE_SYSTEM).changeAt = c.changeAt;
        }
        EXPECT_EQ(DLL_DeleteSetupBaseEx2555(c.apply), c.result);
        // Has to be an ASSERT: the lines below read the first box and need it to exist.
        ASSERT_EQ(modal.boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(modal.boxes[0].caption, "Confirm");
            EXPECT_EQ(modal.boxes[0].type, ui::MB_OKCANCEL | ui::MB_ICONQUESTION);
            EXPECT_EQ(modal.boxes[0].text, "The setup was changed. Save the changes and send them to the recorder?");
        }
        EXPECT_EQ(Changed(), c.changed);
        EXPECT_FALSE(App().Container()->IsWindowVisible());
        // Leaves out the camera case, whose result is a different one; there the list of changed
        // files is the check.
        if (c.result == SETUP_DELETE_SETUP_CFG && c.changeAt) {
            // Only the changed byte of block 20 differs.
            const Bytes after = testutil::ReadBytes<Bytes>("setup.cfg");
            ASSERT_EQ(after.size(), setupBefore.size());
            std::vector<size_t> differing;
            for (size_t i = 0; i < after.size(); ++i)
                if (after[i] != setupBefore[i]) differing.push_back(i);
            ASSERT_EQ(differing.size(), 1u);
            // Block 20 of the table's chain, which runs in table order.
            size_t at = 0;
            // Adds up the sizes of the blocks in front of block 20, which gives its offset in the
            // file. The changed byte must lie changeAt bytes further on.
            for (const SetupBlockSpec& spec : SetupBlockTable()) {
                if (spec.id == 20) break;
                at += spec.size;
            }
            EXPECT_EQ(differing[0], at + c.changeAt);
        }
        // Whatever the outcome, the delete must leave ptz.protocol in the folder.
        ASSERT_TRUE(std::filesystem::exists("ptz.protocol"));
        testutil::WriteBytes("setup.cfg", setupBefore);
    }
}

// Limits the size of files the process may write, so that writing breaks off partway. The delete
// must report this and leave the earlier files as they were.
TEST_F(UlmenContainerTest, AFailedWriteGivesZeroWithTheOldFilesIntact) {
    struct Case {
        const char* name;
        rlim_t limit;
        int32_t apply;
    } cases[] = {
        {"setup.cfg refused", 4096, 1},  // ptz.protocol (2,404 bytes) fits
        {"ptz.protocol refused", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
        before = setup_host::SnapshotFolder(".");
        ASSERT_EQ(Create(), 1);
        ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
        Page(PAGE_SYSTEM).changeAt = 100;
        // Starts with a value the library does not return, so a delete that never set it could not
        // pass.
        int32_t result = -1;
        {
            // The inner block ends the limit before the folder is examined and before the next
            // case writes its files.
            testutil::FileSizeLimit limit(c.limit);
            result = DLL_DeleteSetupBaseEx2555(c.apply);
        }
        EXPECT_EQ(result, SETUP_DELETE_WRITE_FAILED);
        EXPECT_EQ(Changed(), kOnlyExtConsumed);
    }
}

// Before a Create and after a Delete the calls must return without doing anything. Delete answers
// with its failure value, so the host cannot take this for a run without changes.
TEST_F(UlmenContainerTest, NothingHappensOutsideARun) {
    EXPECT_EQ(DLL_ShowSetupBaseEx2555(), 0);
    EXPECT_EQ(DLL_QuorraSwitchEx2555(2, 0), 0);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_WRITE_FAILED);
    Pump();
    EXPECT_TRUE(notify.messages.empty());
    EXPECT_TRUE(Changed().empty());

    ASSERT_EQ(Create(), 1);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_WRITE_FAILED);  // the run has ended
    // The container still exists after the run, so the switch must be refused because no run is
    // active and not for lack of a window.
    EXPECT_EQ(DLL_QuorraSwitchEx2555(2, 0), 0);
    Pump();
    EXPECT_TRUE(PreviewMasks().empty());
}

// Each case spoils one thing before Create. The failed Create must leave no run behind, and the
// delete after it must not write any file.
TEST_F(UlmenContainerTest, CreateFailsOnMissingDamagedOrLockedFilesAndTouchesNothingAfterwards) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"no setup.cfg", [] { std::filesystem::remove("setup.cfg"); }},
        {"no ptz.protocol", [] { std::filesystem::remove("ptz.protocol"); }},
        {"block missing",
         [] {
             testutil::WriteBytes("setup.cfg",
                                  setup_host::MakeDamagedSetupCfg(setup_host::DamagedSetupCfg::MissingBlock));
         }},
        {"no device", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
        // Runs before the snapshot, so the damage done by the test itself does not count as a
        // change by the library.
        c.spoil();
        before = setup_host::SnapshotFolder(".");
        const bool noDevice = std::string(c.name) == "no device";
        const win::RECT rc = host.AreaRect();
        EXPECT_EQ(DLL_CreateSetupBaseEx2555(rc.left, rc.top, rc.right, rc.bottom, host.AreaHwnd(), notify.GetSafeHwnd(),
                                            noDevice ? nullptr : &device.info, 1033, 3605, nullptr),
                  0);
        EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_WRITE_FAILED);
        const std::vector<std::string> changed = Changed();
        // Create may fail before or after it has consumed extsetupinfo.dat, so both outcomes are
        // accepted, but no other file may change.
        EXPECT_TRUE(changed.empty() || changed == kOnlyExtConsumed);
    }
    // A file the host still holds locked.
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
    // A flock belongs to the open file and not to the process, so the lock blocks the library even
    // though both run in the same process.
    const int fd = ::open("ipcamexsetup.dat", O_RDWR);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(Create(), 0);
    ::close(fd);
    EXPECT_TRUE(std::filesystem::exists("ipcamexsetup.dat"));
    // The next run goes ahead.
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
    // With the lock released and new files in place, a run starts again: the failed attempts have
    // left nothing in its way.
    EXPECT_EQ(Create(), 1);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
}

TEST_F(UlmenContainerTest, HostMessagesReachTheDisplayAndDevicePages) {
    ASSERT_EQ(Create(), 1);
    const win::HWND container = App().Container()->GetSafeHwnd();
    // The message carries just the address, so the buffer has to stay alive until Pump() has
    // delivered it.
    uint8_t reply[16] = {};
    win::PostMessage(container, WM_SETUP_PREVIEW_READY, 3, SETUP_PREVIEW_VIDEO);
    win::PostMessage(container, WM_SETUP_IPCAM_VERIFY_REPLY, reinterpret_cast<win::WPARAM>(reply), 0);
    Pump();
    // One entry each shows that the message arrived once and with its arguments unchanged; for the
    // reply, the page receives the same pointer.
    EXPECT_EQ(log.previews, (std::vector<std::pair<win::WPARAM, win::LPARAM>>{{3, SETUP_PREVIEW_VIDEO}}));
    EXPECT_EQ(log.replies, (std::vector<win::WPARAM>{reinterpret_cast<win::WPARAM>(reply)}));
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
}

TEST_F(UlmenContainerTest, ExtendedFlagsBAndCNeedFirmware3607AndModel5) {
    // The file holds all three flags in every case. B and C are kept from firmware 3607 and model
    // 5 on: model 4 loses them even with 3610, and model 9 keeps them.
    struct Case {
        uint32_t model;
        int32_t firmware;
        bool kept;
    } cases[] = {{5, 3605, false}, {5, 3607, true}, {4, 3610, false}, {9, 3607, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " firmware " << c.firmware);
        ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
        // Set after the files are written, because that call fills in the device record and would
        // overwrite these values.
        device.info.dwModelIndex = c.model;
        device.firmware = c.firmware;
        ASSERT_EQ(Create(), 1);
        EXPECT_TRUE(App().Store().ExtFlagA());
        EXPECT_EQ(App().Store().ExtFlagB(), c.kept);
        EXPECT_EQ(App().Store().ExtFlagC(), c.kept);
        EXPECT_FALSE(std::filesystem::exists("extsetupinfo.dat"));
        // The camera table is loaded for the models from 5 on, so model 4 reports 0 here.
        EXPECT_EQ(App().Store().IpCamExData().dwLoaded, c.model >= 5 ? 1u : 0u);
        EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
    }
}

TEST_F(UlmenContainerTest, SwapsFollowTheRecordersByteOrder) {
    struct Case {
        bool hostOrder;
        uint32_t u32;
        uint16_t u16;
    } cases[] = {{false, 0x04030201, 0x0201}, {true, 0x01020304, 0x0102}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostOrder);
        ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
        // Replaces setup.cfg with one in the byte order of this case. The file and the capability
        // flag below have to agree, as Create reads the file by that flag.
        testutil::WriteBytes("setup.cfg", setup_host::CEx2555SetupCfg(c.hostOrder).Bytes());
        device.info.dwCapability = c.hostOrder ? uint32_t{DI_CAP_SETUP_HOST_ORDER} : 0u;
        ASSERT_EQ(Create(), 1);
        // For a big-endian recorder the bytes are reversed, 0x01020304 becoming 0x04030201; in
        // host order the value comes back as it is.
        EXPECT_EQ(App().SwapU32(0x01020304), c.u32);
        EXPECT_EQ(App().SwapU16(0x0102), c.u16);
        EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
    }
}

TEST_F(UlmenContainerTest, ARecreatedHostAreaGetsANewContainer) {
    ASSERT_EQ(Create(), 1);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
    // Destroying the host window also destroys the container, its child. The next Create must
    // notice that its old window is gone and build another under the new area.
    host.DestroyWindow();
    ASSERT_TRUE(host.Build());
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
    ASSERT_EQ(Create(), 1);
    EXPECT_TRUE(App().Container()->IsWindow());
    EXPECT_EQ(App().Container()->GetParent(), &host.Area());
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
}

TEST_F(UlmenContainerTest, BusyPopupShowsItsTextWithTheMouseAndHidesAgain) {
    ASSERT_EQ(Create(), 1);
    CBusyPopupDlg* popup = App().BusyPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->IsWindowVisible());
    App().ShowBusyPopup(u"Checking the camera...");
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_EQ(popup->Text(), "Checking the camera...");
    // The popup holds the mouse capture while it is shown, so clicks do not reach the page behind
    // it.
    EXPECT_EQ(ui::CWnd::GetCapture(), popup);
    App().ShowBusyPopup(u"Another text");  // already shown: unchanged
    EXPECT_EQ(popup->Text(), "Checking the camera...");
    // An empty text is the request to hide, and it must also release the mouse; otherwise the
    // pages would stay unusable.
    App().ShowBusyPopup(u"");
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(0), SETUP_DELETE_NOTHING);
}

TEST_F(UlmenContainerTest, EveryPageCarriesItsBlocksThroughARunWithoutChanges) {
    // Swaps the test pages from SetUp for the library's own, so Page() must not be used in this
    // test.
    App().SetPageMaker(MakeUlmenPage);
    ASSERT_EQ(Create(), 1);
    ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
    // Visits all pages and ends on page 0, so each one is entered and applied: five by the next
    // switch and page 0 by the first switch and again by the delete.
    for (int page : {1, 2, 3, 4, 5, 0}) DLL_QuorraSwitchEx2555(page, 0);
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_NOTHING);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(Changed(), kOnlyExtConsumed);
}

// The shared library as the host binds it by name.
TEST(UlmenLibrary, BindsByNameAndShowsTheContainer) {
    // Needs no UlmenContainerTest fixture: the session loads the library by its file name and
    // brings its own host window, device and notification target.
    testutil::WorkingFolder work;
    ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
    setup_host::CSetupSession session;
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &session.device));
    ASSERT_TRUE(session.Open("Ulmen.dll")) << session.Error();
    EXPECT_EQ(session.Plugin().Design(), setup_host::SetupDesign::Ex2555);
    ASSERT_EQ(session.Create(), 1);
    EXPECT_EQ(session.Show(), 1);
    EXPECT_EQ(session.Switch(PAGE_DISPLAY), 0);
    // Entering the display page asks the host for a preview, which starts some time later, so the
    // test waits for it with an upper limit.
    win::PumpWaitFor([&] { return session.Notify().PreviewRunning(); }, 2000);
    EXPECT_NE(session.Notify().Frame(), 0u);
    EXPECT_EQ(session.Notify().PreviewCamera(), 0);
    testutil::SaveScreenshot(session.Host().GetSafeHwnd(), "ulmen_container");
    // Saving is requested, but a switch and a running preview are no change to the setup, so
    // nothing may be written.
    EXPECT_EQ(session.Delete(true), SETUP_DELETE_NOTHING);
    EXPECT_EQ(session.ChangedFiles(), kOnlyExtConsumed);
    // Comes last, after the session has been closed and its files compared, since no call into the
    // library is possible afterwards.
    session.Plugin().Unload();
}

}  // namespace
