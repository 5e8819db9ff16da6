// The output dialog on its copy of block 14: which alarm lists the firmware
// and the model give, the relay entries, stored values outside the lists,
// and what OK and Cancel hand back.
#include "libs/ulmen/tests/popup_dialog_fixture.h"

#include "libs/ulmen/output_conf_dlg.h"
#include "libs/ulmen/ulmen_text.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using O = COutputConfDlg;

// Entry i of this array belongs to entry i of kAlarmFields, and the expected states in the first
// test follow the same order. A new alarm has to be added at the same place in all three.
constexpr int kAlarmLists[] = {O::IDC_SYSTEM_OUT, O::IDC_HDD_FAIL_OUT, O::IDC_VIDEO_LOSS_OUT, O::IDC_FAN_FAIL_OUT};
constexpr size_t kAlarmFields[] = {kOutputSystemAlarmAt, kOutputHddFailAt, kOutputVideoLossAt, kOutputFanFailAt};

class OutputDialogTest : public PopupDialogTest<O> {
protected:
    void SetUp() override {
        PopupDialogTest::SetUp();
        // All fields start at 1, a value the first test never selects: it picks 0 for the
        // relay-off list and 3 for the alarm lists. A field that still holds 1 after OK was
        // therefore not written.
        cfg.SetU32(SETUP_BLOCK_OUTPUT, kOutputRelayOffAt, 1);
        for (size_t at : kAlarmFields) cfg.SetU32(SETUP_BLOCK_OUTPUT, at, 1);
    }
    void Open(const std::string& description) { OpenDialog(SETUP_BLOCK_OUTPUT, description); }
};

// On model 5 the three further alarm lists appear with firmware 3598, and the fan list is gone
// again at 3601. At 3605 model 6 has all of them, while model 7 keeps only the one for disk
// failure.
TEST_F(OutputDialogTest, TheFirmwareAndTheModelGiveTheAlarmLists) {
    struct Case {
        const char* device;
        bool hdd, loss, fan;
    } cases[] = {
        {"model=5,firmware=3597,relays=4", false, false, false}, {"model=5,firmware=3598,relays=4", true, true, true},
        {"model=5,firmware=3601,relays=4", true, true, false},   {"model=6,firmware=3605,relays=4", true, true, true},
        {"model=7,firmware=3605,relays=4", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Open(c.device);
        const bool enabled[] = {true, c.hdd, c.loss, c.fan};
        EXPECT_EQ(dialog->FanFailAllowed(), c.fan);
        EXPECT_TRUE(Enabled(O::IDC_RELAY_OFF));
        // Entry 3 is selected on the disabled lists too. They are empty, so the selection must not
        // reach the block, and their fields are expected to keep 1. An enabled list has five
        // entries: the one for none and four relays.
        for (size_t i = 0; i < std::size(kAlarmLists); ++i) {
            EXPECT_EQ(Enabled(kAlarmLists[i]), enabled[i]) << i;
            EXPECT_EQ(List(kAlarmLists[i]).GetCount(), enabled[i] ? 5 : 0) << i;  // a disabled list stays empty
            List(kAlarmLists[i]).SetCurSel(3);
        }
        EXPECT_EQ(List(O::IDC_RELAY_OFF).GetLBText(1),
                  LangText(App(), u"SETUP_CONTENTS", u"ID_CONTENTS_ALARM_POST", u"Post Alarm Time"));
        List(O::IDC_RELAY_OFF).SetCurSel(0);
        Ok();
        EXPECT_EQ(Closed(), 1);
        EXPECT_FALSE(dialog->IsWindowVisible());
        // Only the lists that exist are written.
        EXPECT_EQ(TakenU32(kOutputRelayOffAt), 0u);
        for (size_t i = 0; i < std::size(kAlarmFields); ++i)
            EXPECT_EQ(TakenU32(kAlarmFields[i]), enabled[i] ? 3u : 1u) << i;
    }
}

// Two relays give two entries after "NONE", six are cut to four, and without relays "NONE" stands
// alone.
TEST_F(OutputDialogTest, AtMostFourRelayOutputsAreOffered) {
    struct Case {
        const char* device;
        std::vector<QString> relays;
    } cases[] = {
        {"model=6,firmware=3605,relays=2", {"01", "02"}},
        {"model=6,firmware=3605,relays=6", {"01", "02", "03", "04"}},
        {"model=6,firmware=3605,relays=0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Open(c.device);
        std::vector<QString> entries{LangText(App(), u"SETUP_CONTENTS", u"ID_CONTENTS_NONE", u"NONE")};
        entries.insert(entries.end(), c.relays.begin(), c.relays.end());
        for (int id : kAlarmLists) EXPECT_EQ(Texts(List(id)), entries) << id;
    }
}

TEST_F(OutputDialogTest, StoredValuesOutsideTheListsAndCancel) {
    // A value below 5 that its list lacks leaves nothing selected, and OK then stores -1 as
    // 0xFFFFFFFF: with two relays the system list ends at 2, so 4 is lost this way. A value of 5
    // or more selects entry 0 and is stored as 0. OK can thus change a field the user never
    // touched.
    struct Case {
        uint32_t relayOff, system;
        int relayOffShown, systemShown;
        uint32_t relayOffStored, systemStored;
    } cases[] = {
        {1, 2, 1, 2, 1, 2},
        {3, 0, -1, 0, 0xFFFFFFFF, 0},           // a two-entry list does not hold 3
        {5, 7, 0, 0, 0, 0},                     // 5 and more select the first entry
        {0xFFFFFFFF, 4, 0, -1, 0, 0xFFFFFFFF},  // relay 4 of a two-relay recorder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relayOff);
        // The stored values have to be in place before Open, because the dialog is given its block
        // there.
        cfg.SetU32(SETUP_BLOCK_OUTPUT, kOutputRelayOffAt, c.relayOff);
        cfg.SetU32(SETUP_BLOCK_OUTPUT, kOutputSystemAlarmAt, c.system);
        Open("model=6,firmware=3605,relays=2");
        EXPECT_EQ(List(O::IDC_RELAY_OFF).GetCurSel(), c.relayOffShown);
        EXPECT_EQ(List(O::IDC_SYSTEM_OUT).GetCurSel(), c.systemShown);
        Ok();
        EXPECT_EQ(TakenU32(kOutputRelayOffAt), c.relayOffStored);
        EXPECT_EQ(TakenU32(kOutputSystemAlarmAt), c.systemStored);
    }

    Open("model=6,firmware=3605,relays=4");
    // The selection is changed first, so that an unchanged block after Cancel shows the edit was
    // dropped.
    List(O::IDC_SYSTEM_OUT).SetCurSel(4);
    Cancel();
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Taken(), given);
}

TEST_F(OutputDialogTest, TheDialogOnScreen) {
    Open("model=6,firmware=3605,relays=4");
    Pump();
    testutil::SaveScreenshot(dialog->GetSafeHwnd(), "ulmen-output-dialog");
    EXPECT_EQ(dialog->GetWindowText(), LangText(App(), u"SETUP_EVENT", u"ID_EVENT_OUTPUT_CONFIG", u"Output Setup"));
    EXPECT_EQ(dialog->GetDlgItemText(O::IDC_LABEL_FIRST + 4),
              LangText(App(), u"SETUP_EVENT", u"ID_EVENT_ETC_FANFAILALARMOUT", u"Fan Fail Alarm Out"));
}

}  // namespace
