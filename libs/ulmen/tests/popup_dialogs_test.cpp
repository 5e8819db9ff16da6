// The System page's popups and the recording configuration dialog on their
// own: the bandwidth throttle's list and modes, the IPv6 view, and the
// configuration grid with its edits, as the pages open them.
#include "libs/ulmen/tests/ulmen_run.h"

#include "libs/ulmen/system_blocks.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/grab.h"
#include "testing/support/screenshot.h"

#include <QComboBox>
#include <QImage>
#include <QTableWidget>

namespace {

using namespace ulmen;
using namespace ulmen_test;

// The stored values do not follow the order of the list, because the two slowest rates have the
// numbers 8 and 9. Values 0 to 7 stand at position value + 2, so 4 is "2Mbps" at position 6; 8 and
// 9 stand at value - 8.
TEST(BandwidthValue, ListPositionsAndStoredValues) {
    const struct {
        int position;
        uint32_t value;
        const char16_t* text;
    } table[] = {{0, 8, u"32Kbps"}, {1, 9, u"64Kbps"}, {2, 0, u"128Kbps"}, {3, 1, u"256Kbps"}, {4, 2, u"512Kbps"},
                 {5, 3, u"1Mbps"},  {6, 4, u"2Mbps"},  {7, 5, u"5Mbps"},   {8, 6, u"10Mbps"},  {9, 7, u"100Mbps"}};
    for (const auto& row : table) {
        EXPECT_EQ(BandwidthValueAt(row.position), row.value);
        EXPECT_EQ(BandwidthPositionOf(row.value), row.position);
        EXPECT_EQ(std::u16string(kBandwidthTexts[row.position]), row.text);
    }
    // Stored 10 to 17 show position value - 8; larger values show nothing.
    EXPECT_EQ(BandwidthPositionOf(10), 2);
    EXPECT_EQ(BandwidthPositionOf(17), 9);
    EXPECT_EQ(BandwidthPositionOf(18), -1);
    EXPECT_EQ(BandwidthPositionOf(0xFFFFFFFF), -1);
}

class PopupTest : public UlmenRunTest {
protected:
    // The popup belongs to the page, so the returned reference must not be used after Close, which
    // waits until the page no longer has it.
    CBWConfDlg& OpenBandwidth() {
        Item<ui::CButton>(SystemPage(), CQuorraSystemEx2555::IDC_BANDWIDTH_SETUP).Click();
        EXPECT_NE(SystemPage().BandwidthPopup(), nullptr);
        return *SystemPage().BandwidthPopup();
    }
    CExtFComboBox& Users(CBWConfDlg& d) { return Item<CExtFComboBox>(d, CBWConfDlg::IDC_USER_LIST); }
    CExtFComboBox& Limits(CBWConfDlg& d) { return Item<CExtFComboBox>(d, CBWConfDlg::IDC_BANDWIDTH_LIST); }
    ui::CButton& Radio(CBWConfDlg& d, win::UINT id) { return Item<ui::CButton>(d, id); }
    // Serves all three popups of the page: it sends the button's command and pumps until none of
    // them is left. The page has then dealt with the result, and the caller can go on to leave or
    // save.
    void Close(ui::CDialog& d, int button) {
        d.SendMessage(win::WM_COMMAND, static_cast<win::WPARAM>(button), 0);
        ASSERT_TRUE(PumpUntil([&] {
            return !SystemPage().BandwidthPopup() && !SystemPage().StreamingPopup() && !SystemPage().Ipv6Popup();
        }));
    }
    // Gives each user slot its own number as its limit, so the value shown tells which slot was
    // read: slot 3 holds 3 and shows position 5. The limit for all is 12, which shows position 4.
    // Call it before Create, which works on this configuration.
    void PerUserSlots(uint32_t perUser) {
        // Little-endian whatever the recorder's byte order.
        cfg.SetBytes(SETUP_BLOCK_NETWORK, kBandwidthPerUserAt, std::string{static_cast<char>(perUser), 0, 0, 0});
        for (uint32_t i = 0; i < kUserSlotCount; ++i) cfg.SetU32(SETUP_BLOCK_USERS, kBlock22UserBandwidthAt + 4 * i, i);
        cfg.SetU32(SETUP_BLOCK_NETWORK, kBandwidthAllAt, 12);
    }
};

TEST_F(PopupTest, PerUserLimitsGoToTheChosenSlotOnly) {
    PerUserSlots(1);
    cfg.SetBytes(SETUP_BLOCK_USERS, kBlock22UserNameAt + 1 * kUserNameSize, "an operator with a long name!!");  // 30
    ASSERT_EQ(Create({5, 3605}), 1);
    CBWConfDlg& dlg = OpenBandwidth();
    EXPECT_EQ(Radio(dlg, CBWConfDlg::IDC_PER_USER).GetCheck(), ui::BST_CHECKED);
    EXPECT_TRUE(Users(dlg).IsWindowEnabled());
    EXPECT_EQ(Users(dlg).GetCurSel(), 0);
    EXPECT_EQ(Limits(dlg).GetCurSel(), BandwidthPositionOf(0));
    EXPECT_EQ(Users(dlg).GetLBText(0), "ADMIN");
    // Only the first 25 of the 30 characters are shown.
    EXPECT_EQ(Users(dlg).GetLBText(1), "an operator with a long n");
    EXPECT_EQ(Users(dlg).GetLBText(3), "User 03");  // a slot without a name
    testutil::SaveScreenshot(dlg.GetSafeHwnd(), "ulmen_bandwidth");

    // Choosing another user loads that slot's limit into the second list: the stored 3 becomes
    // position 5.
    Users(dlg).ChooseItem(3);
    EXPECT_EQ(Limits(dlg).GetCurSel(), BandwidthPositionOf(3));
    Limits(dlg).ChooseItem(6);  // "2Mbps"
    Close(dlg, ui::IDOK);
    // Position 6 is stored as 4. Nothing but the number of slot 3 may differ in the file, so
    // neither the other slots nor the limit for all may be written along with it.
    ExpectOnlyNumberSaved(SETUP_BLOCK_USERS, kBlock22UserBandwidthAt + 4 * 3, 4);
}

TEST_F(PopupTest, AllThenCancelLeavesThePageAndPerUserIsStoredLittleEndian) {
    PerUserSlots(1);
    ASSERT_EQ(Create({5, 3605}), 1);
    CBWConfDlg& dlg = OpenBandwidth();
    Radio(dlg, CBWConfDlg::IDC_ALL).Click();
    // Mode 0 means one limit for everyone; the user list has no part in it and is disabled.
    EXPECT_EQ(dlg.Mode(), 0u);
    EXPECT_FALSE(Users(dlg).IsWindowEnabled());
    EXPECT_EQ(Limits(dlg).GetCurSel(), 4);  // stored 12 shows position 4
    Close(dlg, ui::IDCANCEL);
    // The mode was switched in the dialog, but Cancel keeps that from the page, so leaving it
    // reports no change and there is nothing to save.
    EXPECT_FALSE(LeavePage());
    EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_NOTHING);

    // Per User on a big-endian recorder is the bytes 01 00 00 00.
    cfg = setup_host::CEx2555SetupCfg();
    ASSERT_EQ(Create({5, 3605}), 1);
    CBWConfDlg& again = OpenBandwidth();
    EXPECT_EQ(Radio(again, CBWConfDlg::IDC_ALL).GetCheck(), ui::BST_CHECKED);
    Radio(again, CBWConfDlg::IDC_PER_USER).Click();
    EXPECT_EQ(again.Mode(), 1u);
    Close(again, ui::IDOK);
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    // Only the first byte of the field may change, from 0 to 1. Written in the recorder's own
    // order, the 1 would stand three bytes further on.
    const size_t at = FieldInFile(SETUP_BLOCK_NETWORK, kBandwidthPerUserAt);
    EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{at}));
    EXPECT_EQ(Bytes(saved.begin() + at, saved.begin() + at + 4), (Bytes{1, 0, 0, 0}));
}

TEST_F(PopupTest, WithoutPerUserSupportALimitGoesToAll) {
    PerUserSlots(1);
    ASSERT_EQ(Create({5, 3603}), 1);  // IP-camera extensions from 3604 only
    CBWConfDlg& dlg = OpenBandwidth();
    EXPECT_FALSE(Radio(dlg, CBWConfDlg::IDC_PER_USER).IsWindowEnabled());
    // The configuration asks for limits per user, yet the dialog falls back to the limit for all,
    // because this firmware does not offer the other mode.
    EXPECT_EQ(Radio(dlg, CBWConfDlg::IDC_ALL).GetCheck(), ui::BST_CHECKED);
    Limits(dlg).ChooseItem(0);  // "32Kbps"
    Close(dlg, ui::IDOK);
    // Position 0 is stored as 8. The flag for limits per user keeps its 1 in the block, as no
    // second difference is allowed.
    ExpectOnlyNumberSaved(SETUP_BLOCK_NETWORK, kBandwidthAllAt, 8);
}

TEST_F(PopupTest, TheIpv6ViewShowsBlock34ReadOnly) {
    cfg.SetU32(SETUP_BLOCK_IPV6, kIpv6AutoConfigAt, 1);
    cfg.SetBytes(SETUP_BLOCK_IPV6, kIpv6AddressAt, "2001:db8::10");
    cfg.SetU32(SETUP_BLOCK_IPV6, kIpv6PrefixLengthAt, 64);
    cfg.SetBytes(SETUP_BLOCK_IPV6, kIpv6GatewayAt, "2001:db8::1");
    cfg.SetBytes(SETUP_BLOCK_IPV6, kIpv6DnsSecondaryAt, "2001:4860:4860::8888");
    ASSERT_EQ(Create({5, 3598}), 1);
    Item<ui::CButton>(SystemPage(), CQuorraSystemEx2555::IDC_IPV6_SETUP).Click();
    CIPv6ConfDlg* dlg = SystemPage().Ipv6Popup();
    ASSERT_NE(dlg, nullptr);
    CDvrCheckBox& autoBox = Item<CDvrCheckBox>(*dlg, CIPv6ConfDlg::IDC_AUTO);
    EXPECT_EQ(autoBox.GetCheck(), ui::BST_CHECKED);
    // A check box has no read-only style, so it is disabled, while the edits below stay enabled
    // and are read-only.
    EXPECT_FALSE(autoBox.IsWindowEnabled());
    // The primary DNS address was not written to the block above, so its edit has to be blank.
    const struct {
        win::UINT id;
        const char* text;
    } edits[] = {{CIPv6ConfDlg::IDC_ADDRESS, "2001:db8::10"},
                 {CIPv6ConfDlg::IDC_PREFIX_LENGTH, "64"},
                 {CIPv6ConfDlg::IDC_GATEWAY, "2001:db8::1"},
                 {CIPv6ConfDlg::IDC_DNS_PRIMARY, ""},
                 {CIPv6ConfDlg::IDC_DNS_SECONDARY, "2001:4860:4860::8888"}};
    for (const auto& e : edits) {
        CExtFlatEdit& edit = Item<CExtFlatEdit>(*dlg, e.id);
        EXPECT_EQ(edit.GetWindowText(), e.text);
        EXPECT_NE(edit.GetStyle() & ui::ES_READONLY, 0u);
    }
    testutil::SaveScreenshot(dlg->GetSafeHwnd(), "ulmen_ipv6");
    // Escape closes it as well, with wParam 0.
    Close(*dlg, ui::IDCANCEL);
    EXPECT_FALSE(LeavePage());
}

class FrameRateDialogTest : public UlmenRunTest {
protected:
    // Selecting the entry is not enough: the dialog applies its rules for the other cells when it
    // gets the edit message, which is sent by hand here. The column comes before the row in both
    // calls.
    static void Edit(CSetupFrameRateDlgEx255& dlg, int column, int row, int choice) {
        ASSERT_TRUE(dlg.Grid().SetComboCurSel(column, row, choice));
        dlg.SendMessage(WM_GRIDLIST_EDITED, static_cast<win::WPARAM>(column), row);
    }
    // Stands in for the page that owns the dialog and collects the close messages it posts.
    testutil::RecordingTarget owner;
};

TEST_F(FrameRateDialogTest, StreamingFromTheSystemPageTakesItsBlockBackOnOk) {
    // Rate number 5 is shown as "15" in the grid.
    for (uint32_t c = 0; c < 16; ++c) cfg.SetU32(SETUP_BLOCK_STREAMING, kStreamFrameRateAt + 4 * c, 5);
    ASSERT_EQ(Create({5, 3605}), 1);
    Item<ui::CButton>(SystemPage(), CQuorraSystemEx2555::IDC_STREAMING_SETUP).Click();
    CSetupFrameRateDlgEx255* dlg = SystemPage().StreamingPopup();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetWindowText(), "Network Streaming");
    // Profiles on model 5: 8 analog and 8 IP rows, profile in column 4.
    ASSERT_EQ(dlg->Grid().RowCountGet(), 16);
    ASSERT_EQ(dlg->Grid().ColumnCountGet(), 5);
    // Channel numbers start at 1 and are padded with a blank, so row 8 reads " 9".
    EXPECT_EQ(dlg->Grid().GetCellText(0, 8), " 9");
    EXPECT_EQ(dlg->Grid().GetCellText(3, 0), "15");

    // The user picks "704*480" for channel 1 in the cell's drop-down.
    QTableWidget* table = dlg->Grid().GetTable();
    // Qt's model takes the row first, the grid's own calls take the column first: this is row 0,
    // column 1, the cell read below as (1, 0).
    const QModelIndex index = table->model()->index(0, 1);
    table->setCurrentIndex(index);
    // The combo box exists only while the cell is being edited; it is then found among the
    // children of the viewport.
    table->edit(index);
    auto* combo = table->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // Setting the index in code does not emit activated, which Qt sends only for a choice by the
    // user, so the signal is emitted by hand.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    ASSERT_TRUE(PumpUntil([&] { return dlg->Grid().GetCellText(3, 0) == "3"; }));
    // At stream level 1 (feature word A) the highest resolution offers two rates: 15 fps became 3.
    EXPECT_EQ(dlg->Grid().GetCellText(1, 0), "704*480");
    EXPECT_EQ(dlg->Grid().GetCellText(3, 0), "3");
    EXPECT_EQ(dlg->Grid().GetCellText(1, 1), "352*240");  // model 5: the row alone

    const QString png = QString::fromStdString(work.path()) + "/streaming.png";
    ASSERT_TRUE(ui::Grab(dlg->GetSafeHwnd(), png));
    const QImage shot(png);
    EXPECT_EQ(shot.width(), 720);
    testutil::SaveScreenshot(dlg->GetSafeHwnd(), "ulmen_streaming");

    dlg->SendMessage(win::WM_COMMAND, ui::IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return SystemPage().StreamingPopup() == nullptr; }));
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    const size_t resolution = FieldInFile(SETUP_BLOCK_STREAMING, kStreamResolutionAt);
    const size_t rate = FieldInFile(SETUP_BLOCK_STREAMING, kStreamFrameRateAt);
    // The numbers are big-endian and below 256, so a change shows in the last byte of each, at
    // offset 3. Channel 1 is the first entry of both fields and needs no further offset. The rate
    // went from 5 to 1, that is from "15" to "3".
    EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{resolution + 3, rate + 3}));
    EXPECT_EQ(win::LoadBE32(saved.data() + rate), 1u);
}

TEST_F(FrameRateDialogTest, ModelFourNormalRecordingAsTheRecordPageOpensIt) {
    cfg = setup_host::CEx2555SetupCfg();
    ASSERT_EQ(Create({4, 3605, 16}), 1);  // 14 analog channels
    Bytes block = cfg.Block(4);
    // Puts rate number 6, shown as "30", into every section for all 14 channels. The rate stands 8
    // bytes into a record.
    for (uint32_t c = 0; c < 14; ++c)
        for (size_t s = 0; s < kRecConfigSections; ++s)
            win::StoreBE32(
                block.data() + kRecConfigSectionsAt + s * kRecConfigSectionSize + c * kRecConfigRecordSize + 8, 6);
    // Kept for comparison after the pass with Cancel. That pass comes first and must leave the
    // block as it was, so the pass with OK starts from the same values.
    const Bytes ownersBlock = block;

    for (int button : {ui::IDCANCEL, ui::IDOK}) {
        SCOPED_TRACE(button);
        auto dlg = std::make_unique<CSetupFrameRateDlgEx255>(CUlmenApp::Get(), nullptr, FRAMERATE_KIND_NORMAL, 4);
        dlg->SetConfigBlock(block.data());
        dlg->SetOwner(owner.GetSafeHwnd());
        ASSERT_TRUE(dlg->CreatePopup());
        EXPECT_EQ(dlg->GetWindowText(), "Normal Recording Configruation");
        ASSERT_EQ(dlg->Grid().RowCountGet(), 14);
        // "704*480" on channel 6 sets channels 5 to 8 and lowers their rates to 7.5.
        Edit(*dlg, 1, 5, 2);
        // Channels are grouped in fours: channel 6 is row 5, so rows 4 to 7 follow it and the
        // other ten keep their values.
        for (int row = 0; row < 14; ++row) {
            const bool group = row >= 4 && row <= 7;
            EXPECT_EQ(dlg->Grid().GetCellText(1, row), group ? "704*480" : "352*240") << row;
            EXPECT_EQ(dlg->Grid().GetCellText(3, row), group ? "7.5" : "30") << row;
        }
        // The owner keeps its messages over both passes, so the wait is for one more than were
        // there before.
        const size_t before = owner.Count(WM_FRAMERATE_CLOSED);
        dlg->SendMessage(win::WM_COMMAND, static_cast<win::WPARAM>(button), 0);
        ASSERT_TRUE(owner.WaitFor(WM_FRAMERATE_CLOSED, before + 1));
        EXPECT_EQ(owner.Of(WM_FRAMERATE_CLOSED).back().wParam, button == ui::IDOK ? 1u : 0u);
        // The dialog stays until its owner deletes it.
        EXPECT_TRUE(dlg->IsWindowVisible());
        EXPECT_TRUE(dlg->HasClosed());
        // The dialog hands over its result only through this call. Cancel leaves it out, and the
        // comparison below then shows that the edit did not go through the pointer given to
        // SetConfigBlock.
        if (button == ui::IDOK) dlg->GetConfigBlock(block.data());
        dlg.reset();
        if (button == ui::IDCANCEL) {
            EXPECT_EQ(block, ownersBlock);
        }
    }
    // OK aligned the sensor, motion, instant/panic and text records.
    for (uint32_t c = 4; c < 8; ++c)
        for (size_t s = 1; s < kRecConfigSections; ++s) {
            // Section 0 is the one edited in the grid, so the loop starts at 1 to look at those
            // that had to follow it.
            const uint8_t* record =
                block.data() + kRecConfigSectionsAt + s * kRecConfigSectionSize + c * kRecConfigRecordSize;
            EXPECT_EQ(win::LoadBE32(record), 2u) << s << " " << c;
            // Rate number 3 is the "7.5" shown in the grid, down from 6.
            EXPECT_EQ(win::LoadBE32(record + 8), 3u) << s << " " << c;
        }
}

TEST_F(FrameRateDialogTest, PostAlarmEntriesFollowTheFirmware) {
    for (uint32_t firmware : {3597u, 3598u}) {
        SCOPED_TRACE(firmware);
        cfg = setup_host::CEx2555SetupCfg();
        ASSERT_EQ(Create({5, firmware}), 1);
        CSetupFrameRateDlgEx255 dlg(CUlmenApp::Get(), nullptr, FRAMERATE_KIND_SENSOR, 5);
        Bytes block = cfg.Block(4);
        dlg.SetConfigBlock(block.data());
        ASSERT_TRUE(dlg.CreatePopup());
        // Firmware 3598 adds seven longer times, which take the list from "10 Min" up to "6 Hour".
        const int count = firmware >= 3598 ? 17 : 10;
        auto* cell = dynamic_cast<CDvrGridCellComboBox*>(dlg.Grid().GridCellGet(5, 0));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetCount(), count);
        EXPECT_EQ(cell->GetEntry(count - 1), firmware >= 3598 ? "6 Hour" : "10 Min");
        EXPECT_EQ(dlg.Grid().GetCellText(4, 0), "OFF");
        DLL_DeleteSetupBaseEx2555(0);
    }
}

TEST_F(FrameRateDialogTest, StreamingOnAllIpModelsHasTheSmallTemplate) {
    ASSERT_EQ(Create({7, 3605}), 1);
    CSetupFrameRateDlgEx255 dlg(CUlmenApp::Get(), nullptr, FRAMERATE_KIND_STREAM, 7);
    Bytes block = cfg.Block(SETUP_BLOCK_STREAMING);
    // A streaming dialog gets its block through SetStreamBlock, where the recording kinds above
    // use SetConfigBlock; both are called before CreatePopup.
    dlg.SetStreamBlock(block.data());
    ASSERT_TRUE(dlg.CreatePopup());
    win::RECT rc{};
    dlg.GetClientRect(&rc);
    EXPECT_EQ(ui::RectWidth(rc), 372);
    EXPECT_EQ(ui::RectHeight(rc), 419);
    // Model 5 has five columns in the same dialog; here the ones for resolution and rate are gone,
    // while all 16 channels keep their rows.
    EXPECT_EQ(dlg.Grid().ColumnCountGet(), 2);  // channel and profile
    EXPECT_EQ(dlg.Grid().RowCountGet(), 16);
}

}  // namespace
