// The Event page in a run: the ATM/POS fields of each input channel, the
// lists' stored codes, the all-IP rules, the SNMP gate and layout, and the
// pop-up slots (one at a time, taken back on OK, dropped by Cancel, by
// leaving the page and by closing the run).
#include "libs/ulmen/tests/ulmen_page_fixture.h"

#include "libs/ulmen/event_emergency_dlg.h"
#include "libs/ulmen/event_mail_conf_dlg.h"
#include "libs/ulmen/output_conf_dlg.h"
#include "libs/ulmen/quorra_event_ex2555.h"
#include "libs/ulmen/setup_grid_list_dlg.h"
#include "libs/ulmen/snmp_conf_dlg.h"
#include "libs/ulmen/ulmen_text.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using P = CQuorraEventEx2555;

// Tests seed cfg first, since Open is what shows it on the page, then drive the controls by id.
// Working() reads the page's own blocks while it is up, and ImageBlock, read after Leave(), shows
// what the page handed back.
class EventPageTest : public UlmenPageTest {
protected:
    void SetUp() override {
        UlmenPageTest::SetUp();
        // Sixteen names are stored, "CAM 1" for c = 0 up to "CAM 16", so a list that offers fewer
        // channels shows its own limit and not a lack of names.
        for (size_t c = 0; c < 16; ++c)
            cfg.SetBytes(SETUP_BLOCK_CHANNELS, kBlock1ChannelNameAt + kChannelNameSize * c,
                         "CAM " + std::to_string(c + 1));
    }
    // Channels count from 0 here: StartAt(3) belongs to the channel named "CAM 4". Each text kind
    // is a run of fixed-width fields, one per channel.
    static size_t StartAt(size_t c) { return kAtmPosStartAt + kAtmPosTextSize * c; }
    static size_t EndAt(size_t c) { return kAtmPosEndAt + kAtmPosTextSize * c; }
    static size_t IgnoreAt(size_t c) { return kAtmPosIgnoreAt + kAtmPosTextSize * c; }

    // The reference cast throws if the page has another type, so a mix-up ends the test here
    // instead of yielding a bad object.
    P& EventPage() { return dynamic_cast<P&>(Page(PAGE_EVENT)); }
    ui::CComboBox& List(int id) { return Control<ui::CComboBox>(PAGE_EVENT, id); }
    ui::CEdit& Edit(int id) { return Control<ui::CEdit>(PAGE_EVENT, id); }
    ui::CButton& Button(int id) { return Control<ui::CButton>(PAGE_EVENT, id); }
    bool Enabled(int id) { return Control<ui::CWnd>(PAGE_EVENT, id).IsWindowEnabled() != FALSE; }
    void Press(int slot) { Button(P::PopupButtonId(slot)).Click(); }
    void Leave() { DLL_QuorraSwitchEx2555(PAGE_USER, 0); }
    // Waits until the slot has been emptied by its close message.
    bool SlotEmptied(int slot) {
        // Pop-ups close through a posted step, so the slot may still be filled right after OK or
        // Cancel. Messages are pumped until it is empty or the wait runs out, which gives false;
        // callers assert on the result before going on.
        return win::PumpWaitFor([&] { return EventPage().Popup(slot) == nullptr; }, 2000) != 0;
    }
    // Returns raw bytes, NULs included, so comparisons also cover the terminator and the padding.
    // The range at to at + width must lie inside the block, as the iterators are not checked.
    std::string Field(const Bytes& block, size_t at, size_t width = kAtmPosTextSize) {
        return std::string(block.begin() + static_cast<ptrdiff_t>(at),
                           block.begin() + static_cast<ptrdiff_t>(at + width));
    }
    // A copy of the block, so the result stays as it was even if the page changes its working data
    // afterwards.
    Bytes Working(uint32_t id) {
        const CPageBlocks& blocks = EventPage().Blocks();
        return Bytes(blocks.Working(id), blocks.Working(id) + blocks.Size(id));
    }
};

TEST_F(EventPageTest, TheAtmPosFieldsFollowTheInputChannel) {
    // Gives the neighbour of the edited channel a text of its own, so that the switch below has
    // something different to load.
    cfg.SetBytes(SETUP_BLOCK_ATMPOS, StartAt(3), "C3START");
    Open(PAGE_EVENT);
    ui::CComboBox& channel = List(P::IDC_INPUT_CHANNEL);
    // Only the first eight of the sixteen names are expected.
    EXPECT_EQ(Texts(channel),
              (std::vector<QString>{"CAM 1", "CAM 2", "CAM 3", "CAM 4", "CAM 5", "CAM 6", "CAM 7", "CAM 8"}));
    EXPECT_EQ(channel.GetCurSel(), 0);
    for (int id : {P::IDC_TRAN_START, P::IDC_TRAN_END, P::IDC_IGNORE}) {
        EXPECT_EQ(Edit(id).GetLimitText(), 50u);
        EXPECT_FALSE(Edit(id).IsImeEnabled());
    }

    channel.ChooseItem(2);
    Edit(P::IDC_TRAN_START).SetWindowText("BEGIN");
    Edit(P::IDC_IGNORE).SetWindowText("#");
    List(P::IDC_DELIMITER).SetCurSel(1);
    List(P::IDC_TIME_OUT).SetCurSel(6);
    List(P::IDC_RELAY_OUT).SetCurSel(2);
    // Nothing saves the edits explicitly: choosing another channel has to store the fields of
    // channel 2 before it shows those of channel 3.
    channel.ChooseItem(3);
    EXPECT_EQ(Edit(P::IDC_TRAN_START).GetWindowText(), "C3START");
    // Channel 3 has no time-out set, so a 6 here would be left over from channel 2.
    EXPECT_EQ(List(P::IDC_TIME_OUT).GetCurSel(), 0);
    channel.ChooseItem(2);
    EXPECT_EQ(EventPage().CurrentInputChannel(), 2);
    EXPECT_EQ(Edit(P::IDC_TRAN_START).GetWindowText(), "BEGIN");
    EXPECT_EQ(List(P::IDC_TIME_OUT).GetCurSel(), 6);

    Leave();
    const Bytes block = ImageBlock(SETUP_BLOCK_ATMPOS);
    // The offset of channel 2's start text is written out rather than taken from StartAt(2), so a
    // wrong layout constant cannot hide by being used on both sides. The explicit length 6 keeps
    // the NUL in the expected string.
    EXPECT_EQ(Field(block, kSetupBlockHeadSize + 268, 6), std::string("BEGIN\0", 6));
    EXPECT_EQ(Field(block, IgnoreAt(2), 2), std::string("#\0", 2));
    // Codes are 32-bit values, one per channel, so channel 2 sits 2 * 4 = 8 bytes into each array.
    EXPECT_EQ(U32(block, kAtmPosDelimiterAt + 8), 1u);
    EXPECT_EQ(U32(block, kAtmPosTimeOutAt + 8), 6u);
    EXPECT_EQ(U32(block, kAtmPosRelayAt + 8), 2u);
    EXPECT_EQ(Field(block, StartAt(3), 8), std::string("C3START\0", 8));
}

TEST_F(EventPageTest, AVisitWithoutEditsChangesNothing) {
    // Texts with bytes after their NUL and one filling its field, codes in
    // their lists, check fields holding 2.
    cfg.SetBytes(SETUP_BLOCK_ATMPOS, StartAt(0), std::string("AB\0junk", 7));
    // No NUL at all: the text ends only where the field does. It is also longer than the 50
    // characters the edit accepts from typing, yet must be shown whole.
    cfg.SetBytes(SETUP_BLOCK_ATMPOS, EndAt(1), std::string(kAtmPosTextSize, 'E'));
    // Offset 4 is channel 1, and 11 is the last index of the twelve time-out entries.
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosTimeOutAt + 4, 11);
    cfg.SetU32(SETUP_BLOCK_SEQUENCE, kSequenceEventPopupAt, 4);
    // A 2 is neither plain off nor plain on, so a page that rewrote its checks as 0 or 1 would
    // alter the block.
    cfg.SetU32(SETUP_BLOCK_NOTIFY, kNotifyDiskFullAt, 2);
    cfg.SetU32(SETUP_BLOCK_BUZZER, kBuzzerTextAt, 2);
    Open(PAGE_EVENT);
    // Going to channel 1 and back runs the store and load steps with no edits, which must not lose
    // the bytes behind the NUL in channel 0.
    List(P::IDC_INPUT_CHANNEL).ChooseItem(1);
    EXPECT_EQ(Edit(P::IDC_TRAN_END).GetWindowText(), QString(kAtmPosTextSize, 'E'));
    List(P::IDC_INPUT_CHANNEL).ChooseItem(0);
    EXPECT_EQ(Edit(P::IDC_TRAN_START).GetWindowText(), "AB");
    Leave();
    // Applying is asked for, so this result means that no difference was found.
    EXPECT_EQ(Delete(true), SETUP_DELETE_NOTHING);
    EXPECT_TRUE(modal.boxes.empty());
}

TEST_F(EventPageTest, DoubleByteTextIsCutOnACharacterBoundary) {
    ScopedAnsiCodePage ansi("CP949");
    Open(PAGE_EVENT);
    // U+AC00 takes two bytes, B0 A1, in CP949, so the character count passes the edit's limit
    // while the byte count is twice as large.
    Edit(P::IDC_TRAN_END).SetWindowText(QString(50, QChar(0xAC00)));  // 100 bytes in CP949
    Leave();
    const Bytes block = ImageBlock(SETUP_BLOCK_ATMPOS);
    std::string expected;
    // 25 characters of two bytes fill 50 bytes; the 2 NULs and the remaining size - 52 zeros then
    // complete the field exactly.
    for (int i = 0; i < 25; ++i) expected += "\xB0\xA1";
    expected += std::string(2, '\0');
    EXPECT_EQ(Field(block, EndAt(0)), expected + std::string(kAtmPosTextSize - 52, '\0'));
}

TEST_F(EventPageTest, ListsShowTheirEntriesAndStoredCodesOutsideThem) {
    // Channel 0 in the lists, channel 1 and the event pop-up outside them.
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosDelimiterAt, 1);
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosTimeOutAt, 11);
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosRelayAt, 4);
    // Each code for channel 1 is one past the last entry: 2 for two delimiters, 12 for twelve
    // time-outs, 5 for OFF plus four relays.
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosDelimiterAt + 4, 2);
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosTimeOutAt + 4, 12);
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosRelayAt + 4, 5);
    cfg.SetU32(SETUP_BLOCK_SEQUENCE, kSequenceEventPopupAt, 5);
    // Six relays are described, yet the relay list is expected to end at 04.
    Describe("channels=16,audio=4,video=0,model=5,sensors=16,relays=6,firmware=3605");
    Open(PAGE_EVENT);
    // Expected texts come from the same language lookup with the same fallbacks, so the test does
    // not depend on the language in use.
    const QString off = LangText(App(), u"SETUP_CONTENTS", u"ID_CONTENTS_OFF", u"OFF");
    const QString sec = LangText(App(), u"SETUP_CONTENTS", u"ID_CONTENTS_SEC", u"Sec");
    const QString min = LangText(App(), u"SETUP_CONTENTS", u"ID_CONTENTS_MIN", u"Min");
    EXPECT_EQ(Texts(List(P::IDC_TIME_OUT)),
              (std::vector<QString>{off, "10 " + sec, "20 " + sec, "30 " + sec, "40 " + sec, "50 " + sec, "01 " + min,
                                    "02 " + min, "03 " + min, "05 " + min, "10 " + min, "15 " + min}));
    EXPECT_EQ(Texts(List(P::IDC_RELAY_OUT)), (std::vector<QString>{off, "01", "02", "03", "04"}));
    EXPECT_EQ(Texts(List(P::IDC_DELIMITER)),
              (std::vector<QString>{LangText(App(), u"SETUP_EVENT", u"ID_EVENT_CARRIAGE", u"CARRIAGE RETURN"),
                                    LangText(App(), u"SETUP_EVENT", u"ID_EVENT_LINE", u"LINE FEED")}));
    EXPECT_EQ(List(P::IDC_SPOT_MONITOR).GetCount(), 5);

    EXPECT_EQ(List(P::IDC_DELIMITER).GetCurSel(), 1);
    EXPECT_EQ(List(P::IDC_TIME_OUT).GetCurSel(), 11);
    EXPECT_EQ(List(P::IDC_RELAY_OUT).GetCurSel(), 4);
    EXPECT_EQ(List(P::IDC_SPOT_MONITOR).GetCurSel(), -1);
    List(P::IDC_INPUT_CHANNEL).ChooseItem(1);
    // Codes without an entry leave the lists with no selection, rather than falling back to the
    // first entry.
    for (int id : {P::IDC_DELIMITER, P::IDC_TIME_OUT, P::IDC_RELAY_OUT}) EXPECT_EQ(List(id).GetCurSel(), -1) << id;

    Leave();
    const Bytes block = ImageBlock(SETUP_BLOCK_ATMPOS);
    EXPECT_EQ(U32(block, kAtmPosTimeOutAt), 11u);
    // No selection is -1, stored as 0xFFFFFFFF. Showing an out-of-list code and leaving the page
    // therefore replaces it, while channel 0 keeps its 11.
    for (size_t at : {kAtmPosDelimiterAt, kAtmPosTimeOutAt, kAtmPosRelayAt})
        EXPECT_EQ(U32(block, at + 4), 0xFFFFFFFFu) << at;
    EXPECT_EQ(U32(ImageBlock(SETUP_BLOCK_SEQUENCE), kSequenceEventPopupAt), 0xFFFFFFFFu);
}

TEST_F(EventPageTest, AllIpRecordersKeepTheirAtmPosPopupTextAndLossFields) {
    cfg.SetBytes(SETUP_BLOCK_ATMPOS, StartAt(0), "KEEP");
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosTimeOutAt, 3);
    cfg.SetU32(SETUP_BLOCK_SEQUENCE, kSequenceEventPopupAt, 2);
    for (size_t at : {kNotifyTextAt, kNotifyVideoLossAt}) cfg.SetU32(SETUP_BLOCK_NOTIFY, at, 1);
    cfg.SetU32(SETUP_BLOCK_BUZZER, kBuzzerTextAt, 1);
    Describe("channels=16,audio=4,video=0,model=7,sensors=16,relays=4,firmware=3605");
    Open(PAGE_EVENT);
    // The lists stay empty on this model, so reading them back would store -1 over the seeded
    // codes. The page has to skip these fields when it writes.
    EXPECT_EQ(List(P::IDC_INPUT_CHANNEL).GetCount(), 0);
    for (int id : {P::IDC_DELIMITER, P::IDC_TIME_OUT, P::IDC_RELAY_OUT}) EXPECT_EQ(List(id).GetCount(), 0) << id;
    for (int id :
         {P::IDC_INPUT_CHANNEL, P::IDC_TRAN_START, P::IDC_TRAN_END, P::IDC_IGNORE, P::IDC_DELIMITER, P::IDC_TIME_OUT,
          P::IDC_RELAY_OUT, P::IDC_SPOT_MONITOR, P::IDC_NOTIFY_TEXT, P::IDC_NOTIFY_LOSS, P::IDC_BUZZER_TEXT})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(P::IDC_NOTIFY_SENSOR));

    // A change elsewhere makes the page write its blocks.
    Button(P::IDC_NOTIFY_SENSOR).Click();
    Button(P::IDC_BUZZER_SYSTEM).Click();
    Leave();
    // Whole blocks are compared with the seed, so a change to any byte would show, not just to the
    // seeded fields.
    EXPECT_EQ(ImageBlock(SETUP_BLOCK_ATMPOS), cfg.Block(SETUP_BLOCK_ATMPOS));
    EXPECT_EQ(ImageBlock(SETUP_BLOCK_SEQUENCE), cfg.Block(SETUP_BLOCK_SEQUENCE));
    const Bytes notify = ImageBlock(SETUP_BLOCK_NOTIFY);
    EXPECT_EQ(U32(notify, kNotifySensorAt), 1u);
    EXPECT_EQ(U32(notify, kNotifyTextAt), 1u);
    EXPECT_EQ(U32(notify, kNotifyVideoLossAt), 1u);
    const Bytes buzzer = ImageBlock(SETUP_BLOCK_BUZZER);
    EXPECT_EQ(U32(buzzer, kBuzzerSystemAt), 1u);
    EXPECT_EQ(U32(buzzer, kBuzzerTextAt), 1u);
}

TEST_F(EventPageTest, SnmpSettingsFollowTheFirmwareAndBlock33) {
    // withBlock tells whether the setup holds the SNMP block, and snmp is the expected outcome.
    // The last case has firmware above that of a passing case with the same model, so only the
    // absent block can turn SNMP off.
    struct Case {
        const char* device;
        bool withBlock;
        bool snmp;
    } cases[] = {
        {"channels=16,model=5,relays=4,firmware=3600", true, false},
        {"channels=16,model=5,relays=4,firmware=3601", true, true},
        {"channels=8,model=3,relays=4,firmware=3602", true, false},
        {"channels=8,model=4,relays=4,firmware=3603", true, true},
        {"channels=16,model=5,relays=4,firmware=3605", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Ends the run of the previous case, since each case needs its own device description and
        // setup.
        if (App().RunOpen()) Delete(false);
        // Remove changes the shared cfg, so a full copy is kept and put back once the page is
        // open; otherwise later cases would lack the block too.
        setup_host::CEx2555SetupCfg withSnmp = cfg;
        if (!c.withBlock) cfg.Remove(SETUP_BLOCK_SNMP);
        Describe(c.device);
        Open(PAGE_EVENT);
        cfg = withSnmp;
        EXPECT_EQ(EventPage().HasSnmp(), c.snmp);
        EXPECT_EQ(EventPage().Blocks().Has(SETUP_BLOCK_SNMP), c.snmp);
        for (win::UINT id : {win::UINT{P::IDC_SNMP_BOX}, P::PopupButtonId(P::POPUP_SNMP)})
            EXPECT_EQ(Control<ui::CWnd>(PAGE_EVENT, static_cast<int>(id)).IsWindowVisible() != FALSE, c.snmp) << id;
        win::RECT buzzer{};
        // GetWindowRect answers in screen coordinates, which must be converted to the page's
        // before comparing with the layout constants.
        Control<ui::CWnd>(PAGE_EVENT, P::IDC_BUZZER_BOX).GetWindowRect(&buzzer);
        EventPage().ScreenToClient(&buzzer);
        EXPECT_EQ(buzzer.bottom, c.snmp ? P::kBuzzerBottomWithSnmp : P::kBuzzerBottomWithoutSnmp);

        // The button is clicked even where it is hidden, so the page itself must refuse to open
        // the pop-up.
        Press(P::POPUP_SNMP);
        EXPECT_EQ(EventPage().Popup(P::POPUP_SNMP) != nullptr, c.snmp);
        Leave();
        // Depends on withBlock, not on snmp: a block that the page does not take up still has to
        // remain in the image.
        EXPECT_EQ(ImageBlock(SETUP_BLOCK_SNMP).empty(), !c.withBlock);
    }
}

TEST_F(EventPageTest, OnePopupAtATimeTakenBackOnlyOnOk) {
    Open(PAGE_EVENT);
    // Mail open: the sensor button does nothing; Cancel leaves block 18.
    Press(P::POPUP_MAIL);
    // The cast gives null both for an empty slot and for a dialog of another type; the assert
    // stops the test before the pointer is used.
    auto* mail = dynamic_cast<CEventMailConfDlg*>(EventPage().Popup(P::POPUP_MAIL));
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->IsWindowVisible());
    Press(P::POPUP_SENSOR);
    EXPECT_EQ(EventPage().Popup(P::POPUP_SENSOR), nullptr);
    // Gives Cancel an edit to discard; without it the block would match the seed either way.
    dynamic_cast<ui::CEdit*>(mail->GetDlgItem(CEventMailConfDlg::IDC_SERVER))->SetWindowText("smtp.example.org");
    mail->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0);
    ASSERT_TRUE(SlotEmptied(P::POPUP_MAIL));
    EXPECT_EQ(Working(SETUP_BLOCK_MAIL), cfg.Block(SETUP_BLOCK_MAIL));

    // The sensor dialog: a choice, then Cancel leaves block 9; OK takes it.
    for (bool ok : {false, true}) {
        Press(P::POPUP_SENSOR);
        auto* sensor = dynamic_cast<CSetupGridListDlg*>(EventPage().Popup(P::POPUP_SENSOR));
        ASSERT_NE(sensor, nullptr);
        sensor->Grid().SetComboCurSel(CSetupGridListDlg::COL_TYPE, 2, 1);
        // The selection is set from code, so the dialog is told about the changed cell (column,
        // then row 2) by message.
        sensor->SendMessage(WM_GRIDLIST_CELL_CHANGED, CSetupGridListDlg::COL_TYPE, 2);
        sensor->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ok ? ui::IDOK : ui::IDCANCEL, ui::BN_CLICKED), 0);
        ASSERT_TRUE(SlotEmptied(P::POPUP_SENSOR));
        EXPECT_EQ(U32(Working(SETUP_BLOCK_SENSOR), kSetupBlockHeadSize + 76), ok ? 1u : 0u);
    }

    // Leaving the page drops an open pop-up with its edits.
    Press(P::POPUP_EMERGENCY);
    auto* emergency = EventPage().Popup(P::POPUP_EMERGENCY);
    ASSERT_NE(emergency, nullptr);
    dynamic_cast<ui::CEdit*>(emergency->GetDlgItem(static_cast<int>(CEventEmergencyDlg::kHostIds[0])))
        ->SetWindowText("lost");
    // The emergency pointer must not be used after this call, as leaving the page empties the
    // slot.
    Leave();
    EXPECT_EQ(EventPage().Popup(P::POPUP_EMERGENCY), nullptr);
    EXPECT_EQ(ImageBlock(SETUP_BLOCK_EMERGENCY), cfg.Block(SETUP_BLOCK_EMERGENCY));
    // The sensor choice accepted with OK earlier reaches the image in the same step that drops the
    // emergency edit.
    EXPECT_EQ(U32(ImageBlock(SETUP_BLOCK_SENSOR), kSetupBlockHeadSize + 76), 1u);

    // So does closing the run without applying.
    DLL_QuorraSwitchEx2555(PAGE_EVENT, 0);
    Press(P::POPUP_OUTPUT);
    ASSERT_NE(EventPage().Popup(P::POPUP_OUTPUT), nullptr);
    EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    EXPECT_EQ(EventPage().Popup(P::POPUP_OUTPUT), nullptr);
}

TEST_F(EventPageTest, ThePageOnScreen) {
    cfg.SetBytes(SETUP_BLOCK_ATMPOS, StartAt(0), "TRANSACTION");
    cfg.SetBytes(SETUP_BLOCK_ATMPOS, EndAt(0), "TOTAL");
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosTimeOutAt, 2);
    cfg.SetU32(SETUP_BLOCK_ATMPOS, kAtmPosRelayAt, 1);
    cfg.SetU32(SETUP_BLOCK_SEQUENCE, kSequenceEventPopupAt, 4);
    for (size_t at : {kNotifySensorAt, kNotifyDiskFullAt, kNotifyPowerAt}) cfg.SetU32(SETUP_BLOCK_NOTIFY, at, 1);
    cfg.SetU32(SETUP_BLOCK_BUZZER, kBuzzerSensorAt, 1);
    Open(PAGE_EVENT);
    // Lets pending messages run, so the window is painted before it is captured.
    Pump();
    EXPECT_TRUE(EventPage().IsWindowVisible());
    EXPECT_EQ(EventPage().GetDlgItemText(P::IDC_ATMPOS_BOX),
              LangText(App(), u"SETUP_EVENT", u"ID_EVENT_ATMPOS_FORMAT", u"ATM/POS Data Format"));
    EXPECT_EQ(Button(P::IDC_NOTIFY_SENSOR).GetCheck(), ui::BST_CHECKED);
    testutil::SaveScreenshot(host.GetSafeHwnd(), "ulmen-event-page");
    // The pop-up is a window of its own, so it gets a separate picture.
    Press(P::POPUP_SENSOR);
    Pump();
    testutil::SaveScreenshot(EventPage().Popup(P::POPUP_SENSOR)->GetSafeHwnd(), "ulmen-event-sensor-popup");
}

}  // namespace
