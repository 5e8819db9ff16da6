// The library as the host drives it: create in the host's setup area with a
// first-design recorder's exchange files, switches and delete, with test
// pages that record what the frame asks of them and change a section when
// told to.
#include "libs/quorra/quorra_pages.h"
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "common/setup_entry/setup_messages.h"
#include "testing/setup_host/setup_session.h"
#include "testing/support/file_bytes.h"

#include <filesystem>

namespace {

using namespace quorra;
using Bytes = std::vector<uint8_t>;

// Drives the library through its create, switch and delete calls, as a host does, and checks the
// files, windows and messages that result. First comes the table that turns a variant and a
// channel count into a recorder's counts. The frame tests then swap the page maker for pages that
// carry one section each and log into one shared list, so the order of loads, checks and saves
// across pages can be compared. The last test loads the library by name and runs a session with
// the pages it makes itself.
TEST(QuorraCounts, ByVariantAndChannelCount) {
    // The channel count alone does not settle the cameras: 4 channels mean 8 cameras for variant
    // 0, 9 for variant 1, and 4 with the compact flag for variant 2.
    struct Case {
        uint32_t variant, channels;
        int cameras, audio, alarms;
        bool compact;
    } cases[] = {
        {0, 16, 16, 4, 4, false}, {0, 8, 8, 2, 2, false}, {0, 4, 8, 2, 2, false},   {1, 16, 16, 8, 8, false},
        {1, 8, 9, 4, 4, false},   {1, 4, 9, 4, 4, false}, {2, 16, 16, 4, 4, false}, {2, 8, 8, 2, 2, false},
        {2, 4, 4, 4, 1, true},    {2, 9, 4, 4, 1, true},
    };
    for (const Case& c : cases) {
        const QuorraCounts got = DeriveCounts(c.variant, c.channels, QuorraCounts{});
        EXPECT_EQ(got.cameras, c.cameras) << c.variant << "/" << c.channels;
        EXPECT_EQ(got.audioInputs, c.audio) << c.variant << "/" << c.channels;
        EXPECT_EQ(got.alarmOutputs, c.alarms) << c.variant << "/" << c.channels;
        EXPECT_EQ(got.compactModel, c.compact) << c.variant << "/" << c.channels;
    }
    // Other variants keep what the last run had, big-endian.
    const QuorraCounts kept = DeriveCounts(7, 4, QuorraCounts{9, 4, 4, true});
    // The camera and audio counts come from the last run's counts, passed as the third argument;
    // the compact flag is not carried over.
    EXPECT_EQ(kept.cameras, 9);
    EXPECT_EQ(kept.audioInputs, 4);
    EXPECT_FALSE(kept.compactModel);
}

// One log serves all pages, so entries stand in the order of the calls across pages. A letter and
// the page number make an entry: L loaded, C asked for changes, S saved, P popups closed. R is a
// preview report and carries the two message values instead.
struct PageLog {
    std::vector<std::string> calls;
    void Note(const char* what, int page) { calls.push_back(std::string(what).append(std::to_string(page))); }
};

// A page that carries one section; `change` flips one of its bytes before
// the next IsChanged.
class CTestPage : public CQuorraPage {
public:
    // m_edited takes its size from m_saved, which works because members are built in the order of
    // their declaration, m_saved first. The dialog number is the first page's plus the index, so
    // the pages' numbers must be consecutive.
    CTestPage(int index, CQuorraApp& app, PageLog* log, SetupSection section)
        : CQuorraPage(IDD_PAGE_CHANNEL + static_cast<win::UINT>(index), app),
          m_index(index),
          m_log(log),
          m_section(section),
          m_saved(kSetupSections[section].size),
          m_edited(m_saved.size()) {}
    ui::BOOL OnInitDialog() override {
        ui::CDialog::OnInitDialog();
        m_app.Store().GetSection(m_section, m_saved.data());
        m_edited = m_saved;
        m_log->Note("L", m_index);
        return TRUE;
    }
    int IsChanged() override {
        m_log->Note("C", m_index);
        // XOR with 0x5A is sure to alter the byte. The flip happens once and change goes back to
        // -1, as a second XOR would restore the old value and hide the change.
        if (change >= 0) m_edited[static_cast<size_t>(change)] ^= 0x5A;
        change = -1;
        return m_edited != m_saved;
    }
    void Save() override {
        m_log->Note("S", m_index);
        // Runs for a page without changes too, and then writes back the bytes it read.
        m_saved = m_edited;
        m_app.Store().SetSection(m_section, m_saved.data());
    }
    void ClosePopups() override { m_log->Note("P", m_index); }
    int CurrentCamera() const override { return camera; }
    void OnPreviewReady(win::WPARAM c, win::LPARAM state) override {
        std::string note("R");
        note += std::to_string(c);
        note += ':';
        note += std::to_string(state);
        m_log->calls.push_back(note);
    }
    int change = -1;
    int camera = 0;

private:
    int m_index;
    PageLog* m_log;
    SetupSection m_section;
    Bytes m_saved, m_edited;
};

// Indexed by page number: the page maker gives entry i to page i.
constexpr SetupSection kTestSections[PAGE_COUNT] = {SECTION_CAMERA, SECTION_SCHEDULE, SECTION_EVENT, SECTION_NETWORK,
                                                    SECTION_SYSTEM};

class QuorraFrameTest : public quorra_test::QuorraRunFixture {
protected:
    void SetUp() override {
        QuorraRunFixture::SetUp();
        // Taken after the base class has set up, so that later comparisons start from the complete
        // fixture files.
        before = setup_host::SnapshotFolder(".");
        App().SetPageMaker([this](int page, CQuorraApp& app, const SETUP_USER_INFO&) {
            return std::make_unique<CTestPage>(page, app, &log, kTestSections[page]);
        });
    }
    void TearDown() override {
        // The app object outlives the test, and the maker lambda refers to this fixture's log, so
        // the real maker has to be put back or a later test would call into a dead fixture.
        QuorraRunFixture::TearDown();
        App().SetPageMaker(MakeQuorraPage);
    }
    static CQuorraApp& App() { return CQuorraApp::Get(); }
    CTestPage& Page(int i) { return *dynamic_cast<CTestPage*>(App().Frame()->Page(i)); }
    std::vector<std::string> Changed() const {
        return setup_host::ChangedFiles(before, setup_host::SnapshotFolder("."));
    }
    std::vector<win::WPARAM> PreviewMasks() const {
        std::vector<win::WPARAM> masks;
        for (const auto& m : notify.Of(WM_SETUP_PREVIEW_CHANNEL)) masks.push_back(m.wParam);
        return masks;
    }

    PageLog log;
    setup_host::FolderSnapshot before;
};

// Create removes this file, so it is the one difference that even a run without changes leaves.
const std::vector<std::string> kOnlyExtConsumed = {"extsetupinfo.dat"};

TEST_F(QuorraFrameTest, CreateSetsTheRunUpAndAnnouncesTheFrameOnce) {
    ASSERT_EQ(Create(), 1);
    Pump();
    ASSERT_EQ(notify.Count(WM_SETUP_PAGE_CREATED), 1u);
    EXPECT_EQ(notify.Of(WM_SETUP_PAGE_CREATED)[0].wParam, App().Frame()->GetSafeHwnd());
    EXPECT_EQ(App().CameraCount(), 9);
    EXPECT_EQ(App().AudioInputCount(), 4);
    EXPECT_EQ(App().AlarmOutputCount(), 4);
    EXPECT_FALSE(App().NativeOrder());
    // With NativeOrder false the helpers swap: setup numbers in the file are high byte first, the
    // PC's are not.
    EXPECT_EQ(FileOrder32(0x01020304), 0x04030201u);
    EXPECT_EQ(FileOrder16(0x0102), 0x0201);
    EXPECT_EQ(App().Store().ExtSetupWord(), 0x01000000u);  // 1, big-endian, as stored
    EXPECT_EQ(log.calls, (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4"}));
    EXPECT_TRUE(Page(0).IsWindowVisible());
    for (int i = 1; i < PAGE_COUNT; ++i) EXPECT_FALSE(Page(i).IsWindowVisible()) << i;
    EXPECT_FALSE(std::filesystem::exists("extsetupinfo.dat"));
}

TEST_F(QuorraFrameTest, TheCompactModelKeepsSetupNumbersInThePcsOrder) {
    ASSERT_TRUE(WriteFixture("first-design-compact"));
    ASSERT_EQ(Create(), 1);
    EXPECT_EQ(App().CameraCount(), 4);
    EXPECT_EQ(App().AudioInputCount(), 4);
    EXPECT_EQ(App().AlarmOutputCount(), 1);
    EXPECT_TRUE(App().NativeOrder());
    EXPECT_TRUE(App().CompactModel());
    EXPECT_EQ(FileOrder32(0x01020304), 0x01020304u);
    EXPECT_EQ(App().VideoSystem(), 1);
}

TEST_F(QuorraFrameTest, ThePageAreaIsCentredInTheHostArea) {
    // The offset is half the difference from a page area of 726 by 669, rounded toward zero: (800
    // - 726) / 2 = 37 and (700 - 669) / 2 = 15. In a smaller host area it goes negative, (600 -
    // 726) / 2 = -63 and (500 - 669) / 2 = -84, and the page area hangs over on both sides.
    struct Case {
        win::RECT area;
        int x, y;
    } cases[] = {{{0, 0, 800, 700}, 37, 15}, {{0, 0, 726, 669}, 0, 0}, {{0, 0, 600, 500}, -63, -84}};
    for (const Case& c : cases) {
        ASSERT_EQ(Create(c.area), 1);
        win::RECT frame, pageArea;
        App().Frame()->GetWindowRect(&frame);
        App().Frame()->PageArea().GetWindowRect(&pageArea);
        EXPECT_EQ(frame.right - frame.left, c.area.right);
        EXPECT_EQ(frame.bottom - frame.top, c.area.bottom);
        EXPECT_EQ(pageArea.left - frame.left, c.x);
        EXPECT_EQ(pageArea.top - frame.top, c.y);
        EXPECT_EQ(pageArea.right - pageArea.left, 726);
        EXPECT_EQ(DLL_DeleteSetupBase(0), 1);
        // Create used up extsetupinfo.dat, so the next case gets the full set again.
        ASSERT_TRUE(WriteFixture());
    }
}

TEST_F(QuorraFrameTest, SwitchingAsksForTheChannelPagesCameraAndClosesPopups) {
    EXPECT_EQ(DLL_QuorraSwitch(1, 0), 0);  // no frame: nothing
    ASSERT_EQ(Create(), 1);
    Page(0).camera = 3;
    log.calls.clear();
    EXPECT_EQ(DLL_QuorraSwitch(1, 0), 0);
    EXPECT_EQ(DLL_QuorraSwitch(0, 0), 0);
    EXPECT_EQ(DLL_QuorraSwitch(4, 0), 0);
    EXPECT_EQ(DLL_QuorraSwitch(5, 0), 0);  // outside 0..4: ignored
    EXPECT_EQ(DLL_QuorraSwitch(-1, 0), 0);
    Pump();
    // The mask has one bit per camera: page 1 gives 0, page 0 with camera 3 gives 1 << 3 = 8, page
    // 4 gives 0. The ignored numbers 5 and -1 add no entry.
    EXPECT_EQ(PreviewMasks(), (std::vector<win::WPARAM>{0, 8, 0}));
    EXPECT_EQ(App().Frame()->CurrentPage(), 4);
    EXPECT_TRUE(Page(4).IsWindowVisible());
    EXPECT_FALSE(Page(0).IsWindowVisible());
    // Page 2 is told to close its popups at each of the three valid switches, though it is not
    // shown in any of them.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "P2"), 3);
}

TEST_F(QuorraFrameTest, HandsThePreviewReportToTheChannelPage) {
    ASSERT_EQ(Create(), 1);
    log.calls.clear();
    win::PostMessage(App().Frame()->GetSafeHwnd(), WM_SETUP_PREVIEW_READY, 3, SETUP_PREVIEW_VIDEO);
    Pump();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"R3:2"}));
}

TEST_F(QuorraFrameTest, CloseWithoutChangesAsksNothingAndLeavesSetupCfgAsItWas) {
    ASSERT_EQ(Create(), 1);
    log.calls.clear();
    EXPECT_EQ(DLL_DeleteSetupBase(1), 1);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4"}));
    EXPECT_EQ(Changed(), kOnlyExtConsumed);  // ptz.protocol rewritten with the same bytes
    EXPECT_EQ(App().Frame(), nullptr);
    EXPECT_FALSE(App().Store().SetupFileOpen());
    EXPECT_FALSE(App().Store().PtzProtocolOpen());
}

TEST_F(QuorraFrameTest, AConfirmedChangeSavesEveryPageInOrderAndOnlyTheChangedBytes) {
    ASSERT_EQ(Create(), 1);
    Page(1).change = 60;
    Page(4).change = 0;
    log.calls.clear();
    EXPECT_EQ(DLL_DeleteSetupBase(1), 1);
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].caption, "Confirm");
    EXPECT_EQ(modal.boxes[0].type, static_cast<win::UINT>(ui::MB_OKCANCEL | ui::MB_ICONQUESTION));
    EXPECT_FALSE(modal.boxes[0].text.isEmpty());  // from the language file
    // All checks come before the first save, so the question is put while nothing is written yet.
    // Then all five pages save, the three unchanged ones included.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4", "S0", "S1", "S2", "S3", "S4"}));
    Bytes expected(before.at("setup.cfg").begin(), before.at("setup.cfg").end());
    // Page 1's section starts at 1848, so its byte 60 is file offset 1908; page 4's starts at
    // 10984.
    expected[1848 + 60] ^= 0x5A;
    expected[10984] ^= 0x5A;
    EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), expected);
}

TEST_F(QuorraFrameTest, CancelOrSaveFlagZeroWritesNothingIntoSetupCfg) {
    for (const int saveFlag : {1, 0}) {
        SCOPED_TRACE(saveFlag);
        modal.boxes.clear();
        // With flag 1 the question comes and is cancelled; with flag 0 it is not asked, so this
        // answer goes unused.
        modal.onMessageBox = [](const ui::CTestModalService::Box&) { return ui::IDCANCEL; };
        ASSERT_TRUE(WriteFixture());
        ASSERT_EQ(Create(), 1);
        Page(1).change = 100;
        log.calls.clear();
        // Returns 1 either way: the value tells that a frame was closed, not that anything was
        // saved.
        EXPECT_EQ(DLL_DeleteSetupBase(saveFlag), 1);
        EXPECT_EQ(modal.boxes.size(), saveFlag ? 1u : 0u);
        EXPECT_EQ(std::count_if(log.calls.begin(), log.calls.end(), [](const std::string& s) { return s[0] == 'S'; }),
                  0);
        EXPECT_EQ(testutil::ReadBytes("setup.cfg"), before.at("setup.cfg"));
        EXPECT_EQ(testutil::ReadBytes("ptz.protocol"), before.at("ptz.protocol"));
    }
}

TEST_F(QuorraFrameTest, BadExchangeFilesRefuseTheRunAndHoldNothing) {
    struct Case {
        const char* name;
        const char* file;
        size_t size;  // 0: removed
    } cases[] = {
        {"setup.cfg one short", "setup.cfg", 12123}, {"setup.cfg one long", "setup.cfg", 12125},
        {"setup.cfg missing", "setup.cfg", 0},       {"ptz.protocol of the wrong size", "ptz.protocol", 2000},
        {"ptz.protocol missing", "ptz.protocol", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFixture());
        if (c.size == 0) {
            std::filesystem::remove(c.file);
        } else {
            Bytes bytes = testutil::ReadBytes<Bytes>(c.file);
            // Cuts the file or pads it with zeros. The right setup.cfg has 12124 bytes, and one
            // byte either way is refused.
            bytes.resize(c.size, 0);
            testutil::WriteBytes(c.file, bytes);
        }
        EXPECT_EQ(Create(), 0);
        EXPECT_EQ(App().Frame(), nullptr);
        EXPECT_FALSE(App().Store().SetupFileOpen());
        // Where one file is good and the other bad, the good one must be let go as well.
        EXPECT_FALSE(App().Store().PtzProtocolOpen());
        EXPECT_EQ(DLL_DeleteSetupBase(1), 0);  // no frame
    }
}

TEST_F(QuorraFrameTest, ACreateWithoutAParentWindowLeavesNoFileOpen) {
    // Here the exchange files are good and the parent window is missing, so this refusal too has
    // to release whatever was opened.
    EXPECT_EQ(DLL_CreateSetupBase(0, 0, 800, 700, 0, notify.GetSafeHwnd(), &device.info, 1033, &user), 0);
    EXPECT_FALSE(App().Store().SetupFileOpen());
    EXPECT_EQ(DLL_DeleteSetupBase(1), 0);
    EXPECT_EQ(DLL_CreateSetupBase(0, 0, 800, 700, host.AreaHwnd(), 0, nullptr, 1033, &user), 0);
}

}  // namespace

namespace {

// The shared library as the host binds it: by name, its entries from its
// own handle.
TEST(QuorraLibrary, RunsASetupSessionInTheTestHost) {
    // Declared first and so destroyed last, after the session that works in this folder.
    testutil::WorkingFolder work;
    ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
    ui::CTestModalService modal;
    setup_host::CSetupSession session;
    ASSERT_TRUE(setup_host::WriteFirstDesignFixture("first-design-8", ".", &session.device));
    ASSERT_TRUE(session.Open("Quorra.dll")) << session.Error();
    EXPECT_EQ(session.Plugin().Design(), setup_host::SetupDesign::FirstDesign);
    ASSERT_EQ(session.Create(), 1);
    // Leaving the channel page and coming back makes the frame ask for a camera's preview. It
    // starts some time later, hence the wait of up to 2000 ms below.
    EXPECT_EQ(session.Switch(PAGE_SCHEDULE), 0);
    EXPECT_EQ(session.Switch(PAGE_CHANNEL), 0);
    win::PumpWaitFor([&] { return session.Notify().PreviewRunning(); }, 2000);
    EXPECT_NE(session.Notify().Frame(), 0u);
    EXPECT_EQ(session.Notify().PreviewCamera(), 0);
    EXPECT_EQ(session.Delete(true), 1);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(session.ChangedFiles(), kOnlyExtConsumed);
    // Unloading comes last, after Delete has taken the frame down, because the code behind its
    // windows lives in the library.
    session.Plugin().Unload();
}

}  // namespace
