// The Display page on the recorder's blocks 1, 2, 3, 6, 7 and 10: the lists
// per model and firmware, stored values shown and stored back, the
// composition sources of models 3 and 4, the coaxial port and the protocol
// list without "PELCO_C", channels fed by IP cameras, what applying writes,
// and the motion area: grid sizes, marks in the recorder's byte order, the
// sensitivity and all-IP gates, the live picture and its reports.
#include "libs/ulmen/tests/ulmen_page_fixture.h"

#include "libs/ulmen/quorra_display_ex2555.h"

#include "common/setup_entry/setup_messages.h"
#include "platform/win/byte_order.h"
#include "testing/setup_host/preview_memory.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using D = CQuorraDisplayEx2555;
using setup_pages::CMotionAreaWnd;
using setup_pages::PreviewShows;

// What a list without a selection leaves in its word: the index -1 as an unsigned 32-bit number.
constexpr uint32_t kNoChoice = 0xFFFFFFFF;
// Per-channel settings are arrays of four-byte words, so channel 1 of a field lies four bytes
// after the field's start.
constexpr size_t At(size_t field, size_t channel) { return field + 4 * channel; }
// The stored bytes of array cell `cell` in block 10.
constexpr size_t CellAt(size_t cell) { return D::kMotionCellsAt + 2 * cell; }

// Prepares a recorder with named channels and a shared preview picture, and gives the tests short
// ways to reach the page's controls. The usual path is: write cfg, Describe the model, Open the
// page, choose a channel, work a control, ApplyPage, then read the image. cfg itself does not
// follow what the page applies, so it stays the reference for comparisons and the starting point
// when the page is opened again.
class DisplayPageTest : public UlmenPageTest {
protected:
    void SetUp() override {
        UlmenPageTest::SetUp();
        // The preview memory has to exist and hold a picture before a page opens, since the motion
        // area reads it for drawing. A failure here ends the set-up at once.
        ASSERT_TRUE(memory.Create());
        ASSERT_TRUE(memory.WriteBars(704, 480, true));
        NameChannels(16);
        cfg.SetU32(D::kBlockOsd, D::kOsdFontSizeAt, 16);  // what recorders store; 0 would show as 24
    }
    void NameChannels(uint32_t count) {
        for (uint32_t c = 0; c < count; ++c) SetName(c, "CAM " + std::to_string(c + 1));
    }
    void SetName(uint32_t c, const std::string& name) {
        // Clears the whole field first. Writing only a shorter or empty name would leave the end
        // of the old one behind it.
        cfg.SetBytes(SETUP_BLOCK_CHANNELS, kBlock1ChannelNameAt + kChannelNameSize * c,
                     std::string(kChannelNameSize, '\0'));
        cfg.SetBytes(SETUP_BLOCK_CHANNELS, kBlock1ChannelNameAt + kChannelNameSize * c, name);
    }
    // Block 10's grid size, always little-endian.
    void SetGrid(uint32_t columns, uint32_t rows) {
        uint8_t bytes[8];
        win::StoreLE32(bytes, columns);
        win::StoreLE32(bytes + 4, rows);
        // The length is given explicitly because the number bytes contain zeros, which would end a
        // plain C string early.
        cfg.SetBytes(D::kBlockMotion, D::kGridColumnsAt, std::string_view(reinterpret_cast<const char*>(bytes), 8));
    }
    // A recorder whose setup.cfg keeps the PC's byte order.
    void UseHostOrder() {
        // Replaces the whole file, so users, names and font size have to be put in again, and any
        // word a test wrote earlier is gone. Call it before the test's own settings.
        cfg = setup_host::CEx2555SetupCfg(true);
        setup_host::AddEx2555UsersAndGroups(cfg, 16);
        NameChannels(16);
        cfg.SetU32(D::kBlockOsd, D::kOsdFontSizeAt, 16);
    }

    // Casting to a reference throws if the page is of another type, so a wrong page cannot be used
    // by mistake.
    D& Display() { return dynamic_cast<D&>(Page(PAGE_DISPLAY)); }
    CMotionAreaWnd& Area() { return Display().MotionArea(); }
    ui::CComboBox& List(int id) { return Control<ui::CComboBox>(PAGE_DISPLAY, id); }
    ui::CButton& Button(int id) { return Control<ui::CButton>(PAGE_DISPLAY, id); }
    ui::CEdit& Edit(int id) { return Control<ui::CEdit>(PAGE_DISPLAY, id); }
    bool Enabled(int id) { return Page(PAGE_DISPLAY).GetDlgItem(id)->IsWindowEnabled() != 0; }
    bool Visible(int id) { return Page(PAGE_DISPLAY).GetDlgItem(id)->IsWindowVisible() != 0; }
    QString Shown(int id) {
        ui::CComboBox& list = List(id);
        return list.GetCurSel() < 0 ? QString("<none>") : list.GetLBText(list.GetCurSel());
    }
    void ChooseChannel(int c) { List(D::IDC_CHANNEL).ChooseItem(c); }
    void Click(int id) { Button(id).Click(); }
    // Reads the block image in memory, which ApplyPage updates, and not the saved file.
    uint32_t ImageU32(uint32_t block, size_t at) { return U32(ImageBlock(block), at); }

    // Packs client coordinates the way mouse messages carry them, x in the low word and y in the
    // high word.
    static win::LPARAM Point(int x, int y) {
        return ui::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y));
    }
    // A drag with one button from the middle of one cell to that of another.
    void DragCells(bool left, int column0, int row0, int column1, int row1) {
        // Takes the grid from the area at the time of the call, so the same cell numbers work for
        // every model and stored size.
        const setup_pages::MotionLayout& g = Area().Cells().Layout();
        const auto middle = [&](int k, int r) {
            // The middle keeps the point clear of cell borders. With cells of 15 by 18, column 3
            // and row 2 give x = 45 + 7 = 52 and y = 36 + 9 = 45.
            return Point(k * g.cellWidth + g.cellWidth / 2, r * g.cellHeight + g.cellHeight / 2);
        };
        // Sends the full sequence of press, move and release, because a drag takes effect only as
        // a sequence. For a single cell both ends are the same point. The left button marks cells
        // and the right one clears them.
        Area().SendMessage(left ? win::WM_LBUTTONDOWN : win::WM_RBUTTONDOWN, 0, middle(column0, row0));
        Area().SendMessage(win::WM_MOUSEMOVE, 0, middle(column1, row1));
        Area().SendMessage(left ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, middle(column1, row1));
    }
    // The array cells of block 10 in `block` whose mask has bit `channel`.
    std::vector<size_t> MarkedCells(const Bytes& block, int channel) {
        // Results come out in rising order without repeats, so the size and the last entry
        // together can prove that a run of cells has no gaps.
        std::vector<size_t> cells;
        for (size_t cell = 0; cell < setup_pages::kMotionAreaBytes / 2; ++cell) {
            // Each cell is a 16-bit mask with one bit per channel. The bytes are put together by
            // hand in the file's order: channel 2 is 0x0004, stored as 00 04, or as 04 00 in the
            // PC's order.
            const uint16_t mask = cfg.HostOrder() ? uint16_t(block[CellAt(cell)] | block[CellAt(cell) + 1] << 8)
                                                  : uint16_t(block[CellAt(cell)] << 8 | block[CellAt(cell) + 1]);
            // The shift binds tighter than the &, so this tests the channel's own bit.
            if (mask >> channel & 1) cells.push_back(cell);
        }
        return cells;
    }
    // Drops the alpha byte so that colours can be compared as plain RRGGBB numbers.
    QRgb Pixel(int x, int y) { return Area().Image().pixel(x, y) & 0xFFFFFF; }

    // Tests also use this object to clear the picture or to write broken heads while the page is
    // open.
    setup_host::CPreviewMemory memory;
};

// Opens the page once per recorder and compares sizes, texts, enabled and visible state. A group a
// recorder lacks is emptied and disabled rather than left with choices that would do nothing.
TEST_F(DisplayPageTest, ListsFollowTheModelAndFirmware) {
    struct Case {
        const char* device;
        // Model 5 lists 8 channels with firmware 3605 but all 16 with 3611. On model 4 the mask
        // 0xC000 takes two of the 16 away, which leaves 14.
        int channels;                 // entries of the channel list
        int ports;                    // 0: emptied and disabled
        // "None" comes before the outputs, so no relays still gives one entry and an enabled list.
        // This differs from the empty row of model 9, where the list is disabled.
        std::vector<QString> relays;  // empty: emptied and disabled
        // The all-IP models 7 and 9 have ten entries instead of eleven; their list starts at "5
        // sec" and has no "2 sec".
        int mainDwells;
        bool spotDwell, osdLayout, fps, spotName, composition;
    } cases[] = {
        {"model=5,channels=16,relays=4,firmware=3605",
         8,
         4,
         {"None", "01", "02", "03", "04"},
         11,
         true,
         true,
         true,
         true,
         false},
        {"model=5,channels=16,relays=2,firmware=3611", 16, 4, {"None", "01", "02"}, 11, true, true, true, true, false},
        {"model=4,channels=16,ipmask=0xC000,relays=1,firmware=3596",
         14,
         3,
         {"None", "01"},
         11,
         true,
         false,
         false,
         false,
         true},
        {"model=6,channels=8,relays=0,firmware=3604", 8, 3, {"None"}, 11, true, true, true, false, false},
        {"model=7,channels=16,relays=1,firmware=3611", 16, 0, {"None", "01"}, 10, false, true, true, false, false},
        {"model=9,channels=4,relays=1,firmware=3605", 4, 0, {}, 10, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Describe(c.device);
        Open(PAGE_DISPLAY);
        const std::vector<QString> channels = Texts(List(D::IDC_CHANNEL));
        // Stops here on a wrong count, because the next check takes the first entry and an empty
        // list has none.
        ASSERT_EQ(channels.size(), static_cast<size_t>(c.channels));
        EXPECT_EQ(channels.front(), " 01");
        EXPECT_EQ(List(D::IDC_PORT).GetCount(), c.ports);
        EXPECT_EQ(Enabled(D::IDC_PORT), c.ports > 0);
        // A port count above zero also marks the recorders that have sensitivity, protocol and
        // grid, which is why these checks share c.ports.
        EXPECT_EQ(Enabled(D::IDC_SENSITIVITY), c.ports > 0);
        EXPECT_EQ(Enabled(D::IDC_PROTOCOL), c.ports > 0);
        EXPECT_EQ(Texts(List(D::IDC_RELAY)), c.relays);
        EXPECT_EQ(Enabled(D::IDC_RELAY), !c.relays.empty());
        EXPECT_EQ(List(D::IDC_MAIN_DWELL).GetCount(), c.mainDwells);
        EXPECT_EQ(List(D::IDC_SPOT_DWELL).GetCount(), c.spotDwell ? 11 : 0);
        EXPECT_EQ(Enabled(D::IDC_SPOT_DWELL), c.spotDwell);
        EXPECT_EQ(Visible(D::IDC_FONT_SIZE), c.osdLayout);
        EXPECT_EQ(Visible(D::IDC_POSITION_LABEL), c.osdLayout);
        EXPECT_EQ(Enabled(D::IDC_OSD_FPS), c.fps);
        EXPECT_EQ(Enabled(D::IDC_OSD_SPOT_NAME), c.spotName);
        EXPECT_EQ(Enabled(D::IDC_COMPOSITION_NAME), c.composition);
        EXPECT_EQ(Enabled(D::IDC_SHOW_GRID), c.ports > 0);
        // Where there is a motion grid, it is shown from the start without anything being stored
        // for it.
        EXPECT_EQ(Button(D::IDC_SHOW_GRID).GetCheck(), c.ports > 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        EXPECT_FALSE(Visible(D::IDC_PRESET));
        // The fixed coaxial list takes the protocol list's place only while the coaxial port is
        // selected, and no row stores that port.
        EXPECT_FALSE(Visible(D::IDC_COAXIAL_PROTOCOL));
        // Closes without saving, so the next row opens the page on a fresh library and an
        // unchanged file.
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
    Describe("model=5,channels=16,relays=4,firmware=3605");
    Open(PAGE_DISPLAY);
    EXPECT_EQ(Texts(List(D::IDC_PORT)), (std::vector<QString>{"None", "DATA 1", "DATA 2", "COAXIAL COMMUNICATION"}));
    EXPECT_EQ(List(D::IDC_CONTROL_ID).GetLBText(0), "00");
    // The position in this list equals the control ID, with at least two digits shown: 0 is "00"
    // and 255 is "255".
    EXPECT_EQ(List(D::IDC_CONTROL_ID).GetLBText(255), "255");
    EXPECT_EQ(Texts(List(D::IDC_BAUD)).back(), "115200");
    // Eleven entries: "None" and the steps up to 10, so the stored number is the list position.
    EXPECT_EQ(Texts(List(D::IDC_SENSITIVITY)).size(), 11u);
    EXPECT_EQ(List(D::IDC_MAIN_DWELL).GetLBText(10), "90 sec");
    EXPECT_EQ(Texts(List(D::IDC_FONT_SIZE)), (std::vector<QString>{"12", "14", "16", "18", "20", "24"}));
    EXPECT_EQ(Texts(List(D::IDC_POSITION)), (std::vector<QString>{"top", "bottom"}));
    EXPECT_EQ(Button(D::IDC_SHOW_GRID).GetWindowText(), "Show Grid");
    EXPECT_EQ(Page(PAGE_DISPLAY).GetDlgItem(D::IDC_PTZ_BOX)->GetWindowText(), "PTZ");
}

// Each row stores one word, checks the entry shown for it and the word after applying. Values
// outside a list end in three ways: main dwell, font size and position fall back to a default
// entry, while spot dwell, port, protocol and relay show no selection and come back as kNoChoice.
TEST_F(DisplayPageTest, StoredValuesShowInTheirListsAndAreStoredBack) {
    struct Case {
        const char* what;
        const char* device;
        uint32_t block;
        size_t at;
        uint32_t stored;
        int list;
        const char* shown;
        // May differ from the stored value without any choice by the user. On all-IP models a main
        // dwell of 0 comes back as 1, since their first entry, "5 sec", stands for 1; a font size
        // of 13 comes back as 24.
        uint32_t storedBack;
    } cases[] = {
        {"main dwell 90 s", "model=5,channels=16,firmware=3605", D::kBlockSequence, D::kMainDwellAt, 10,
         D::IDC_MAIN_DWELL, "90 sec", 10},
        {"all-IP main dwell of 2 s", "model=7,channels=16,firmware=3605", D::kBlockSequence, D::kMainDwellAt, 0,
         D::IDC_MAIN_DWELL, "5 sec", 1},
        {"main dwell outside the scale", "model=5,channels=16,firmware=3605", D::kBlockSequence, D::kMainDwellAt, 40,
         D::IDC_MAIN_DWELL, "2 sec", 0},
        {"spot dwell", "model=5,channels=16,firmware=3605", D::kBlockSequence, D::kSpotDwellAt, 3, D::IDC_SPOT_DWELL,
         "20 sec", 3},
        {"spot dwell outside the scale", "model=5,channels=16,firmware=3605", D::kBlockSequence, D::kSpotDwellAt, 11,
         D::IDC_SPOT_DWELL, "<none>", kNoChoice},
        {"font size 13", "model=5,channels=16,firmware=3605", D::kBlockOsd, D::kOsdFontSizeAt, 13, D::IDC_FONT_SIZE,
         "24", 24},
        {"font size 18", "model=5,channels=16,firmware=3605", D::kBlockOsd, D::kOsdFontSizeAt, 18, D::IDC_FONT_SIZE,
         "18", 18},
        {"position 5", "model=5,channels=16,firmware=3605", D::kBlockOsd, D::kOsdPositionAt, 5, D::IDC_POSITION, "top",
         0},
        {"position bottom", "model=5,channels=16,firmware=3605", D::kBlockOsd, D::kOsdPositionAt, 1, D::IDC_POSITION,
         "bottom", 1},
        {"port 7", "model=5,channels=16,firmware=3605", D::kBlockPtz, D::kPortAt, 7, D::IDC_PORT, "<none>", kNoChoice},
        {"control ID 255", "model=5,channels=16,firmware=3605", D::kBlockPtz, D::kControlIdAt, 255, D::IDC_CONTROL_ID,
         "255", 255},
        {"baud rate 115200", "model=5,channels=16,firmware=3605", D::kBlockPtz, D::kBaudAt, 7, D::IDC_BAUD, "115200",
         7},
        {"protocol past the list", "model=5,channels=16,firmware=3605", D::kBlockPtz, D::kProtocolAt, 2,
         D::IDC_PROTOCOL, "<none>", kNoChoice},
        {"sensitivity 10", "model=5,channels=16,firmware=3605", D::kBlockMotion, D::kSensitivityAt, 10,
         D::IDC_SENSITIVITY, "10", 10},
        {"relay output 5 of 4", "model=5,channels=16,relays=4,firmware=3605", D::kBlockMotion, D::kRelayAt, 5,
         D::IDC_RELAY, "<none>", kNoChoice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Describe(c.device);
        // Blocks of per-channel words are tested on channel 1, so the page must load the chosen
        // channel and not just show what it opened with. The other blocks hold one word for the
        // whole recorder.
        const bool perChannel = c.block == D::kBlockPtz || c.block == D::kBlockMotion;
        // Remembers the word so that the end of the loop can put it back; otherwise one row's odd
        // value would still be in cfg for the next row.
        const uint32_t before = cfg.GetU32(c.block, perChannel ? At(c.at, 1) : c.at);
        cfg.SetU32(c.block, perChannel ? At(c.at, 1) : c.at, c.stored);
        Open(PAGE_DISPLAY);
        // The page opens on the first channel, so the test must move to channel 1 before the lists
        // show the stored word.
        if (perChannel) ChooseChannel(1);
        EXPECT_EQ(Shown(c.list), c.shown);
        // The result is not checked: rows that normalise a value make a change and the others do
        // not.
        Display().ApplyPage();
        EXPECT_EQ(ImageU32(c.block, perChannel ? At(c.at, 1) : c.at), c.storedBack);
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
        cfg.SetU32(c.block, perChannel ? At(c.at, 1) : c.at, before);
    }
}

// Applying compares the page's copies with what it loaded. Equal copies write nothing at all; a
// single difference sends all six blocks, not just the one that changed.
TEST_F(DisplayPageTest, ApplyingWritesNothingWithoutAChangeAndAllSixBlocksAfterOne) {
    cfg.SetU32(D::kBlockPtz, At(D::kPortAt, 0), 1);
    cfg.SetU32(D::kBlockMotion, At(D::kPresetAt, 0), 0xFFFFFFFF);  // a hidden field the edit shows as -1
    cfg.SetU32(D::kBlockOsd, D::kOsdNameAt, 2);                    // a check box's own "on"
    Open(PAGE_DISPLAY);
    // Leaving channel 0 and coming back makes the page read its controls into the copies and fill
    // them again. The odd values above have to survive that round trip.
    ChooseChannel(3);
    ChooseChannel(0);
    EXPECT_EQ(Display().ApplyPage(), 0);
    const uint32_t blocks[] = {D::kBlockChannels,    D::kBlockPtz,      D::kBlockMotion,
                               D::kBlockVideoAdjust, D::kBlockSequence, D::kBlockOsd};
    for (uint32_t id : blocks) EXPECT_EQ(ImageBlock(id), cfg.Block(id)) << id;

    // The image's blocks changed behind the page: one check box brings all
    // six back to the page's copies, block 6 with only its field changed.
    for (uint32_t id : blocks) {
        Bytes poked = ImageBlock(id);
        // Flips bits in the last byte of each block, so every block in the image now differs from
        // the page's copy and a missing write can be seen.
        poked.back() ^= 0x5A;
        ASSERT_EQ(App().Store().WriteBlock(id, poked.data(), poked.size()), 1);
    }
    Button(D::IDC_OSD_STATUS).SetCheck(ui::BST_CHECKED);
    EXPECT_EQ(Display().ApplyPage(), 1);
    for (uint32_t id : blocks) {
        const std::vector<size_t> changed = Differences(cfg.Block(id), ImageBlock(id));
        // All pokes must be gone. Only the status word of the OSD block differs from cfg, and
        // since it is big-endian, going from 0 to 1 changes just its fourth byte.
        const std::vector<size_t> expected =
            id == D::kBlockOsd ? std::vector<size_t>{D::kOsdStatusAt + 3} : std::vector<size_t>{};
        EXPECT_EQ(changed, expected) << id;
    }
    // After a successful apply the page compares against the new state, so a second call finds
    // nothing to write.
    EXPECT_EQ(Display().ApplyPage(), 0);

    // The host's road: leaving the page keeps the change, closing saves it.
    DLL_QuorraSwitchEx2555(PAGE_DISPLAY, 0);
    // This time ApplyPage is not called: switching to the User page has to take the check box
    // over, and closing has to write it.
    Button(D::IDC_OSD_FPS).SetCheck(ui::BST_CHECKED);
    DLL_QuorraSwitchEx2555(PAGE_USER, 0);
    EXPECT_EQ(Delete(true), SETUP_DELETE_SETUP_CFG);
    // The earlier change, applied by hand, must reach the file together with the one made by
    // leaving the page.
    EXPECT_EQ(U32(SavedBlock(D::kBlockOsd), D::kOsdStatusAt), 1u);
    EXPECT_EQ(U32(SavedBlock(D::kBlockOsd), D::kOsdFpsAt), 1u);
}

// Models 3 and 4 can give an analog channel an IP channel as its source. One that is taken by
// another analog channel is missing from the list, so list positions and stored source numbers do
// not always agree.
TEST_F(DisplayPageTest, AnIpChannelIsOfferedToOneAnalogChannelAtATime) {
    Describe("model=3,channels=16,ipmask=0xC000,firmware=3605");
    SetName(14, "LOBBY IP");
    SetName(15, "GATE IP");
    // Channel 3 already holds source 15, "GATE IP", while channel 5 has itself as source, the
    // entry "CAM 6".
    cfg.SetU32(D::kBlockSequence, At(D::kCompositionAt, 3), 15);
    cfg.SetU32(D::kBlockSequence, At(D::kCompositionAt, 5), 5);
    Open(PAGE_DISPLAY);
    ChooseChannel(5);
    std::vector<QString> expected;
    // All fourteen analog names are offered, followed only by the IP channel that is still free.
    // "GATE IP" is left out because channel 3 has it.
    for (int c = 1; c <= 14; ++c) expected.push_back(QString("CAM %1").arg(c));
    expected.push_back("LOBBY IP");
    EXPECT_EQ(Texts(List(D::IDC_COMPOSITION_NAME)), expected);
    EXPECT_EQ(Shown(D::IDC_COMPOSITION_NAME), "CAM 6");
    // Takes "LOBBY IP" for channel 5, so the list built next for channel 3 must no longer offer
    // it.
    List(D::IDC_COMPOSITION_NAME).ChooseItem(14);
    ChooseChannel(3);
    EXPECT_EQ(Shown(D::IDC_COMPOSITION_NAME), "GATE IP");
    EXPECT_EQ(Texts(List(D::IDC_COMPOSITION_NAME)).back(), "GATE IP");  // channel 5 holds LOBBY IP now
    EXPECT_EQ(Display().ApplyPage(), 1);
    EXPECT_EQ(ImageU32(D::kBlockSequence, At(D::kCompositionAt, 5)), 14u);
    // In channel 3's list "GATE IP" now stands at position 14, yet 15 must be stored: the page has
    // to translate the position back to the source.
    EXPECT_EQ(ImageU32(D::kBlockSequence, At(D::kCompositionAt, 3)), 15u);
    EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);

    // Two IP channels of one name stay apart; a source past the list shows
    // the first entry.
    SetName(14, "");
    SetName(15, "");
    // Source 40 names no channel, so it keeps neither IP channel from being offered to channel 3.
    cfg.SetU32(D::kBlockSequence, At(D::kCompositionAt, 5), 40);
    Open(PAGE_DISPLAY);
    ChooseChannel(3);
    // Both IP channels now have an empty name. Position 15 shows that the entry is found by source
    // number; a search by text would stop at 14.
    EXPECT_EQ(List(D::IDC_COMPOSITION_NAME).GetCurSel(), 15);
    ChooseChannel(5);
    EXPECT_EQ(List(D::IDC_COMPOSITION_NAME).GetCurSel(), 0);
    ChooseChannel(0);
    EXPECT_EQ(Display().ApplyPage(), 1);
    EXPECT_EQ(ImageU32(D::kBlockSequence, At(D::kCompositionAt, 3)), 15u);
    // Showing the first entry for the unknown source also replaces it: 40 becomes 0 once the page
    // is applied.
    EXPECT_EQ(ImageU32(D::kBlockSequence, At(D::kCompositionAt, 5)), 0u);
}

// The coaxial port has a fixed protocol, shown in a separate disabled list. The stored protocol,
// control ID and baud rate must stay as they are, so that going back to a data port brings them
// back.
TEST_F(DisplayPageTest, TheCoaxialPortShowsPelcoCAndKeepsTheStoredProtocol) {
    cfg.SetU32(D::kBlockPtz, At(D::kPortAt, 0), 1);
    cfg.SetU32(D::kBlockPtz, At(D::kControlIdAt, 0), 7);
    cfg.SetU32(D::kBlockPtz, At(D::kProtocolAt, 0), 1);
    cfg.SetU32(D::kBlockPtz, At(D::kBaudAt, 0), 3);
    Open(PAGE_DISPLAY);
    EXPECT_EQ(Shown(D::IDC_PROTOCOL), "PELCO_P");
    List(D::IDC_PORT).ChooseItem(D::kCoaxialPort);
    EXPECT_FALSE(Visible(D::IDC_PROTOCOL));
    EXPECT_TRUE(Visible(D::IDC_COAXIAL_PROTOCOL));
    EXPECT_FALSE(Enabled(D::IDC_COAXIAL_PROTOCOL));
    EXPECT_EQ(Shown(D::IDC_COAXIAL_PROTOCOL), "PELCO_C");
    EXPECT_FALSE(Enabled(D::IDC_CONTROL_ID));
    EXPECT_FALSE(Enabled(D::IDC_BAUD));
    // The fixed list has to lie exactly where the normal one was, or the row would seem to jump
    // when the port changes.
    win::RECT over, under;
    List(D::IDC_COAXIAL_PROTOCOL).GetWindowRect(&over);
    List(D::IDC_PROTOCOL).GetWindowRect(&under);
    EXPECT_EQ(over.left, under.left);
    EXPECT_EQ(over.top, under.top);
    EXPECT_EQ(Display().ApplyPage(), 1);
    const Bytes ptz = ImageBlock(D::kBlockPtz);
    // Only the port changes, to 3. The protocol remains 1, "PELCO_P", even though "PELCO_C" is on
    // view.
    EXPECT_EQ(U32(ptz, At(D::kPortAt, 0)), 3u);
    EXPECT_EQ(U32(ptz, At(D::kProtocolAt, 0)), 1u);
    EXPECT_EQ(U32(ptz, At(D::kControlIdAt, 0)), 7u);
    EXPECT_EQ(U32(ptz, At(D::kBaudAt, 0)), 3u);

    // Back on a data port, and on the next visit with the coaxial port stored.
    List(D::IDC_PORT).ChooseItem(2);
    EXPECT_TRUE(Visible(D::IDC_PROTOCOL));
    EXPECT_FALSE(Visible(D::IDC_COAXIAL_PROTOCOL));
    EXPECT_TRUE(Enabled(D::IDC_CONTROL_ID));
    EXPECT_TRUE(Enabled(D::IDC_BAUD));
    // Enters the page again. The port chosen last, 2, is the one kept, not the 3 that was applied
    // earlier.
    DLL_QuorraSwitchEx2555(PAGE_DISPLAY, 0);
    EXPECT_TRUE(Visible(D::IDC_PROTOCOL));
    EXPECT_EQ(Shown(D::IDC_PORT), "DATA 2");
}

// The recorder's numbers count all protocol names, but on model 6 the list leaves "PELCO_C" out.
// Every position after the gap therefore has to be shifted: position 1 shows "PELCO-P" and stands
// for 2.
TEST_F(DisplayPageTest, OnModelSixPelcoCIsLeftOutOfTheProtocolList) {
    // The names are set before the page opens because the protocol list is filled from them.
    ptzNames = {"PELCO-D", "PELCO_C", "PELCO-P"};
    // One channel for each protocol, in reverse order. On model 6 the stored 1 has no entry and
    // shows the first name, "PELCO-D", while model 5 shows all three under their own names.
    const uint32_t stored[] = {2, 1, 0};
    for (size_t c = 0; c < 3; ++c) cfg.SetU32(D::kBlockPtz, At(D::kProtocolAt, c), stored[c]);
    struct Case {
        const char* device;
        std::vector<QString> names;
        std::vector<QString> shown;
    } cases[] = {
        {"model=6,channels=8,firmware=3605", {"PELCO-D", "PELCO-P"}, {"PELCO-P", "PELCO-D", "PELCO-D"}},
        {"model=5,channels=16,firmware=3605", {"PELCO-D", "PELCO_C", "PELCO-P"}, {"PELCO-P", "PELCO_C", "PELCO-D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Describe(c.device);
        Open(PAGE_DISPLAY);
        EXPECT_EQ(Texts(List(D::IDC_PROTOCOL)), c.names);
        for (int ch = 0; ch < 3; ++ch) {
            ChooseChannel(ch);
            EXPECT_EQ(Shown(D::IDC_PROTOCOL), c.shown[static_cast<size_t>(ch)]) << ch;
        }
        // The stored "PELCO_C" stays while its list is not touched.
        EXPECT_EQ(Display().ApplyPage(), 0);
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
    Describe("model=6,channels=8,firmware=3605");
    Open(PAGE_DISPLAY);
    ChooseChannel(1);
    // A real choice replaces the hidden protocol: position 1 has to be stored as 2, past the gap.
    List(D::IDC_PROTOCOL).ChooseItem(1);
    ChooseChannel(2);
    List(D::IDC_PROTOCOL).ChooseItem(0);
    EXPECT_EQ(Display().ApplyPage(), 1);
    EXPECT_EQ(ImageU32(D::kBlockPtz, At(D::kProtocolAt, 1)), 2u);
    // Position 0 lies before the gap and needs no shift, so it is stored as 0.
    EXPECT_EQ(ImageU32(D::kBlockPtz, At(D::kProtocolAt, 2)), 0u);
}

// An IP camera's own settings are not the recorder's to change, so the controls are disabled but
// still show the stored values. Visiting such a channel must not write anything back.
TEST_F(DisplayPageTest, ChannelsFedByIpCamerasShowTheirControlsDisabledAndKeepTheirValues) {
    const int kFed = 2;
    cfg.SetU32(SETUP_BLOCK_CHANNELS, At(kBlock1IpEnableAt, kFed), 1);
    cfg.SetU32(D::kBlockPtz, At(D::kPortAt, kFed), 2);
    cfg.SetU32(D::kBlockPtz, At(D::kControlIdAt, kFed), 9);
    cfg.SetU32(D::kBlockPtz, At(D::kProtocolAt, kFed), 1);
    cfg.SetU32(D::kBlockPtz, At(D::kBaudAt, kFed), 4);
    cfg.SetU32(D::kBlockVideoAdjust, At(D::kBrightnessAt, kFed), 40);
    cfg.SetU32(D::kBlockMotion, At(D::kSensitivityAt, kFed), 3);
    cfg.SetU32(D::kBlockMotion, At(D::kRelayAt, kFed), 2);
    cfg.SetU32(D::kBlockMotion, At(D::kPresetAt, kFed), 7);
    // Sets the channel's bit, 1 << 2 = 0x0004, in one motion cell, so the block comparison also
    // covers a mark.
    cfg.SetU16(D::kBlockMotion, CellAt(30), 1u << kFed);
    // The controls that are disabled together. The relay list is checked apart from them because
    // firmware 3611 leaves it enabled.
    const int kControls[] = {D::IDC_PORT,       D::IDC_CONTROL_ID, D::IDC_PROTOCOL,   D::IDC_BAUD,
                             D::IDC_BRIGHTNESS, D::IDC_CONTRAST,   D::IDC_COLOR,      D::IDC_SENSITIVITY,
                             D::IDC_PRESET,     D::IDC_SHOW_GRID,  D::IDC_SELECT_ALL, D::IDC_CLEAR_ALL};
    struct Case {
        // Firmware 3600 ignores the IP switch here, 3601 disables the relay list as well, and 3611
        // gives the relay list back.
        int firmware;
        bool fed;
        bool relayEnabled;
    } cases[] = {{3600, false, true}, {3601, true, false}, {3611, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        Describe("model=5,channels=16,relays=4,firmware=" + std::to_string(c.firmware));
        // Creates the library and shows the pages in separate steps instead of calling Open,
        // because the IP table has to be filled between the two.
        ASSERT_EQ(Create(), 1);
        App().ip_enabled_channels[kFed] = 1;  // as the Device page reads block 1
        ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
        DLL_QuorraSwitchEx2555(PAGE_DISPLAY, 0);
        ChooseChannel(kFed);
        EXPECT_EQ(Display().IpFed(kFed), c.fed);
        for (int id : kControls) EXPECT_EQ(Enabled(id), !c.fed) << id;
        EXPECT_EQ(Enabled(D::IDC_RELAY), c.relayEnabled);
        EXPECT_EQ(Shown(D::IDC_PORT), "DATA 2");
        EXPECT_EQ(Shown(D::IDC_BAUD), "19200");
        EXPECT_EQ(Edit(D::IDC_BRIGHTNESS).GetWindowText(), "40");
        // Moves away and back so that the disabled controls go through the page's storing step.
        // Their values must come out the same.
        ChooseChannel(kFed + 1);
        ChooseChannel(kFed);
        EXPECT_EQ(Display().ApplyPage(), 0);
        for (uint32_t id : {D::kBlockPtz, D::kBlockMotion}) EXPECT_EQ(ImageBlock(id), cfg.Block(id)) << id;
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

// With extB set, model 5 shows a fourth line, saturation, and takes the colour from another field:
// 44 instead of 33. Model 4 keeps three lines even with extB set, so the flag alone does not
// decide.
TEST_F(DisplayPageTest, VideoAdjustmentShowsTheFieldsOfItsLayout) {
    cfg.SetU32(D::kBlockVideoAdjust, At(D::kBrightnessAt, 0), 11);
    cfg.SetU32(D::kBlockVideoAdjust, At(D::kContrastAt, 0), 22);
    cfg.SetU32(D::kBlockVideoAdjust, At(D::kColorAt, 0), 33);
    cfg.SetU32(D::kBlockVideoAdjust, At(D::kColorExtendedAt, 0), 44);
    // Saturation is a signed number: 0xFFFFFFFB read as 32 bits with a sign is -5, the text
    // expected below.
    cfg.SetU32(D::kBlockVideoAdjust, At(D::kSaturationAt, 0), 0xFFFFFFFB);
    struct Case {
        const char* device;
        uint32_t extB;
        std::vector<int> lines;  // edits from the top
        std::vector<QString> texts;
        // Distance in pixels from the bottom of one edit to the top of the next. Four lines are
        // set closer together than three.
        int gap;
    } cases[] = {
        {"model=5,channels=16,firmware=3607",
         0,
         {D::IDC_BRIGHTNESS, D::IDC_CONTRAST, D::IDC_COLOR},
         {"11", "22", "33"},
         18},
        {"model=5,channels=16,firmware=3607",
         1,
         {D::IDC_BRIGHTNESS, D::IDC_CONTRAST, D::IDC_SATURATION, D::IDC_COLOR},
         {"11", "22", "-5", "44"},
         9},
        {"model=4,channels=16,ipmask=0xC000,firmware=3607",
         1,
         {D::IDC_BRIGHTNESS, D::IDC_CONTRAST, D::IDC_COLOR},
         {"11", "22", "33"},
         18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " B=" + std::to_string(c.extB));
        Describe(c.device);
        // Set before opening, since the layout is chosen when the page is built.
        extB = c.extB;
        Open(PAGE_DISPLAY);
        EXPECT_EQ(Visible(D::IDC_SATURATION), c.lines.size() == 4);
        EXPECT_EQ(Visible(D::IDC_SATURATION_LABEL), c.lines.size() == 4);
        // -1 means there is no line above yet, so the first edit is not checked for a gap.
        int previousBottom = -1;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            ui::CEdit& edit = Edit(c.lines[i]);
            EXPECT_EQ(edit.GetWindowText(), c.texts[i]) << i;
            EXPECT_NE(edit.GetStyle() & ui::ES_READONLY, 0u);
            win::RECT rc, label;
            edit.GetWindowRect(&rc);
            // Relies on each label having the ID just below that of its edit. Renumbering the
            // controls would make this look at the wrong window.
            Page(PAGE_DISPLAY).GetDlgItem(c.lines[i] - 1)->GetWindowRect(&label);
            EXPECT_EQ(rc.left, label.right + 28);
            if (previousBottom >= 0) {
                EXPECT_EQ(rc.top, previousBottom + c.gap) << i;
            }
            previousBottom = rc.bottom;
        }
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

// A stored grid is used only if it fits; otherwise the model's own grid applies. It fits when
// neither side is zero, there are no more columns or rows than pixels, and the cells fit the
// array: 30 x 24 = 720 is accepted, 40 x 40 = 1600 is not. The row with 0xFFFFFFFF twice covers
// overflow, since that product wraps to 1 in 32 bits.
TEST_F(DisplayPageTest, TheGridFollowsTheModelAndAStoredSizeThatFits) {
    struct Case {
        const char* device;
        uint32_t columns, rows;
        // Cell sizes are rounded down while the area keeps its size: 24 rows in 270 pixels give 11
        // each, and 16 columns in 330 pixels give 20. Model 3 has a larger area, 29 x 12 = 348 by
        // 24 x 12 = 288.
        int gridColumns, gridRows, cellWidth, cellHeight, areaWidth, areaHeight;
    } cases[] = {
        {"model=5,channels=16,video=1", 22, 0, 22, 18, 15, 15, 330, 270},
        {"model=5,channels=16,video=0", 22, 0, 22, 15, 15, 18, 330, 270},
        {"model=5,channels=16", 10, 10, 10, 10, 33, 27, 330, 270},
        {"model=5,channels=16", 30, 24, 30, 24, 11, 11, 330, 270},
        {"model=6,channels=8", 330, 2, 330, 2, 1, 135, 330, 270},
        {"model=5,channels=16", 0, 15, 22, 15, 15, 18, 330, 270},
        {"model=5,channels=16", 1000, 10, 22, 15, 15, 18, 330, 270},
        {"model=5,channels=16,video=1", 0xFFFFFFFF, 0xFFFFFFFF, 22, 18, 15, 15, 330, 270},
        {"model=5,channels=16", 20, 271, 22, 15, 15, 18, 330, 270},
        {"model=5,channels=16", 40, 40, 22, 15, 15, 18, 330, 270},
        {"model=3,channels=16,ipmask=0xC000", 22, 0, 29, 24, 12, 12, 348, 288},
        {"model=7,channels=16", 16, 12, 16, 12, 20, 22, 330, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
        Describe(std::string(c.device) + ",firmware=3605");
        SetGrid(c.columns, c.rows);
        // Select All does nothing at sensitivity "None", so the channel needs a higher value for
        // the marking check to mean anything.
        cfg.SetU32(D::kBlockMotion, At(D::kSensitivityAt, 1), 4);
        Open(PAGE_DISPLAY);
        ChooseChannel(1);
        const setup_pages::MotionLayout& g = Area().Cells().Layout();
        EXPECT_EQ(g.columns, c.gridColumns);
        EXPECT_EQ(g.rows, c.gridRows);
        EXPECT_EQ(g.cellWidth, c.cellWidth);
        EXPECT_EQ(g.cellHeight, c.cellHeight);
        win::RECT rc;
        Area().GetClientRect(&rc);
        EXPECT_EQ(ui::RectWidth(rc), c.areaWidth);
        EXPECT_EQ(ui::RectHeight(rc), c.areaHeight);
        // Select All marks the grid's cells and no byte past them.
        Click(D::IDC_SELECT_ALL);
        Display().ApplyPage();
        const Bytes motion = ImageBlock(D::kBlockMotion);
        const bool allIp = std::string(c.device).find("model=7") != std::string::npos;
        // The count is compared only where the grid starts at array cell 0. Model 3 starts
        // elsewhere and has its own test; all-IP recorders mark nothing.
        if (!allIp && g.firstCell == 0) {
            const std::vector<size_t> marked = MarkedCells(motion, 1);
            ASSERT_EQ(marked.size(), static_cast<size_t>(c.gridColumns * c.gridRows));
            // The cells are sorted and distinct, so when the last one equals the count minus one
            // they run from 0 without a gap.
            EXPECT_EQ(marked.back(), marked.size() - 1);
        }
        const std::vector<size_t> changed = Differences(cfg.Block(D::kBlockMotion), motion);
        // The array ends at cell 720. A byte changed before or after it would mean that marking
        // had spilled into a neighbouring field.
        for (size_t at : changed) EXPECT_TRUE(at >= D::kMotionCellsAt && at < CellAt(720)) << at;
        EXPECT_EQ(changed.empty(), allIp);
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

// Marks one cell on channel 2 and looks at the two raw bytes: the mask 0x0004 is stored as 00 04,
// or as 04 00 when the recorder keeps the PC's order.
TEST_F(DisplayPageTest, AMarkedCellHoldsTheChannelsBitInTheRecordersByteOrder) {
    struct Case {
        bool hostOrder;
        uint8_t first, second;
    } cases[] = {{false, 0x00, 0x04}, {true, 0x04, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostOrder);
        // Comes before the sensitivity is set, because it replaces the whole file. The capability
        // in the description has to match the order of this new file.
        if (c.hostOrder) UseHostOrder();
        Describe(c.hostOrder ? "model=5,channels=16,firmware=3605,capability=0x20"
                             : "model=5,channels=16,firmware=3605");
        cfg.SetU32(D::kBlockMotion, At(D::kSensitivityAt, 2), 5);
        Open(PAGE_DISPLAY);
        ChooseChannel(2);
        DragCells(true, 3, 2, 3, 2);
        EXPECT_EQ(Display().ApplyPage(), 1);
        const Bytes motion = ImageBlock(D::kBlockMotion);
        // The grid has 22 columns, so column 3 of row 2 is array cell 22 x 2 + 3 = 47.
        const size_t cell = 22 * 2 + 3;
        EXPECT_EQ(motion[CellAt(cell)], c.first);
        EXPECT_EQ(motion[CellAt(cell) + 1], c.second);
        EXPECT_EQ(MarkedCells(motion, 2), std::vector<size_t>{cell});
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

// On model 3 the array has 30 cells per row but the grid shows 29. The grid begins at the second
// cell of each row, so the first one must stay unmarked.
TEST_F(DisplayPageTest, OnModelThreeSelectAllLeavesTheFirstCellOfEachRow) {
    Describe("model=3,channels=16,ipmask=0xC000,firmware=3605");
    cfg.SetU32(D::kBlockMotion, At(D::kSensitivityAt, 0), 1);
    Open(PAGE_DISPLAY);
    Click(D::IDC_SELECT_ALL);
    EXPECT_EQ(Display().ApplyPage(), 1);
    const std::vector<size_t> marked = MarkedCells(ImageBlock(D::kBlockMotion), 0);
    // 29 columns by 24 rows make 696 marks, though the array spans 30 x 24 = 720 cells.
    EXPECT_EQ(marked.size(), 696u);
    for (size_t cell : marked) EXPECT_NE(cell % 30, 0u) << cell;
    // The grid's cell (column 0, row 1) is array cell 31.
    Click(D::IDC_CLEAR_ALL);
    // Dragging also has to add the offset: column 0 of row 1 is 30 x 1 + 1 = 31.
    DragCells(true, 0, 1, 0, 1);
    Display().ApplyPage();
    EXPECT_EQ(MarkedCells(ImageBlock(D::kBlockMotion), 0), std::vector<size_t>{31});
}

// At "None" the marks are kept but not drawn, and left drags, Select All and Clear All are
// ignored. A right drag still clears cells, so the channel's 16 marks drop to 12.
TEST_F(DisplayPageTest, AtSensitivityNoneOnlyTheRightDragActs) {
    // Channel 0 marks columns 14..17 of rows 2..5, over the red bar.
    for (size_t r = 2; r < 6; ++r)
        for (size_t k = 14; k < 18; ++k) cfg.SetU16(D::kBlockMotion, CellAt(22 * r + k), 0x0001);
    Open(PAGE_DISPLAY);
    // The whole test rests on this starting value, so it stops here if the list shows anything
    // else.
    ASSERT_EQ(List(D::IDC_SENSITIVITY).GetCurSel(), 0);  // "None"
    Area().Redraw();
    ASSERT_EQ(Area().LastShown(), PreviewShows::Picture);
    // Column 14 begins at x = 210 and row 2 at y = 36, which makes this point (217, 38), inside a
    // marked cell.
    const int x = 14 * 15 + 7, y = 2 * 18 + 2;  // a cell's top stripe
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);          // no marks drawn
    // x = 15 is the border between the first two columns, so a grid line is expected there even
    // though the marks are hidden.
    EXPECT_EQ(Pixel(15, 100), 0x646464u);       // the grid is

    DragCells(true, 0, 0, 3, 3);
    Click(D::IDC_SELECT_ALL);
    Click(D::IDC_CLEAR_ALL);
    // Clears columns 14 and 15 in rows 2 and 3, four cells. The three actions before it must have
    // left the array alone, or the count of 12 would be wrong.
    DragCells(false, 14, 2, 15, 3);
    EXPECT_EQ(Display().ApplyPage(), 1);
    EXPECT_EQ(MarkedCells(ImageBlock(D::kBlockMotion), 0).size(), 12u);

    // Raising the sensitivity makes the remaining marks visible. Row 4 is still marked, while the
    // cell in row 2 was cleared and shows the plain red bar.
    List(D::IDC_SENSITIVITY).ChooseItem(1);
    Area().Redraw();
    EXPECT_EQ(Pixel(x, 4 * 18 + 2), 0xFF0101u);  // the marker's dark stripe ORed onto red
    EXPECT_EQ(Pixel(x, 4 * 18 + 7), 0xFFFF00u);  // its green stripe
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);           // the cleared cell
    Button(D::IDC_SHOW_GRID).Click();            // unchecks
    Area().Redraw();
    EXPECT_EQ(Pixel(15, 100), 0xFFFFFFu);  // the white bar without the grid line
}

// An all-IP recorder's array holds something the page must not read as marks, so no action may
// alter it, not even calls made straight to the motion area.
TEST_F(DisplayPageTest, AnAllIpRecorderKeepsTheMotionArrayAsStored) {
    Describe("model=7,channels=16,firmware=3605");
    for (size_t i = 0; i < setup_pages::kMotionAreaBytes; i += 2)
        cfg.SetU16(D::kBlockMotion, D::kMotionCellsAt + i, 0xA5C3);
    cfg.SetU32(D::kBlockMotion, At(D::kSensitivityAt, 0), 5);
    // A main dwell of 0 would be turned into 1 on these models and count as a change. Storing 1
    // keeps the ApplyPage result about the motion array alone.
    cfg.SetU32(D::kBlockSequence, D::kMainDwellAt, 1);
    Open(PAGE_DISPLAY);
    EXPECT_EQ(List(D::IDC_SENSITIVITY).GetCount(), 0);
    // Called on the area directly, because the page's buttons are disabled on this model and a
    // click would not test the area's own check.
    Area().SelectAll();
    Area().ClearAll();
    DragCells(true, 0, 0, 4, 4);
    DragCells(false, 0, 0, 4, 4);
    Area().Redraw();
    ChooseChannel(1);
    EXPECT_EQ(Display().ApplyPage(), 0);
    DLL_QuorraSwitchEx2555(PAGE_USER, 0);
    EXPECT_EQ(ImageBlock(D::kBlockMotion), cfg.Block(D::kBlockMotion));
}

// The preview assumes video for a newly chosen channel until a report for that same channel says
// otherwise. The test goes through the pictures shown for no video, loss, normal video and no
// picture data.
TEST_F(DisplayPageTest, ThePictureFollowsTheCurrentChannelsReports) {
    Open(PAGE_DISPLAY);
    ASSERT_TRUE(Area().Preview().HasView());
    EXPECT_EQ(Area().Preview().GetState(), SETUP_PREVIEW_VIDEO);
    ChooseChannel(3);
    // Waits for the second request: the page also asks for a channel when it opens, before the
    // choice made here.
    ASSERT_TRUE(notify.WaitFor(WM_SETUP_PREVIEW_CHANNEL, 2));
    // The request carries a mask with one bit per channel, so channel 3 is sent as 8.
    EXPECT_EQ(notify.Of(WM_SETUP_PREVIEW_CHANNEL).back().wParam, win::WPARAM{1} << 3);
    EXPECT_EQ(Display().CurrentChannel(), 3);

    ui::CWnd* container = App().Container();
    // In the report, unlike the request, the first parameter is a plain channel number. A late
    // report for channel 2 must not change what channel 3 shows.
    container->SendMessage(WM_SETUP_PREVIEW_READY, 2, 0);  // another channel's report
    EXPECT_EQ(Area().Preview().GetState(), SETUP_PREVIEW_VIDEO);
    container->SendMessage(WM_SETUP_PREVIEW_READY, 3, 0);
    EXPECT_EQ(Area().Preview().GetState(), 0);
    // Sends the timer message directly instead of waiting for it, which also shows that the timer
    // redraws the area.
    Area().SendMessage(win::WM_TIMER, CMotionAreaWnd::kRedrawTimer, 0);
    EXPECT_EQ(Area().LastShown(), PreviewShows::Logo);
    container->SendMessage(WM_SETUP_PREVIEW_READY, 3, 1);
    Area().Redraw();
    EXPECT_EQ(Area().LastShown(), PreviewShows::Loss);
    // Choosing another channel drops the loss state of the old one, and the picture appears again
    // without a new report.
    ChooseChannel(4);
    EXPECT_EQ(Area().Preview().GetState(), SETUP_PREVIEW_VIDEO);
    Area().Redraw();
    EXPECT_EQ(Area().LastShown(), PreviewShows::Picture);
    memory.ClearPicture();
    Area().Redraw();
    EXPECT_EQ(Area().LastShown(), PreviewShows::Waiting);
}

// Feeds the page data beyond its limits: a name without a terminating zero, more protocols than
// the list takes and picture heads whose numbers do not agree. Each must be cut off or refused
// while the page keeps working.
TEST_F(DisplayPageTest, HostileNamesProtocolFilesAndPictureHeadsStayBounded) {
    Describe("model=3,channels=16,ipmask=0xC000,firmware=3605");
    cfg.SetBytes(SETUP_BLOCK_CHANNELS, kBlock1ChannelNameAt + kChannelNameSize * 14,
                 std::string(kChannelNameSize, 'N'));
    ptzNames.clear();
    for (int i = 0; i < 150; ++i) ptzNames.push_back("P" + std::to_string(i));
    // Protocol 120 exists among the 150 names, but the list ends after 100, so no entry may be
    // selected for it.
    cfg.SetU32(D::kBlockPtz, At(D::kProtocolAt, 0), 120);
    Open(PAGE_DISPLAY);
    EXPECT_EQ(List(D::IDC_COMPOSITION_NAME).GetLBText(14), QString(kChannelNameSize, 'N'));
    EXPECT_EQ(List(D::IDC_PROTOCOL).GetCount(), 100);
    EXPECT_EQ(Shown(D::IDC_PROTOCOL), "<none>");
    for (auto kind : {setup_host::HostileHead::WidthTooLarge, setup_host::HostileHead::CountMismatch,
                      setup_host::HostileHead::HeightMinusOneCountWrong, setup_host::HostileHead::ZeroWidth}) {
        memory.WriteHostile(kind);
        // Draws once for each broken head. The area must show nothing instead of using the sizes
        // given there.
        Area().Redraw();
        EXPECT_EQ(Area().LastShown(), PreviewShows::Nothing) << static_cast<int>(kind);
    }
}

// Builds a full page with four adjustment lines, marked cells and a drag under way, then saves a
// picture of it for a person to look at.
TEST_F(DisplayPageTest, TheDisplayPageOnScreen) {
    Describe("model=5,channels=16,relays=4,firmware=3607");
    extB = 1;
    // Without a sensitivity above "None" the marks set below would not be drawn.
    cfg.SetU32(D::kBlockMotion, At(D::kSensitivityAt, 0), 6);
    for (size_t r = 3; r < 9; ++r)
        for (size_t k = 14; k < 21; ++k) cfg.SetU16(D::kBlockMotion, CellAt(22 * r + k), 0x0001);
    Open(PAGE_DISPLAY);
    // The button is pressed and moved but not released yet, so the picture shows the area in the
    // middle of a drag.
    Area().SendMessage(win::WM_LBUTTONDOWN, 0, Point(40, 20));
    Area().SendMessage(win::WM_MOUSEMOVE, 0, Point(150, 120));
    Pump();
    Area().Redraw();
    EXPECT_EQ(Area().LastShown(), PreviewShows::Picture);
    EXPECT_TRUE(Display().IsWindowVisible());
    testutil::SaveScreenshot(host.GetSafeHwnd(), "ulmen-display-page");
    // Ends the drag only after the picture is taken, so the page is not closed with the button
    // still held.
    Area().SendMessage(win::WM_LBUTTONUP, 0, Point(150, 120));
}

}  // namespace
