// The frame as the host drives it: create, switches and delete with the
// copies kept and handed back, the page operations reaching every page, the
// popup and preview messages, and the page area kept centred.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/sallow_messages.h"

#include "imports/cadwen/lang_manager.h"

#include "common/setup_entry/setup_messages.h"
#include "testing/setup_host/setup_session.h"
#include "testing/support/screenshot.h"

#include <algorithm>
#include <string>

namespace {

using namespace sallow;
using namespace sallow_test;

// Records the operations that reach it: "B5" SetBlock, "D5" SetData, "A5"
// SetAux, "S5" SaveData, "L5" LoadData for page 5, and so on.
class CLogPage : public CTindraPage {
public:
    // The log is borrowed from the fixture and shared by every page, so calls on different pages
    // land in one sequence and their order across pages can be compared.
    CLogPage(int index, std::vector<std::string>* log) : CTindraPage(1000 + index), m_index(index), m_log(log) {}
    // The call is noted before it goes on to the base class, which keeps the pointer that Block()
    // later returns. SetData and SetAux work the same way.
    void SetBlock(QD_SETUP_DATA* b) override {
        Note("B");
        CTindraPage::SetBlock(b);
    }
    void SetData(uint8_t* d) override {
        Note("D");
        CTindraPage::SetData(d);
    }
    void* SetAux(void* a) override {
        Note("A");
        return CTindraPage::SetAux(a);
    }
    // Saving and loading are noted but not passed on, so a log page leaves the working block as it
    // was and a delete after it finds nothing changed.
    void SaveData() override { Note("S"); }
    void LoadData() override { Note("L"); }
    using CTindraPage::RegisterPopup;
    QD_SETUP_DATA* Block() const { return block; }
    uint8_t* Data() const { return data; }
    void* Aux() const { return aux; }

private:
    void Note(const char* what) { m_log->push_back(what + std::to_string(m_index)); }
    int m_index;
    std::vector<std::string>* m_log;
};

// A modeless window that counts the WM_CLOSE it gets.
class CPopup : public ui::CDialog {
public:
    // The close is counted and then handed on, so the dialog still reacts to it as usual and the
    // test can check both the count and the visibility.
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (msg == win::WM_CLOSE) ++closes;
        return ui::CDialog::WindowProc(msg, wParam, lParam);
    }
    int closes = 0;
};

// Adds pages that log their calls to the common fixture. A test that wants them calls UseLogPages
// before Create; the others run with the real pages.
class SallowFrameTest : public SallowFixture {
protected:
    // The maker captures this fixture, so it must not stay installed after the test; the base
    // TearDown puts MakeSallowPage back.
    void UseLogPages() {
        App().SetPageMaker([this](int index) { return std::make_unique<CLogPage>(index, &log); });
    }
    // Valid only while a frame exists whose pages came from UseLogPages, since the cast result is
    // dereferenced unchecked.
    CLogPage& LogPage(int i) { return *dynamic_cast<CLogPage*>(App().Frame()->Page(i)); }
    std::vector<std::string> log;
};

TEST_F(SallowFrameTest, CreateKeepsTheHeaderAndShowsTheFrameInTheHostsArea) {
    MakeBlock("qd-16", [](QD_SETUP_DATA& b) { b.header.deviceWord = 0x0301; });
    // MakeBlock writes the whole call header after running the edit, so header fields a test wants
    // to change are set on the block afterwards. Of 0x0301 only the low byte 0x01 is kept, which
    // gives the 1 expected below.
    block->header.deviceWord = 0x0301;
    block->header.langId = 1042;
    block->header.rect[0] = 10;  // the frame is moved to the rectangle
    block->header.rect[1] = 6;
    ASSERT_EQ(Create(), 1);
    EXPECT_EQ(App().NotifyWnd(), notify.GetSafeHwnd());
    EXPECT_EQ(App().ModelCode(), 12u);
    EXPECT_EQ(App().DeviceWord(), 1);  // the low byte
    EXPECT_EQ(App().LangId(), 1042u);
    EXPECT_EQ(CLangManager::GetID(), 1042);
    EXPECT_TRUE(App().FrameCreated());
    CSallowDlg* frame = App().Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(App().GetMainWnd(), frame->GetSafeHwnd());
    EXPECT_EQ(frame->GetParent(), &host.Area());
    EXPECT_TRUE(frame->IsWindowVisible());
    win::RECT rc{};
    frame->GetWindowRect(&rc);
    host.Area().ScreenToClient(&rc);
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.top, 6);
    // Only the left and top edges were moved, so the right and bottom edges stay at 760 and 700
    // and the frame shrinks to 750 by 694.
    EXPECT_EQ(ui::RectWidth(rc), 760 - 10);
    EXPECT_EQ(ui::RectHeight(rc), 700 - 6);
    // The pages wait for the host's switch.
    for (int i = 0; i < PAGE_COUNT; ++i) {
        ASSERT_NE(frame->Page(i), nullptr);
        EXPECT_TRUE(frame->Page(i)->IsWindow());
        EXPECT_FALSE(frame->Page(i)->IsWindowVisible()) << i;
        EXPECT_EQ(frame->Page(i)->GetParent(), &frame->PageArea());
    }
    // Both copies match the input byte for byte, the call header included.
    EXPECT_EQ(BytesOf(App().Committed()), Input());
    EXPECT_EQ(BytesOf(App().Working()), Input());
    EXPECT_EQ(Delete(), 0);
}

TEST_F(SallowFrameTest, DeleteHandsBackTheBlockAsConfirmed) {
    // Index 2 is camera 3. The name array holds 256 two-byte characters, so the bytes allowed to
    // differ run from here for 512 bytes.
    const size_t nameAt = offsetof(QD_SETUP_DATA, cameras[2].name);
    struct Case {
        const char* name;
        std::vector<QString> typed;  // camera 3's name on the Device page, in turn
        int answer;
        int32_t result;
        bool asked;
        bool outputIsInput;
    } cases[] = {
        {"nothing edited", {}, ui::IDOK, 0, false, true},
        {"edited and edited back", {"GATE", "CAM3"}, ui::IDOK, 0, false, true},
        {"name confirmed", {"GATE"}, ui::IDOK, 1, true, false},
        {"name cancelled", {"GATE"}, ui::IDCANCEL, 0, true, true},
    };
    // Whether the question appears depends on the content at the end, not on whether something was
    // typed: going to "GATE" and back to the built name "CAM3" asks nothing and returns 0. A real
    // change returns 1 when confirmed, and 0 with the input handed back when cancelled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modal.boxes.clear();
        modal.onMessageBox = [&c](const ui::CTestModalService::Box&) { return c.answer; };
        Open("qd-16", PAGE_DEVICE);
        // The name field edits the selected camera, so entry 2 has to be chosen first for the
        // typed names to reach cameras[2].
        Combo(PAGE_DEVICE, 3237).ChooseItem(2);
        for (const QString& name : c.typed) Edit(PAGE_DEVICE, 5016).SetWindowText(name);
        EXPECT_EQ(Delete(), c.result);
        // Stops the test on a wrong count, because boxes[0] is read next.
        ASSERT_EQ(modal.boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(modal.boxes[0].caption, "Confirm");
            EXPECT_EQ(modal.boxes[0].type, ui::MB_OKCANCEL | ui::MB_ICONQUESTION);
            EXPECT_EQ(modal.boxes[0].text, "The setup was changed. Save the changes and send them to the recorder?");
        }
        const Bytes input = Input();
        if (c.outputIsInput) {
            EXPECT_EQ(out, input);
        } else {
            // Only the bytes of camera 3's name differ.
            for (size_t i = 0; i < out.size(); ++i) {
                if (out[i] != input[i]) {
                    EXPECT_TRUE(i >= nameAt && i < nameAt + 512) << i;
                }
            }
            // The output is a plain byte vector, so it is copied into a real block before its
            // fields are read.
            QD_SETUP_DATA result;
            std::memcpy(&result, out.data(), sizeof result);
            EXPECT_EQ(std::u16string(result.cameras[2].name), u"GATE");
        }
        // The frame is gone and the library keeps no copy of the setup.
        EXPECT_EQ(App().Frame(), nullptr);
        EXPECT_EQ(App().GetMainWnd(), 0u);
        const Bytes zeros(kQdSetupDataSize, 0);
        EXPECT_EQ(BytesOf(App().Committed()), zeros);
        EXPECT_EQ(BytesOf(App().Working()), zeros);
    }
}

TEST_F(SallowFrameTest, TheFrameHandsEveryOperationToThePagesInOrder) {
    UseLogPages();
    MakeBlock("qd-16");
    ASSERT_EQ(Create(), 1);
    // The order is by operation, not by page: all six pages have their block, data and aux
    // pointers before the first one loads.
    const std::vector<std::string> setData = {"B0", "B1", "B2", "B3", "B4", "B5", "D0", "D1", "D2", "D3", "D4", "D5",
                                              "A0", "A1", "A2", "A3", "A4", "A5", "L0", "L1", "L2", "L3", "L4", "L5"};
    EXPECT_EQ(log, setData);
    for (int i = 0; i < PAGE_COUNT; ++i) {
        EXPECT_EQ(LogPage(i).Block(), &App().Working());
        // The data pointer starts 36 bytes into the same working block that the other two pointers
        // address, so an edit through any of them changes one shared copy.
        EXPECT_EQ(LogPage(i).Data(), reinterpret_cast<const uint8_t*>(&App().Working()) + 36);
        EXPECT_EQ(LogPage(i).Aux(), &App().Working());
    }

    // A switch loads the page entered, every time, and shows only it.
    log.clear();
    // Page 2 is loaded twice although it is already shown. 9 and -1 name no page: the call still
    // returns 1, but nothing is loaded and page 5 stays visible.
    for (int page : {2, 2, 5, 9, -1}) EXPECT_EQ(DLL_QuorraSwitch(page, 7), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"L2", "L2", "L5"}));
    for (int i = 0; i < PAGE_COUNT; ++i) EXPECT_EQ(LogPage(i).IsWindowVisible(), i == 5) << i;

    // A block given again replaces both copies and reloads every page.
    log.clear();
    // Makes the second block differ from the first, so the comparison below can only pass if the
    // new content was taken over.
    block->cameras[0].recordFps = 7;
    EXPECT_EQ(DLL_SetSetupData(block.get()), 1);
    EXPECT_EQ(log, setData);
    Bytes copy(kQdSetupDataSize, 0);
    EXPECT_EQ(DLL_GetSetupData(copy.data()), 1);
    EXPECT_EQ(copy, Input());

    log.clear();
    EXPECT_EQ(Delete(), 0);
    // Delete asks each page to save, in page order, and loads none.
    EXPECT_EQ(log, (std::vector<std::string>{"S0", "S1", "S2", "S3", "S4", "S5"}));
    EXPECT_EQ(out, Input());
}

TEST_F(SallowFrameTest, ResizingKeepsThePageAreaCentred) {
    MakeBlock("qd-16");
    ASSERT_EQ(Create(), 1);
    CSallowDlg* frame = App().Frame();
    // The same frame grows and then shrinks, so the position has to follow from each new size and
    // not from the previous position. The page area itself keeps its size throughout.
    for (auto [width, height] : {std::pair{760, 700}, std::pair{900, 800}, std::pair{726, 669}, std::pair{700, 600}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        frame->MoveWindow(0, 0, width, height);
        win::RECT area{};
        frame->PageArea().GetWindowRect(&area);
        // GetWindowRect gives screen coordinates; the expected offsets are relative to the frame.
        frame->ScreenToClient(&area);
        EXPECT_EQ(area.left, (width - kPageAreaWidth) / 2);
        EXPECT_EQ(area.top, (height - kPageAreaHeight) / 2);
        EXPECT_EQ(ui::RectWidth(area), kPageAreaWidth);
        EXPECT_EQ(ui::RectHeight(area), kPageAreaHeight);
    }
    EXPECT_EQ(Delete(), 0);
}

TEST_F(SallowFrameTest, ASecondPopupClosesTheFirstAndDeleteClosesTheLast) {
    UseLogPages();
    MakeBlock("qd-16");
    ASSERT_EQ(Create(), 1);
    // The popups belong to the test and outlive the frame, so their counts can still be read after
    // Delete.
    CPopup first, second;
    ASSERT_TRUE(first.Create(0));
    ASSERT_TRUE(second.Create(0));
    LogPage(3).RegisterPopup(&first);
    Pump();
    EXPECT_EQ(App().Frame()->RegisteredPopup(), first.GetSafeHwnd());
    // Registering a second popup sends the first exactly one close and leaves the second open as
    // the one the frame remembers.
    LogPage(4).RegisterPopup(&second);
    Pump();
    EXPECT_FALSE(first.IsWindowVisible());
    EXPECT_EQ(first.closes, 1);
    EXPECT_TRUE(second.IsWindowVisible());
    EXPECT_EQ(App().Frame()->RegisteredPopup(), second.GetSafeHwnd());
    // A registered popup that is hidden already, or destroyed, is only forgotten.
    second.ShowWindow(ui::SW_HIDE);
    LogPage(4).RegisterPopup(nullptr);
    Pump();
    EXPECT_EQ(second.closes, 0);
    EXPECT_EQ(App().Frame()->RegisteredPopup(), 0u);
    {
        // This dialog is destroyed at the end of the scope while the frame still holds its handle,
        // so the next registration meets a handle without a window.
        ui::CDialog gone;
        ASSERT_TRUE(gone.Create(0));
        LogPage(1).RegisterPopup(&gone);
        Pump();
    }
    LogPage(1).RegisterPopup(nullptr);
    Pump();
    EXPECT_EQ(App().Frame()->RegisteredPopup(), 0u);

    // A hidden popup would only be forgotten, so it is shown again to let Delete close it and
    // raise the count from 0 to 1.
    second.ShowWindow(ui::SW_SHOW);
    LogPage(4).RegisterPopup(&second);
    Pump();
    EXPECT_EQ(Delete(), 0);
    EXPECT_EQ(second.closes, 1);
    EXPECT_FALSE(second.IsWindowVisible());
}

TEST_F(SallowFrameTest, APreviewRequestGoesOnToTheNotifyWindow) {
    MakeBlock("qd-16");
    ASSERT_EQ(Create(), 1);
    // The first parameter, bit 5, is passed on unchanged, while the 99 in the second arrives as 0.
    win::PostMessage(App().GetMainWnd(), WM_SETUP_PREVIEW_CHANNEL, 1u << 5, 99);
    ASSERT_TRUE(notify.WaitFor(WM_SETUP_PREVIEW_CHANNEL));
    EXPECT_EQ(notify.Of(WM_SETUP_PREVIEW_CHANNEL)[0],
              (testutil::RecordingTarget::Message{WM_SETUP_PREVIEW_CHANNEL, 1u << 5, 0}));
    EXPECT_EQ(Delete(), 0);
}

TEST_F(SallowFrameTest, AFrameThatCannotBeMadeIsTriedAgainAtTheNextCreate) {
    MakeBlock("qd-16");
    // Without a parent window the creation fails, yet the frame object and the notify window from
    // the header are kept. The next Create succeeds with no Delete in between.
    block->header.parentWnd = 0;
    EXPECT_EQ(Create(), 0);
    EXPECT_FALSE(App().FrameCreated());
    EXPECT_NE(App().Frame(), nullptr);
    EXPECT_EQ(App().NotifyWnd(), notify.GetSafeHwnd());
    block->header.parentWnd = host.AreaHwnd();
    EXPECT_EQ(Create(), 1);
    EXPECT_TRUE(App().FrameCreated());
    EXPECT_EQ(Delete(), 0);
    EXPECT_EQ(out, Input());

    // Without a frame the copy is handed out and nothing was confirmed.
    EXPECT_EQ(Delete(), 0);
    // A switch without a frame still reports 1, whereas creating from a null block reports 0.
    EXPECT_EQ(DLL_QuorraSwitch(1, 0), 1);
    EXPECT_EQ(DLL_CreateQuorra(nullptr), 0);
}

TEST_F(SallowFrameTest, TheHostBindsTheLibraryByName) {
    // The session loads the library by file name and calls it through the functions it bound,
    // unlike the other tests, which call the exports directly.
    setup_host::CSetupSession session;
    ASSERT_TRUE(session.Open("libsallow.so")) << session.Error();
    EXPECT_EQ(session.Plugin().Design(), setup_host::SetupDesign::InMemory);
    EXPECT_NE(session.Plugin().setSetupData, nullptr);
    EXPECT_NE(session.Plugin().getSetupData, nullptr);
    auto built = setup_host::MakeQdBlock("qd-8", &session.device);
    std::memcpy(session.QdBlock().data(), built.get(), kQdSetupDataSize);
    ASSERT_EQ(session.Create(), 1);
    EXPECT_EQ(session.Switch(PAGE_USER), 1);
    testutil::SaveScreenshot(session.Host().GetSafeHwnd(), "sallow-user-page");
    // A copy taken before Delete, since the session's own block is read again afterwards for the
    // comparison.
    const Bytes given = session.QdBlock();
    EXPECT_EQ(session.Delete(false), 0);
    EXPECT_EQ(session.QdBlock(), given);
}

}  // namespace
