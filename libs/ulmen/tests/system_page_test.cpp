// The System page in a setup run: what applying writes (and does not write)
// for each firmware, the name rule and its code pages, the enabling rules,
// the popups and the reboot question.
#include "libs/ulmen/tests/ulmen_run.h"

#include "libs/ulmen/system_blocks.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_entry/setup_messages.h"
#include "platform/win/text_codec.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using Sys = CQuorraSystemEx2555;

// The tests fill cfg first and then call Create, which starts a run on those settings. Changes to
// cfg after Create come too late for that run, so tests with several cases build cfg anew before
// each Create.
class SystemPageTest : public UlmenRunTest {
protected:
    // A recorder's System settings, with values a user could not pick
    // through the page: they must stay as they are.
    void FillSettings() {
        cfg.SetU32(SETUP_BLOCK_DATE_TIME, kNtpEnableAt, 2);  // "on", not 1
        cfg.SetU32(SETUP_BLOCK_DATE_TIME, kDateFormatAt, 7);
        // Unlike the values around it, the time zone has to be a valid one: a zone outside the
        // list is replaced by 0, and applying would then write a change.
        cfg.SetU32(SETUP_BLOCK_DATE_TIME, kTimeZoneAt, 22);
        cfg.SetU32(SETUP_BLOCK_DATE_TIME, kTimeServerAt, 1);
        cfg.SetU32(SETUP_BLOCK_DATE_TIME, kSyncIntervalAt, 9);
        // The explicit length of 16 keeps the NUL and the eight bytes behind it, which a plain
        // literal would lose. They are left over from a longer name and must survive an apply that
        // changes nothing.
        cfg.SetBytes(SETUP_BLOCK_DATE_TIME, kPrivateServerAt, std::string("ntp.lan\0old-name", 16));
        // The length is given because the third byte is zero and would end the string. The first
        // byte, 12, has no entry in its list, so that list shows no selection.
        cfg.SetBytes(SETUP_BLOCK_DATE_TIME, kDstBytesAt, std::string("\x0C\x01\x00\x02\x09\xFF\x00\x03", 8));
        cfg.SetBytes(SETUP_BLOCK_NETWORK, kIpAddressAt, "10.0.0.5");
        cfg.SetU32(SETUP_BLOCK_NETWORK, kTcpPortAt, 9001);
        // The largest 32-bit value shows whether the page treats ports as unsigned: the box must
        // read 4294967295 and not -1.
        cfg.SetU32(SETUP_BLOCK_NETWORK, kWebPortAt, 0xFFFFFFFF);
        cfg.SetU32(SETUP_BLOCK_NETWORK, kRtspPortAt, 554);
        // The name fills its field to the last byte, so reading it must stop at the field's size
        // instead of looking for a terminator.
        cfg.SetBytes(SETUP_BLOCK_PROPERTIES, kRecorderNameAt, "ABCDEFGHIJKLMNOPQRSTUVWX");  // 24 bytes, no NUL
        cfg.SetU32(SETUP_BLOCK_PROPERTIES, kLanguageAt, 99);
        cfg.SetU32(SETUP_BLOCK_CONTROLLER, kIrRemoteIdAt, 40);
        cfg.SetBytes(SETUP_BLOCK_SYSTEM_DISPLAY, kPropertyIdAt, "P-17");
    }
    CExtFComboBox& List(win::UINT id) { return Item<CExtFComboBox>(SystemPage(), id); }
    CExtFlatEdit& Edit(win::UINT id) { return Item<CExtFlatEdit>(SystemPage(), id); }
    CDvrCheckBox& Check(win::UINT id) { return Item<CDvrCheckBox>(SystemPage(), id); }
    ui::CButton& Button(win::UINT id) { return Item<ui::CButton>(SystemPage(), id); }
};

// Runs the same odd settings through several models, firmwares and both byte orders. A page that
// rewrote a value in tidier form, such as 1 for the stored 2 of the NTP switch, would be caught by
// the byte comparison at the end.
TEST_F(SystemPageTest, ApplyingWithoutAChangeWritesNothing) {
    const struct Case {
        const char* name;
        Recorder recorder;
    } cases[] = {
        {"model 5, 3597", {5, 3597}},
        {"model 5, 3598", {5, 3598}},
        {"model 5, 3601", {5, 3601}},
        {"model 5, 3605", {5, 3605}},
        {"model 5, 3607 with B and C", {5, 3607, 16, false, 1, 1}},
        {"model 5, host order", {5, 3605, 16, true}},
        {"model 7", {7, 3605}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings have to be built in the byte order the recorder of this case reports, as
        // the page reads them in that order.
        cfg = setup_host::CEx2555SetupCfg(c.recorder.hostOrder);
        FillSettings();
        ASSERT_EQ(Create(c.recorder), 1);
        ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
        EXPECT_EQ(SystemPage().ApplyPage(), 0);
        // Leaving and entering the page by the host's switches applies it again.
        DLL_QuorraSwitchEx2555(PAGE_DEVICE, 0);
        DLL_QuorraSwitchEx2555(PAGE_SYSTEM, 0);
        // Empties the list so that the check below counts just the questions asked by the delete
        // itself.
        modal.boxes.clear();
        // The argument 1 asks for the changes to be saved, so a result of nothing means that no
        // change was found.
        EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_NOTHING);
        EXPECT_TRUE(modal.boxes.empty());
        EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), before);
    }
}

// Going from format 7 to 2 alters just the lowest byte of the 32-bit number. It is the fourth byte
// (at + 3) in big-endian settings and the first (at) in host order.
TEST_F(SystemPageTest, AChosenDateFormatChangesOnlyItsBytes) {
    for (bool hostOrder : {false, true}) {
        SCOPED_TRACE(hostOrder);
        cfg = setup_host::CEx2555SetupCfg(hostOrder);
        FillSettings();
        ASSERT_EQ(Create({5, 3605, 16, hostOrder}), 1);
        List(Sys::IDC_DATE_FORMAT).ChooseItem(2);
        EXPECT_TRUE(LeavePage());
        const Bytes saved = SaveAndRead();
        const size_t at = FieldInFile(SETUP_BLOCK_DATE_TIME, kDateFormatAt);
        EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{hostOrder ? at : at + 3}));
        EXPECT_EQ(win::Load32(saved.data() + at, !hostOrder), 2u);
    }
}

// Each of the seven Korean syllables takes three bytes in UTF-8, so the name reaches the limit of
// 21 exactly.
TEST_F(SystemPageTest, TheNameTakesAtMostTwentyOneUtf8Bytes) {
    ASSERT_EQ(Create({}), 1);
    CExtFlatEdit& name = Edit(Sys::IDC_NAME);
    ExpectTwentyOneByteName(name, SystemPage());
    name.SetWindowText(QString::fromUtf8("가나다라마바사"));
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    const size_t at = FieldInFile(SETUP_BLOCK_PROPERTIES, kRecorderNameAt);
    // Compares the whole 24-byte field: 21 bytes of text and then three zeros, so leftovers of an
    // earlier name would be noticed.
    EXPECT_EQ(std::string(saved.begin() + at, saved.begin() + at + kRecorderNameSize),
              std::string("가나다라마바사") + std::string(3, '\0'));
}

TEST_F(SystemPageTest, FirmwareBefore3597KeepsTheNameInTheAnsiCodePage) {
    // Fixes the ANSI code page while the test runs; otherwise the result would depend on the
    // machine's own setting.
    const ScopedAnsiCodePage korean949("CP949");
    const std::string korean = "\xC7\xD1\xB1\xB9";  // "한국" in the Korean code page
    // The two firmwares lie on either side of the border. The same two syllables take four bytes
    // in the code page for 3596 and six bytes of UTF-8 for 3597, and IME input is allowed just for
    // the latter.
    struct Case {
        uint32_t firmware;
        std::string stored;  // what the page writes for "한국"
        bool ime;
    } cases[] = {{3596, korean, false}, {3597, "한국", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        cfg = setup_host::CEx2555SetupCfg();
        cfg.SetBytes(SETUP_BLOCK_PROPERTIES, kRecorderNameAt, c.stored);
        ASSERT_EQ(Create({5, c.firmware}), 1);
        EXPECT_EQ(Edit(Sys::IDC_NAME).GetWindowText(), QString::fromUtf8("한국"));
        EXPECT_EQ(Edit(Sys::IDC_NAME).IsImeEnabled() != FALSE, c.ime);
        Edit(Sys::IDC_NAME).SetWindowText(QString::fromUtf8("한국어"));
        EXPECT_TRUE(LeavePage());
        const Bytes saved = SaveAndRead();
        const size_t at = FieldInFile(SETUP_BLOCK_PROPERTIES, kRecorderNameAt);
        // The added third syllable is BE EE in the code page, which makes six bytes in all,
        // against nine in UTF-8.
        const std::string expected = c.firmware < 3597 ? korean + "\xBE\xEE" : std::string("한국어");
        // Reading through a char pointer stops at the first NUL, so this compares the text and not
        // the rest of the field.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + at)), expected);
    }
}

TEST_F(SystemPageTest, NtpAndDaylightSavingEnableTheirControls) {
    ASSERT_EQ(Create({}), 1);
    struct Case {
        bool ntp;
        int server;  // 0 public, 1 private
        bool listsEnabled;
        bool privateWritable;
    } cases[] = {{false, 0, false, false}, {false, 1, false, false}, {true, 0, true, false}, {true, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ntp << " " << c.server);
        List(Sys::IDC_TIME_SERVER).SetCurSel(c.server);
        Check(Sys::IDC_NTP).SetCheck(c.ntp ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        // Setting a selection or a check mark from code does not notify the page as a user's click
        // does, so the update is called by hand.
        SystemPage().UpdateNtpControls();
        EXPECT_EQ(List(Sys::IDC_TIME_SERVER).IsWindowEnabled() != FALSE, c.listsEnabled);
        EXPECT_EQ(List(Sys::IDC_SYNC_INTERVAL).IsWindowEnabled() != FALSE, c.listsEnabled);
        EXPECT_EQ((Edit(Sys::IDC_PRIVATE_SERVER).GetStyle() & ui::ES_READONLY) == 0, c.privateWritable);
    }
    // The check box itself switches them.
    Check(Sys::IDC_NTP).Click();
    EXPECT_FALSE(List(Sys::IDC_SYNC_INTERVAL).IsWindowEnabled());
    Check(Sys::IDC_NTP).Click();
    EXPECT_TRUE(List(Sys::IDC_SYNC_INTERVAL).IsWindowEnabled());
    // Choosing the public server makes the private one read-only at once.
    List(Sys::IDC_TIME_SERVER).ChooseItem(0);
    EXPECT_NE(Edit(Sys::IDC_PRIVATE_SERVER).GetStyle() & ui::ES_READONLY, 0u);

    EXPECT_FALSE(List(Sys::IDC_DST_FIRST).IsWindowEnabled());
    Check(Sys::IDC_DST).Click();
    // The eight daylight saving lists have consecutive ids starting at IDC_DST_FIRST, which the
    // loop relies on.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(List(Sys::IDC_DST_FIRST + i).IsWindowEnabled()) << i;
    Check(Sys::IDC_DST).Click();
    EXPECT_FALSE(List(Sys::IDC_DST_FIRST + 7).IsWindowEnabled());
}

TEST_F(SystemPageTest, RebootIsPostedOnlyAfterYes) {
    ASSERT_EQ(Create({}), 1);
    // No has to come before Yes. The recorded messages are not cleared between the rounds, so
    // after a Yes the count could no longer be 0.
    for (int answer : {ui::IDNO, ui::IDYES}) {
        modal.boxes.clear();
        modal.onMessageBox = [answer](const ui::CTestModalService::Box&) { return answer; };
        Button(Sys::IDC_REBOOT).Click();
        // The reboot request is posted, so it has to be delivered before it can be counted.
        DrainNotify();
        ASSERT_EQ(modal.boxes.size(), 1u);
        EXPECT_EQ(modal.boxes[0].text, "Would you like to reboot DVR/NVR server remotely?");
        EXPECT_EQ(modal.boxes[0].type, ui::MB_YESNO | ui::MB_ICONQUESTION);
        EXPECT_EQ(notify.Count(WM_SETUP_REBOOT_RECORDER), answer == ui::IDYES ? 1u : 0u);
    }
    EXPECT_EQ(notify.Of(WM_SETUP_REBOOT_RECORDER)[0].wParam, 0u);
}

TEST_F(SystemPageTest, ValuesTheUserCannotPickStayAndTheTimeZoneFallsBackToZero) {
    FillSettings();
    // Replaces the valid zone 22 from FillSettings with one outside the list, the single stored
    // value here that the page corrects by itself.
    cfg.SetU32(SETUP_BLOCK_DATE_TIME, kTimeZoneAt, 40);
    ASSERT_EQ(Create({}), 1);
    EXPECT_EQ(List(Sys::IDC_DATE_FORMAT).GetCurSel(), -1);
    EXPECT_EQ(List(Sys::IDC_LANGUAGE).GetCurSel(), -1);
    EXPECT_EQ(List(Sys::IDC_DST_FIRST).GetCurSel(), -1);
    // Zone 0 is the first in the list, and it is shown as soon as the page opens, before anything
    // is applied.
    EXPECT_EQ(Edit(Sys::IDC_TIME_ZONE).GetWindowText(), "GMT - 12:00");
    EXPECT_EQ(Edit(Sys::IDC_NAME).GetWindowText(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(Edit(Sys::IDC_WEB_PORT).GetWindowText(), "4294967295");
    // A port text that is no number is stored as 0.
    Edit(Sys::IDC_TCP_PORT).SetWindowText("port");
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    const size_t zone = FieldInFile(SETUP_BLOCK_DATE_TIME, kTimeZoneAt);
    const size_t port = FieldInFile(SETUP_BLOCK_NETWORK, kTcpPortAt);
    // Port 9001 is 0x2329, so turning it into 0 changes the last two bytes; zone 40 fits in one
    // byte, so only its last changes. The odd date format, language and web port do not appear
    // because they stay as stored.
    EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{port + 2, port + 3, zone + 3}));  // block 15 comes first
    EXPECT_EQ(win::LoadBE32(saved.data() + zone), 0u);
    EXPECT_EQ(win::LoadBE32(saved.data() + port), 0u);
}

TEST_F(SystemPageTest, PropertyIdFollowsTheExtendedFlags) {
    // Flag B makes the field visible and flag C makes it writable. Before firmware 3607 neither
    // has an effect, even when both are set in the file.
    struct Case {
        const char* name;
        Recorder recorder;
        bool shown;
        bool editable;
    } cases[] = {{"B and C", {5, 3607, 16, false, 1, 1}, true, true},
                 {"B only", {5, 3607, 16, false, 1, 0}, true, false},
                 {"before 3607", {5, 3605, 16, false, 1, 1}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg = setup_host::CEx2555SetupCfg();
        FillSettings();
        ASSERT_EQ(Create(c.recorder), 1);
        CExtFlatEdit& id = Edit(Sys::IDC_PROPERTY_ID);
        EXPECT_EQ(id.IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ((id.GetStyle() & ui::ES_READONLY) == 0, c.editable);
        if (c.shown) {
            EXPECT_EQ(id.GetWindowText(), "P-17");
        }
        // A field that cannot be edited has nothing to save, so the run is closed here and the
        // next case starts with a new one.
        if (!c.editable) {
            EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_NOTHING);
            continue;
        }
        id.SetWindowText("P-18");
        EXPECT_TRUE(LeavePage());
        const size_t at = FieldInFile(SETUP_BLOCK_SYSTEM_DISPLAY, kPropertyIdAt);
        // P-17 and P-18 differ in the fourth character alone, hence one changed byte at offset 3.
        EXPECT_EQ(Differences(before, SaveAndRead()), (std::vector<size_t>{at + 3}));
    }
}

TEST_F(SystemPageTest, PopupsOpenOneAtATimeAndOnlyTheirOkReachesThePage) {
    cfg.SetBytes(SETUP_BLOCK_IPV6, kIpv6AddressAt, "fe80::1");
    ASSERT_EQ(Create({}), 1);
    Sys& page = SystemPage();
    Button(Sys::IDC_BANDWIDTH_SETUP).Click();
    ASSERT_NE(page.BandwidthPopup(), nullptr);
    // With the bandwidth popup open, these two clicks must be ignored, and both pointers stay
    // null.
    Button(Sys::IDC_STREAMING_SETUP).Click();
    Button(Sys::IDC_IPV6_SETUP).Click();
    EXPECT_EQ(page.StreamingPopup(), nullptr);
    EXPECT_EQ(page.Ipv6Popup(), nullptr);
    // A limit picked and cancelled leaves the page unchanged.
    Item<CExtFComboBox>(*page.BandwidthPopup(), CBWConfDlg::IDC_BANDWIDTH_LIST).ChooseItem(0);
    page.BandwidthPopup()->SendMessage(win::WM_COMMAND, ui::IDCANCEL, 0);
    // The popup is not gone when SendMessage returns; the page deletes it on a later message, so
    // the test pumps until the pointer is null.
    ASSERT_TRUE(PumpUntil([&] { return page.BandwidthPopup() == nullptr; }));
    EXPECT_EQ(page.ApplyPage(), 0);

    // Applying with a popup open drops what it holds.
    Button(Sys::IDC_BANDWIDTH_SETUP).Click();
    Item<CExtFComboBox>(*page.BandwidthPopup(), CBWConfDlg::IDC_BANDWIDTH_LIST).ChooseItem(0);
    EXPECT_EQ(page.ApplyPage(), 0);
    // No pumping is needed here, since applying removes the popup itself before it returns.
    EXPECT_EQ(page.BandwidthPopup(), nullptr);

    // The IPv6 view changes nothing; its close message only deletes it.
    Button(Sys::IDC_IPV6_SETUP).Click();
    ASSERT_NE(page.Ipv6Popup(), nullptr);
    page.Ipv6Popup()->SendMessage(win::WM_COMMAND, ui::IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return page.Ipv6Popup() == nullptr; }));
    EXPECT_EQ(page.ApplyPage(), 0);

    // A limit taken with OK makes the page write.
    Button(Sys::IDC_BANDWIDTH_SETUP).Click();
    Item<CExtFComboBox>(*page.BandwidthPopup(), CBWConfDlg::IDC_BANDWIDTH_LIST).ChooseItem(1);  // 64Kbps
    page.BandwidthPopup()->SendMessage(win::WM_COMMAND, ui::IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return page.BandwidthPopup() == nullptr; }));
    ExpectOnlyNumberSaved(SETUP_BLOCK_NETWORK, kBandwidthAllAt, 9);
}

TEST_F(SystemPageTest, TheIpv6SetupNeedsFirmware3598AndBlock34) {
    // Firmware and block are both required: the first row has the block but firmware 3597, the
    // last has firmware 3605 but no block.
    struct Case {
        const char* name;
        uint32_t firmware;
        bool removeBlock;
        bool shown;
    } cases[] = {
        {"3597", 3597, false, false}, {"3598", 3598, false, true}, {"3605 without block 34", 3605, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg = setup_host::CEx2555SetupCfg();
        if (c.removeBlock) cfg.Remove(SETUP_BLOCK_IPV6);
        ASSERT_EQ(Create({5, c.firmware}), 1);
        EXPECT_EQ(Button(Sys::IDC_IPV6_SETUP).IsWindowVisible() != FALSE, c.shown);
        // Clicks the button even when it is hidden, to show that the page opens nothing in that
        // case.
        Button(Sys::IDC_IPV6_SETUP).Click();
        EXPECT_EQ(SystemPage().Ipv6Popup() != nullptr, c.shown);
        // In the case where the button is shown, the popup is still open at this point, so the
        // delete also has to cope with that.
        EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_NOTHING);
    }
}

TEST_F(SystemPageTest, StreamingSetupIsOffOnAllIpModelsBefore3605) {
    // Models 7 and 9 stay off below firmware 3605, while model 5 is enabled at 3600 already, so
    // the firmware border does not apply to it.
    struct Case {
        uint32_t model;
        uint32_t firmware;
        bool enabled;
    } cases[] = {{7, 3604, false}, {7, 3605, true}, {9, 3600, false}, {5, 3600, true}};
    for (const Case& c : cases) {
        cfg = setup_host::CEx2555SetupCfg();
        ASSERT_EQ(Create({c.model, c.firmware}), 1);
        EXPECT_EQ(Button(Sys::IDC_STREAMING_SETUP).IsWindowEnabled() != FALSE, c.enabled)
            << c.model << " " << c.firmware;
        // Ends the run without saving, so that the next case can create its own.
        DLL_DeleteSetupBaseEx2555(0);
    }
}

}  // namespace
