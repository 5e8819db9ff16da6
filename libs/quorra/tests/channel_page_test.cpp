// The Channel page on first-design recorders' files: its lists per model,
// load and gather of the three sections (values the lists cannot show are
// kept), camera changes, the motion area over the live picture, and the
// frame-rate dialog; checked in setup.cfg as the close writes it.
#include "libs/quorra/quorra_channel.h"
#include "libs/quorra/quorra_pages.h"
#include "libs/quorra/tests/page_test_helpers.h"
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "common/setup_entry/setup_messages.h"
#include "platform/win/text_codec.h"
#include "testing/setup_host/preview_memory.h"
#include "testing/support/screenshot.h"

#include <QLineEdit>

#include <functional>

namespace {

using namespace quorra;
using quorra_test::Differ;
using quorra_test::Entries;
using Bytes = std::vector<uint8_t>;

// Where the camera, display and event sections start in setup.cfg; the record offsets in the
// helpers below count from these.
constexpr size_t kCameraAt = 20;
constexpr size_t kDisplayAt = 7972;
constexpr size_t kEventAt = 8080;

// Overwrites in place and never grows the file, so `at` plus the bytes must lie inside it.
void Put(Bytes& file, size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(at));
}
size_t NameAt(int camera) { return kCameraAt + kNameRecordsAt + kNameRecordSize * camera; }
size_t PtzAt(int camera) { return kCameraAt + kPtzRecordsAt + kPtzRecordSize * camera; }
size_t MotionAt(int camera) { return kEventAt + kMotionRecordsAt + kMotionRecordSize * camera; }
// Stored cell (column k, row r) of 24 rows of 30 two-byte cells, k from 0 shown as cell 1.
size_t CellAt(int k, int r) { return kEventAt + kMotionAreasAt + 2 * (30 * r + 1 + k); }

const std::vector<size_t> kNone;

// Opens the page on a fixture file, works it through its controls and window messages, and
// compares what Close returns with `before`, the file as patched, so a test lists just the bytes
// it expects to change.
class ChannelPageTest : public quorra_test::QuorraPageFixture<CQuorraChannel, PAGE_CHANNEL> {
protected:
    // `video` other than -1 replaces the recorder's video system.
    void Open(const char* fixture = "first-design-16", const Patch& patch = {}, int video = -1) {
        OpenPage(fixture, patch, [this, video] {
            if (video >= 0) device.info.wVideoSystem = static_cast<uint16_t>(video);
        });
    }
    void Choose(CExtFComboBox& list, int index) { list.ChooseItem(index); }
    // A drag in the motion area from the centre of one cell to that of another.
    void DragCells(bool left, int column0, int row0, int column1, int row1) {
        setup_pages::CMotionAreaWnd& area = page->MotionArea();
        const setup_pages::MotionLayout& g = area.Cells().Layout();
        // The half cell is a whole-number division: with cells 7 wide, column 3 gives x = 3 * 7 +
        // 3 = 24.
        auto at = [&](int k, int r) {
            return ui::MAKELPARAM(static_cast<win::WORD>(k * g.cellWidth + g.cellWidth / 2),
                                  static_cast<win::WORD>(r * g.cellHeight + g.cellHeight / 2));
        };
        area.SendMessage(left ? win::WM_LBUTTONDOWN : win::WM_RBUTTONDOWN, 0, at(column0, row0));
        area.SendMessage(win::WM_MOUSEMOVE, 0, at(column1, row1));
        area.SendMessage(left ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, at(column1, row1));
    }
    void Command(win::UINT id) {
        page->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(static_cast<win::WORD>(id), ui::BN_CLICKED), 0);
    }
    std::vector<win::WPARAM> PreviewMasks() const {
        std::vector<win::WPARAM> masks;
        // Each request carries a mask with the camera's bit, in the order sent: camera 0 gives 1,
        // camera 2 gives 4.
        for (const auto& m : notify.Of(WM_SETUP_PREVIEW_CHANNEL)) masks.push_back(m.wParam);
        return masks;
    }
};

TEST_F(ChannelPageTest, TheListsFollowTheRecorder) {
    // The counts are those of the recorder, not of the fixture's name: first-design-8 lists nine
    // cameras. `audio` and `alarms` leave out the entry that stands before the numbered ones.
    struct Case {
        const char* fixture;
        int cameras, audio, alarms, bauds, popups;
        bool compact, atmPos;
    } cases[] = {
        {"first-design-8", 9, 4, 4, 8, 4, false, false},
        {"first-design-16", 16, 8, 8, 8, 5, false, true},
        {"first-design-compact", 4, 4, 1, 5, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Open(c.fixture);
        const QStringList cameras = Entries(page->CameraList());
        ASSERT_EQ(cameras.size(), c.cameras);
        EXPECT_EQ(cameras.front(), "Camera 01");
        EXPECT_EQ(cameras.back(), QString::asprintf("Camera %02d", c.cameras));
        EXPECT_EQ(Entries(page->AudioList()).size(), 1 + c.audio);
        EXPECT_EQ(Entries(page->AudioList()).back(), QString::asprintf("Audio %d", c.audio));
        EXPECT_EQ(Entries(page->AlarmList()).size(), 1 + c.alarms);
        EXPECT_EQ(Entries(page->AlarmList()).back(), QString::asprintf("Alarm Out %02d", c.alarms));
        const QStringList bauds = Entries(page->BaudList());
        EXPECT_EQ(bauds.size(), c.bauds);
        EXPECT_EQ(bauds.back(), c.compact ? "19200" : "115200");
        const QStringList popups = Entries(page->SpotPopupList());
        ASSERT_EQ(popups.size(), c.popups);  // "all" is stored as its position
        // All is last, so the byte stored for it depends on the model: 4 where ATM/POS is listed,
        // 3 where it is not.
        EXPECT_EQ(popups.back(), "All");
        EXPECT_EQ(popups.contains("ATM/POS"), c.atmPos);
        EXPECT_EQ(page->FrameRateButton(FRAMERATE_ATMPOS).IsWindowVisible(), c.atmPos);
        EXPECT_EQ(page->SpotChannelList().IsWindowVisible(), c.compact);
        EXPECT_EQ(Entries(page->SpotChannelList()).size(), c.compact ? 6 : 0);
        EXPECT_EQ(page->SpotCovertBox().IsWindowVisible(), !c.compact);
        EXPECT_EQ(Entries(page->ProtocolList()), (QStringList{"PELCO_D", "PELCO_P", "SAMSUNG"}));
        EXPECT_FALSE(page->PresetList().IsWindowVisible());
        const QStringList presets = Entries(page->PresetList());
        EXPECT_EQ(presets.size(), 129);
        // One entry precedes the numbers, so preset n stands at position n + 1: position 5 shows
        // 004.
        EXPECT_EQ(presets[1], "000");
        EXPECT_EQ(presets.back(), "127");
        EXPECT_EQ(Entries(page->ControlIdList()).size(), 256);
        EXPECT_EQ(Entries(page->OsdLanguageList()).size(), 15);
        const QStringList dwell = Entries(page->MainDwellList());
        EXPECT_EQ(dwell.size(), 11);
        EXPECT_EQ(dwell.front(), "2 sec");
        EXPECT_EQ(dwell.back(), "90 sec");
        EXPECT_EQ(Entries(page->PortList()), (QStringList{"None", "Data 1", "Data 2"}));
        Close();
    }
}

TEST_F(ChannelPageTest, OpeningAndClosingWithoutEditsKeepsEveryByte) {
    // Values the controls cannot show: a name of 15 characters, a covert
    // byte of 2, list values past their lists, a sensitivity of 12, a
    // preset of 261; and the preset 0 5 of camera 1.
    Open("first-design-16", [](Bytes& f) {
        // 16 name bytes, the covert byte, then the audio position; 9 is one past the nine entries
        // of this model's list.
        Put(f, NameAt(0), {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0, 2, 9});
        // Port, control ID, protocol and baud rate. The 255 is the last control ID and can be
        // shown; the other three are past their lists.
        Put(f, PtzAt(0), {3, 255, 77, 9});
        Put(f, kDisplayAt + kOsdLanguageAt, {20, 7, 2});
        Put(f, kDisplayAt + kSpotDwellAt, {11, 7});
        // Sensitivity, alarm output, then the preset as a big-endian number: 0x0105 is 261, past
        // the 129 entries.
        Put(f, MotionAt(0), {12, 20, 0x01, 0x05});
        Put(f, MotionAt(1), {3, 1, 0x00, 0x05});
    });
    EXPECT_EQ(page->NameEdit().GetWindowText(), "ABCDEFGHIJKLMNO");
    EXPECT_TRUE(page->CovertBox().GetCheck());
    // A position past its list leaves the list without a selection, which the gather must not
    // store as a choice.
    for (CExtFComboBox* list :
         {&page->AudioList(), &page->PortList(), &page->ProtocolList(), &page->BaudList(), &page->OsdLanguageList(),
          &page->SpotDwellList(), &page->SpotPopupList(), &page->AlarmList(), &page->PresetList()})
        EXPECT_EQ(list->GetCurSel(), -1) << list->GetDlgCtrlID();
    EXPECT_EQ(page->ControlIdList().GetCurSel(), 255);
    EXPECT_EQ(page->SensitivitySlider().GetPos(), 10);
    EXPECT_EQ(page->SensitivityValue().GetWindowText(), "10");
    EXPECT_EQ(page->IsChanged(), 0);
    // Leaving camera 0 gathers its controls and returning loads them again; neither step may count
    // as an edit of the values the controls could not show.
    Choose(page->CameraList(), 1);
    EXPECT_EQ(page->PresetList().GetLBText(page->PresetList().GetCurSel()), "004");
    Choose(page->CameraList(), 0);
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(Differ(Close(), before), kNone);
    EXPECT_TRUE(modal.boxes.empty());  // nothing changed: no question
}

TEST_F(ChannelPageTest, ACameraChangeKeepsTheEditsOfTheCameraLeft) {
    Open();
    Pump();
    EXPECT_EQ(PreviewMasks(), (std::vector<win::WPARAM>{1}));
    auto* line = qobject_cast<QLineEdit*>(page->NameEdit().GetWidget());
    ASSERT_NE(line, nullptr);
    // Typing has to go through the line edit: its limit of 12 holds for inserted text, while a
    // loaded name of 15 characters is shown whole.
    line->clear();
    line->insert("Front Door Left");  // typed: the edit takes 12 characters
    EXPECT_EQ(page->NameEdit().GetWindowText(), "Front Door L");
    page->CovertBox().Click();
    Choose(page->AudioList(), 0);
    Choose(page->PortList(), 2);
    Choose(page->ControlIdList(), 200);
    Choose(page->ProtocolList(), 2);
    Choose(page->BaudList(), 7);
    page->SensitivitySlider().DragTo(0);
    EXPECT_EQ(page->SensitivityValue().GetWindowText(), "0");
    Choose(page->AlarmList(), 8);
    Choose(page->OsdLanguageList(), 14);
    // Click toggles, so the bytes expected below rest on the fixture: this status starts set and
    // ends 0, both covert boxes start clear and end 1.
    page->OsdStatusBox().Click();
    Choose(page->MainDwellList(), 10);
    Choose(page->SpotPopupList(), 3);
    page->SpotCovertBox().Click();

    // The cameras share one set of controls, so the page has to gather camera 0 before it loads
    // camera 2 into them.
    Choose(page->CameraList(), 2);
    Pump();
    EXPECT_EQ(PreviewMasks(), (std::vector<win::WPARAM>{1, 4}));
    EXPECT_EQ(page->CurrentCamera(), 2);
    EXPECT_EQ(page->NameEdit().GetWindowText(), "Car Park");
    Choose(page->CameraList(), 0);
    EXPECT_EQ(page->NameEdit().GetWindowText(), "Front Door L");
    EXPECT_EQ(page->PortList().GetCurSel(), 2);
    EXPECT_EQ(page->SensitivitySlider().GetPos(), 0);
    EXPECT_EQ(page->IsChanged(), 1);

    const Bytes after = Close();
    ASSERT_EQ(modal.boxes.size(), 1u);
    // The edited fields and nothing else.
    Bytes expected = before;
    Put(expected, NameAt(0), {'F', 'r', 'o', 'n', 't', ' ', 'D', 'o', 'o', 'r', ' ', 'L', 0, 0, 0, 0, 1, 0});
    Put(expected, PtzAt(0), {2, 200, 2, 7});
    // Only sensitivity and alarm are given; the two preset bytes after them must stay as loaded.
    Put(expected, MotionAt(0), {0, 8});
    expected[kDisplayAt + kOsdLanguageAt] = 14;
    expected[kDisplayAt + kOsdChannelStatusAt] = 0;
    expected[kDisplayAt + kMainDwellAt] = 10;
    expected[kDisplayAt + kSpotPopupAt] = 3;
    expected[kDisplayAt + kSpotCovertAt] = 1;
    EXPECT_EQ(Differ(after, expected), kNone);
}

TEST_F(ChannelPageTest, NamesAreCutOnACharacterBoundaryIntoTheirField) {
    // A field of 16 bytes has 15 before its NUL. The eighth two-byte character would need bytes 14
    // and 15 and push the NUL out, so the cut comes after 14 bytes, not in the middle of a
    // character.
    struct Case {
        const char* codePage;
        std::u16string typed;
        Bytes field;  // the 16 bytes written
    } cases[] = {
        {"UTF-8", u"ABCDEFGHIJKL", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 0, 0, 0, 0}},
        // Twelve two-byte characters are 24 bytes: seven fit before the NUL.
        {"CP949",
         u"\uAC00\uB098\uB2E4\uB77C\uB9C8\uBC14\uC0AC\uC544\uC790\uCC28\uCE74\uD0C0",
         {0xB0, 0xA1, 0xB3, 0xAA, 0xB4, 0xD9, 0xB6, 0xF3, 0xB8, 0xB6, 0xB9, 0xD9, 0xBB, 0xE7, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // Set before the page opens and put back after the loop, because the code page outlives
        // the page.
        ASSERT_TRUE(win::SetAnsiCodePage(c.codePage));
        Open();
        page->NameEdit().SetWindowText(QString::fromStdU16String(c.typed));
        const Bytes after = Close();
        EXPECT_EQ(
            Bytes(after.begin() + static_cast<long>(NameAt(0)), after.begin() + static_cast<long>(NameAt(0) + 16)),
            c.field);
    }
    win::SetAnsiCodePage("UTF-8");
}

TEST_F(ChannelPageTest, ThePresetPassesThroughAsItsBigEndianPosition) {
    // Here too the preset is big-endian, though the compact model keeps other numbers in the PC's
    // order; 0x0005 is position 5, shown as 004.
    Open("first-design-compact", [](Bytes& f) { Put(f, MotionAt(0), {4, 1, 0x00, 0x05}); });
    EXPECT_EQ(page->PresetList().GetLBText(page->PresetList().GetCurSel()), "004");
    Choose(page->AlarmList(), 0);  // another change, so that the section is written
    const Bytes after = Close();
    EXPECT_EQ(after[MotionAt(0) + 2], 0x00);
    EXPECT_EQ(after[MotionAt(0) + 3], 0x05);
    EXPECT_EQ(Differ(after, before), (std::vector<size_t>{MotionAt(0) + 1}));
}

TEST_F(ChannelPageTest, MarkingAMotionCellSetsTheCamerasBitInTheFilesOrder) {
    // Marking needs a sensitivity above 0, so camera 2 gets 5.
    Open("first-design-16", [](Bytes& f) { Put(f, MotionAt(2), {5}); });
    Choose(page->CameraList(), 2);
    EXPECT_EQ(page->MotionArea().Cells().Layout().columns, 28);
    DragCells(true, 20, 8, 20, 8);
    const Bytes after = Close();
    // The cell is a two-byte number with the high byte first: camera 2 has bit 1 << 2 = 4, which
    // falls in the second byte and leaves the first at 0.
    EXPECT_EQ(Differ(after, before), (std::vector<size_t>{CellAt(20, 8) + 1}));
    EXPECT_EQ(after[CellAt(20, 8)], 0x00);
    EXPECT_EQ(after[CellAt(20, 8) + 1], 0x04);
}

TEST_F(ChannelPageTest, SelectAllReachesTheHiddenCellsAndTheSensitivityGatesMarking) {
    Open("first-design-8",
         [](Bytes& f) { std::fill(f.begin() + kEventAt + kMotionAreasAt, f.begin() + kEventAt + 2060, 0x00); });
    page->SensitivitySlider().DragTo(3);
    Command(CQuorraChannel::IDC_SELECT_ALL);
    Bytes after = Close();
    // 720 is the whole stored grid, 24 rows of 30, so the cells the page does not show are checked
    // too; each must hold 0x0001, the bit of camera 0.
    for (size_t i = 0; i < 720; ++i) {
        ASSERT_EQ(after[kEventAt + kMotionAreasAt + 2 * i], 0x00) << i;
        ASSERT_EQ(after[kEventAt + kMotionAreasAt + 2 * i + 1], 0x01) << i;
    }

    // At sensitivity 0 only a right drag acts.
    Open("first-design-8", [](Bytes& f) {
        std::fill(f.begin() + kEventAt + kMotionAreasAt, f.begin() + kEventAt + 2060, 0x00);
        Put(f, MotionAt(0), {0});
        // Cell (0, 0) belongs to cameras 0 and 1, cell (5, 5) to camera 0. The second would lose
        // its bit if Clear All acted.
        Put(f, CellAt(0, 0), {0x00, 0x03});
        Put(f, CellAt(5, 5), {0x00, 0x01});
    });
    DragCells(true, 1, 1, 3, 3);
    Command(CQuorraChannel::IDC_SELECT_ALL);
    Command(CQuorraChannel::IDC_CLEAR_ALL);
    EXPECT_EQ(page->IsChanged(), 0);
    DragCells(false, 0, 0, 0, 0);
    after = Close();
    EXPECT_EQ(Differ(after, before), (std::vector<size_t>{CellAt(0, 0) + 1}));
    EXPECT_EQ(after[CellAt(0, 0) + 1], 0x02);  // camera 1's bit stays
}

TEST_F(ChannelPageTest, TheCompactModelsCellsAreBytesInTheRowsItsVideoSystemUses) {
    // Both video systems fill the same area of 308 by 270: 44 columns of 7, with 15 rows of 18 or
    // 18 rows of 15.
    struct Case {
        int video;
        int rows, cellHeight;
    } cases[] = {{0, 15, 18}, {1, 18, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        Open(
            "first-design-compact",
            [](Bytes& f) {
                // The low four bits, one for each of the model's cameras, start clear; the high
                // bits vary with the position, so a write that loses them is caught. Byte 40 is
                // 0x10 | 0x20 = 0x30.
                for (size_t i = 0; i < 1440; ++i)
                    f[kEventAt + kMotionAreasAt + i] = static_cast<uint8_t>(0x10 | (i & 0xE0));
                Put(f, MotionAt(1), {2});
            },
            c.video);
        const setup_pages::MotionLayout& g = page->MotionArea().Cells().Layout();
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.cellHeight, c.cellHeight);
        EXPECT_EQ(g.cellWidth, 7);
        win::RECT rc;
        page->MotionArea().GetClientRect(&rc);
        EXPECT_EQ(ui::RectWidth(rc), 308);
        EXPECT_EQ(ui::RectHeight(rc), 270);
        Choose(page->CameraList(), 1);
        Command(CQuorraChannel::IDC_SELECT_ALL);
        const Bytes after = Close();
        // Rows in use end at 44 * 15 = 660 or 44 * 18 = 792 bytes. Before that camera 1's bit is
        // added, so 0x30 becomes 0x32; from there to 1440 nothing may change.
        const size_t used = 44u * static_cast<size_t>(c.rows);
        for (size_t i = 0; i < 1440; ++i)
            ASSERT_EQ(after[kEventAt + kMotionAreasAt + i],
                      before[kEventAt + kMotionAreasAt + i] | (i < used ? 0x02 : 0))
                << i;
    }
}

TEST_F(ChannelPageTest, TheLivePictureFollowsTheCurrentCamerasReports) {
    setup_host::CPreviewMemory memory;
    // The picture is in place before the page opens, so that the area has a view from the start.
    ASSERT_TRUE(memory.Create());
    ASSERT_TRUE(memory.WriteBars(704, 480, true));
    Open();
    setup_pages::CMotionAreaWnd& area = page->MotionArea();
    ASSERT_TRUE(area.Preview().HasView());
    area.SendMessage(win::WM_TIMER, setup_pages::CMotionAreaWnd::kRedrawTimer, 0);
    EXPECT_EQ(area.LastShown(), setup_pages::PreviewShows::Picture);
    // Camera 0's fixture marks a counter over columns 16..25 of rows 14..17:
    // over the blue bar the marker's stripes, dark, green, dark, magenta.
    const auto pixel = [&area](int x, int y) { return area.Image().pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(260, 169), 0x0101FFu);
    EXPECT_EQ(pixel(260, 172), 0x00FFFFu);
    EXPECT_EQ(pixel(260, 178), 0xFF00FFu);
    EXPECT_EQ(pixel(260, 160), 0x0000FFu);  // row 13: not marked
    EXPECT_EQ(pixel(252, 160), 0x646464u);  // a grid line
    testutil::SaveScreenshot(CQuorraApp::Get().Frame()->GetSafeHwnd(), "quorra-channel");

    // Reports of another camera change nothing; the current camera's do.
    win::PostMessage(CQuorraApp::Get().Frame()->GetSafeHwnd(), WM_SETUP_PREVIEW_READY, 3, SETUP_PREVIEW_NO_VIDEO);
    // The report is posted to the frame, so it takes a pump of the queue to reach the page. Its
    // first number is the camera: 3 here, 0 in the next one.
    Pump();
    EXPECT_EQ(area.Preview().GetState(), SETUP_PREVIEW_VIDEO);
    win::PostMessage(CQuorraApp::Get().Frame()->GetSafeHwnd(), WM_SETUP_PREVIEW_READY, 0, SETUP_PREVIEW_NO_VIDEO);
    Pump();
    EXPECT_EQ(area.Preview().GetState(), SETUP_PREVIEW_NO_VIDEO);
    area.Redraw();
    EXPECT_EQ(area.LastShown(), setup_pages::PreviewShows::Loss);
    // A camera change expects a picture again.
    Choose(page->CameraList(), 3);
    // Camera 3 was reported without video earlier, while camera 0 was current; that report was
    // ignored, so it does not carry over to here.
    EXPECT_EQ(area.Preview().GetState(), SETUP_PREVIEW_VIDEO);
    Close();
}

// The frame-rate dialog does not block its caller: Click returns with it open, and the page hands
// out a pointer to it that is null once it is gone.
class FrameRateDialogTest : public ChannelPageTest {
protected:
    // With a dialog already open this returns that one, whatever `mode` is asked for.
    CSetupFrameRateDlg* OpenDialog(int mode) {
        page->FrameRateButton(mode).Click();
        return page->FrameRateDialog();
    }
    // As the user choosing entry `index` of a cell.
    static void ChooseCell(CSetupFrameRateDlg& dlg, int column, int row, int index) {
        quorra_test::ChooseCell(dlg, dlg.Grid(), column, row, index);
    }
    static QStringList CellEntries(CSetupFrameRateDlg& dlg, int column, int row) {
        return quorra_test::CellEntries(dlg.Grid(), column, row);
    }
    static size_t RecordAt(int mode, int camera) {
        return kCameraAt + kFrameRateBlockAt + FrameRateRecordAt(mode, camera);
    }
};

TEST_F(FrameRateDialogTest, TheRateStaysAFullListPositionAcrossResolutions) {
    // Camera 0 continuous: resolution 0, quality 1, rate 0 ("30"), pre-alarm 2, post-alarm 4.
    Open("first-design-16", [](Bytes& f) { Put(f, RecordAt(FRAMERATE_CONTINUOUS, 0), {0, 1, 0, 0, 2, 0, 0, 4}); });
    CSetupFrameRateDlg* dlg = OpenDialog(FRAMERATE_CONTINUOUS);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetWindowText(), "Continuous Recording");
    EXPECT_EQ(dlg->Grid().RowCountGet(), 16);
    EXPECT_EQ(dlg->Grid().ColumnCountGet(), 6);
    EXPECT_EQ(dlg->Grid().GetCellText(0, 0), " 01");
    EXPECT_EQ(CellEntries(*dlg, 3, 0), (QStringList{"30", "20", "15", "7.5", "5", "3", "1"}));
    EXPECT_EQ(CellEntries(*dlg, 1, 0), (QStringList{"352*240", "704*240", "704*480"}));
    EXPECT_EQ(CellEntries(*dlg, 2, 0), (QStringList{"Normal", "High", "Best", "Lowest", "Low"}));
    EXPECT_EQ(CellEntries(*dlg, 4, 0).size(), 8);
    EXPECT_EQ(CellEntries(*dlg, 5, 0).back(), "10 Min");
    EXPECT_EQ(dlg->Grid().GetComboCurSel(4, 0), 2);
    EXPECT_EQ(dlg->Grid().GetComboCurSel(5, 0), 4);

    ChooseCell(*dlg, 1, 0, 2);  // 704*480 offers 7.5 and below: the rate is raised to position 3
    // Points into the dialog's own copy of the block, so each later choice shows through it; not
    // to be used after the dialog closes.
    const uint8_t* record = dlg->Block().data() + FrameRateRecordAt(FRAMERATE_CONTINUOUS, 0);
    EXPECT_EQ(record[0], 2);
    EXPECT_EQ(record[2], 0x00);
    EXPECT_EQ(record[3], 0x03);
    EXPECT_EQ(CellEntries(*dlg, 3, 0), (QStringList{"7.5", "5", "3", "1"}));
    // The shorter list begins at position 3, so stored position 3 is entry 0.
    EXPECT_EQ(dlg->Grid().GetComboCurSel(3, 0), 0);
    ChooseCell(*dlg, 1, 0, 0);  // back: the rate stays, shown at its place in the whole list
    EXPECT_EQ(record[3], 0x03);
    EXPECT_EQ(dlg->Grid().GetComboCurSel(3, 0), 3);
    ChooseCell(*dlg, 1, 0, 1);
    // The list for 704*240 begins at position 2, so entry 4 is stored as 2 + 4 = 6.
    ChooseCell(*dlg, 3, 0, 4);  // 704*240 offers 15 and below: entry 4 is "1", position 6
    EXPECT_EQ(record[3], 0x06);
    ChooseCell(*dlg, 2, 0, 3);
    ChooseCell(*dlg, 4, 0, 7);
    ChooseCell(*dlg, 5, 0, 9);
    EXPECT_EQ(Bytes(record, record + 12), (Bytes{1, 3, 0, 6, 7, 0, 0, 9, 0, 0, 0, 0}));
    testutil::SaveScreenshot(dlg->GetSafeHwnd(), "quorra-frame-rate");

    // Cancel drops the copy; the page's section is as loaded.
    dlg->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(page->FrameRateDialog(), nullptr);
    EXPECT_EQ(page->IsChanged(), 0);

    // OK hands it over.
    dlg = OpenDialog(FRAMERATE_CONTINUOUS);
    // Row 5 is camera 5 and column 2 is the quality, the second byte of the record.
    ChooseCell(*dlg, 2, 5, 4);
    dlg->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(page->FrameRateDialog(), nullptr);
    EXPECT_EQ(page->IsChanged(), 1);
    EXPECT_EQ(Differ(Close(), before), (std::vector<size_t>{RecordAt(FRAMERATE_CONTINUOUS, 5) + 1}));
}

TEST_F(FrameRateDialogTest, OneDialogAtATimeDroppedBySwitchesChecksAndDiscards) {
    Open();
    CSetupFrameRateDlg* dlg = OpenDialog(FRAMERATE_SENSOR);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(OpenDialog(FRAMERATE_MOTION), dlg);  // another button while open: nothing
    EXPECT_EQ(dlg->Mode(), FRAMERATE_SENSOR);
    // Sensor recording lacks columns 4 and 5, which hold the pre-alarm and post-alarm times in
    // continuous recording.
    EXPECT_EQ(dlg->Grid().ColumnCountGet(), 4);
    // Each dialog in this test gets an edit before it goes, so a path that kept the edit instead
    // of dropping it would show in the last comparison.
    ChooseCell(*dlg, 2, 0, 4);
    DLL_QuorraSwitch(PAGE_SCHEDULE, 0);
    EXPECT_EQ(page->FrameRateDialog(), nullptr);
    DLL_QuorraSwitch(PAGE_CHANNEL, 0);
    dlg = OpenDialog(FRAMERATE_MOTION);
    ChooseCell(*dlg, 2, 0, 4);
    // Asking for changes drops the open dialog with its edit, so the answer is 0 and the pointer
    // is null on the next line.
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_EQ(page->FrameRateDialog(), nullptr);
    // The window's close is a cancel.
    dlg = OpenDialog(FRAMERATE_ATMPOS);
    ChooseCell(*dlg, 2, 0, 4);
    dlg->SendMessage(win::WM_CLOSE);
    Pump();
    EXPECT_EQ(page->FrameRateDialog(), nullptr);
    dlg = OpenDialog(FRAMERATE_ATMPOS);
    ChooseCell(*dlg, 2, 0, 4);
    // The last dialog is still open here, so this also covers closing the page without saving over
    // an unfinished edit.
    EXPECT_EQ(Differ(Close(0), before), kNone);
}

TEST_F(FrameRateDialogTest, EveryModeStoresItsOwnRecordsAndPalShowsItsLists) {
    // `rate` is the first entry offered at the highest resolution. It is position 3 in both
    // systems and reads 7.5 or 6, so the stored bytes come out the same for every case.
    struct Case {
        int mode;
        int video;
        const char* rate;
        const char* resolution;
    } cases[] = {{FRAMERATE_SENSOR, 0, "7.5", "704*480"},
                 {FRAMERATE_MOTION, 1, "6", "704*576"},
                 {FRAMERATE_ATMPOS, 1, "6", "704*576"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(
            "first-design-16",
            [&c](Bytes& f) {
                // Camera 1 starts at the lowest resolution, whose list is complete, so stored
                // position 5 is also entry 5.
                Put(f, RecordAt(c.mode, 1), {0, 0, 0, 5});
            },
            c.video);
        CSetupFrameRateDlg* dlg = OpenDialog(c.mode);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(CellEntries(*dlg, 3, 1)[2], c.video ? "12.5" : "15");
        EXPECT_EQ(dlg->Grid().GetComboCurSel(3, 1), 5);
        ChooseCell(*dlg, 1, 1, 2);
        EXPECT_EQ(dlg->Grid().GetCellText(1, 1), c.resolution);
        EXPECT_EQ(dlg->Grid().GetComboCurSel(3, 1), 2);  // rate 5 is entry 2 from 7.5 / 6
        ChooseCell(*dlg, 3, 1, 0);
        EXPECT_EQ(dlg->Grid().GetCellText(3, 1), c.rate);
        ChooseCell(*dlg, 2, 1, 2);
        dlg->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        Pump();
        const Bytes after = Close();
        const size_t at = RecordAt(c.mode, 1);
        EXPECT_EQ(Bytes(after.begin() + static_cast<long>(at), after.begin() + static_cast<long>(at + 4)),
                  (Bytes{2, 2, 0, 3}));
        // The rate's high byte, at + 2, was 0 and stays 0, so three of the four bytes compared
        // above differ.
        EXPECT_EQ(Differ(after, before), (std::vector<size_t>{at, at + 1, at + 3}));
    }
}

}  // namespace
