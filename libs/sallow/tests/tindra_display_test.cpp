// The Display page over the working block: each camera's Control ID,
// protocol (the parser's table) and serial speed, and the preview request
// on a camera change.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/tindra_display.h"
#include "libs/pallant/kind_tables.h"
#include "common/setup_entry/setup_messages.h"

namespace {

using namespace sallow;
using namespace sallow_test;
using D = CTindraDisplay;

// Opens blocks through the shared fixture and looks each control up by its ID on every call, so no
// reference is kept from one Open() to the next. Page() dereferences the result of its cast
// unchecked, so the frame must be open on a display page first.
class TindraDisplayTest : public SallowFixture {
protected:
    CTindraDisplay& Page() { return *dynamic_cast<CTindraDisplay*>(App().Frame()->Page(PAGE_DISPLAY)); }
    ui::CComboBox& Cameras() { return Combo(PAGE_DISPLAY, D::IDC_CAMERA_LIST); }
    ui::CComboBox& Protocols() { return Combo(PAGE_DISPLAY, D::IDC_PROTOCOL); }
    ui::CComboBox& Speeds() { return Combo(PAGE_DISPLAY, D::IDC_BAUD_RATE); }
    ui::CEdit& ControlId() { return Edit(PAGE_DISPLAY, D::IDC_CONTROL_ID); }
    // "(none)" means that no row is selected. It differs from "NONE", which is a real row of the
    // protocol list.
    static QString Shown(ui::CComboBox& list) {
        return list.GetCurSel() < 0 ? QString("(none)") : list.GetLBText(list.GetCurSel());
    }
};

TEST_F(TindraDisplayTest, ProtocolsComeFromTheParsersTableByModel) {
    for (const char* name : {"qd-16", "qd-kv57"}) {
        SCOPED_TRACE(name);
        const bool model11 = std::string(name) == "qd-kv57";
        Open(name, PAGE_DISPLAY);
        const pallant::PtzProtocolRow* table = model11 ? pallant::kPtzProtocolsScc : pallant::kPtzProtocols;
        // An assertion that ends the test, because the loop below indexes the table by the list's
        // count and would read past its end if the list were longer.
        ASSERT_EQ(Protocols().GetCount(), static_cast<int>(pallant::kPtzProtocolRows));
        for (int i = 0; i < Protocols().GetCount(); ++i) {
            EXPECT_EQ(Protocols().GetLBText(i), QString::fromUtf16(table[i].name));
            EXPECT_EQ(static_cast<int32_t>(Protocols().GetItemData(i)), table[i].code);
        }
        // Row 11 is one where the two tables differ, so a page using the wrong table for the model
        // fails here even if the counts agree.
        EXPECT_EQ(Protocols().GetLBText(11), model11 ? "SCC-641" : "SAMSUNG_E");
        EXPECT_EQ(Shown(Protocols()), "NONE");
        EXPECT_EQ(Cameras().GetCount(), model11 ? 4 : 16);
        EXPECT_EQ(Delete(), 0);
        EXPECT_EQ(out, Input());
    }
}

// The same code reads differently by model: 4097 selects 57600 on qd-kv57 and nothing on qd-16,
// while 16 does the reverse.
TEST_F(TindraDisplayTest, SpeedCodesFollowTheModel) {
    const struct Case {
        const char* block;
        uint32_t code;
        const char* shown;
    } cases[] = {
        {"qd-16", 4097, "(none)"}, {"qd-kv57", 4097, "57600"}, {"qd-16", 16, "57600"},
        {"qd-kv57", 16, "(none)"}, {"qd-16", 9, "1200"},       {"qd-kv57", 4098, "115200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.code));
        Open(c.block, PAGE_DISPLAY, [&c](QD_SETUP_DATA& b) { b.ptz[0].baudCode = c.code; });
        EXPECT_EQ(Speeds().GetCount(), 8);
        EXPECT_EQ(Shown(Speeds()), c.shown);
        // Showing a code without a row must not rewrite it, so closing still reports no change.
        EXPECT_EQ(Delete(), 0);
    }
    Open("qd-kv57", PAGE_DISPLAY);
    Choose(Speeds(), "115200");
    // The block receives the row's code, not the number in its text: "115200" is stored as 4098.
    EXPECT_EQ(Working().ptz[0].baudCode, 4098u);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraDisplayTest, ControlIdIsStoredOnlyWithAProtocol) {
    Open("qd-16", PAGE_DISPLAY, [](QD_SETUP_DATA& b) {
        b.ptz[0].protocol = 8;
        b.ptz[0].address = 7;
        b.ptz[1].address = 0xFFFFFFFF;  // negative
    });
    // The address is padded to the four digits that the limit below allows, so 7 shows as 0007.
    EXPECT_EQ(ControlId().GetWindowText(), "0007");
    EXPECT_EQ(ControlId().GetLimitText(), 4u);
    EXPECT_FALSE(ControlId().IsImeEnabled());
    EXPECT_EQ(Shown(Protocols()), "PELCO-D");
    ControlId().SetWindowText("12");
    EXPECT_EQ(Working().ptz[0].address, 12u);
    ControlId().SetWindowText("x");
    // Text that is no number stores 0; the 12 from the previous edit does not stay.
    EXPECT_EQ(Working().ptz[0].address, 0u);
    // Camera 2 has no protocol: its (negative) address shows 0000 and typing stores nothing.
    Cameras().ChooseItem(1);
    EXPECT_EQ(ControlId().GetWindowText(), "0000");
    EXPECT_EQ(Shown(Protocols()), "NONE");
    ControlId().SetWindowText("55");
    EXPECT_EQ(Working().ptz[1].address, 0xFFFFFFFFu);
    Choose(Protocols(), "PELCO-P");
    // The protocol is stored as soon as it is chosen, and from then on the same kind of typing
    // that was dropped above reaches the address.
    EXPECT_EQ(Working().ptz[1].protocol, 9);
    ControlId().SetWindowText("56");
    EXPECT_EQ(Working().ptz[1].address, 56u);
    Choose(Protocols(), "NONE");
    EXPECT_EQ(Working().ptz[1].protocol, -1);
    EXPECT_EQ(Delete(), 1);
}

// Code 15 has no row, so nothing is selected, and the stored 15 must survive to the output byte
// for byte.
TEST_F(TindraDisplayTest, AProtocolCodeOutsideTheTableSelectsNothing) {
    Open("qd-16", PAGE_DISPLAY, [](QD_SETUP_DATA& b) { b.ptz[0].protocol = 15; });
    EXPECT_EQ(Shown(Protocols()), "(none)");
    EXPECT_EQ(Delete(), 0);
    EXPECT_EQ(out, Input());
}

TEST_F(TindraDisplayTest, ChoosingACameraAsksTheHostToPreviewIt) {
    Open("qd-16", PAGE_DISPLAY, [](QD_SETUP_DATA& b) {
        b.ptz[2].protocol = 1;
        b.ptz[2].address = 3;
    });
    // Drops what opening the page sent, so the count further down covers the camera changes alone.
    notify.messages.clear();
    Cameras().ChooseItem(2);
    EXPECT_EQ(Page().CurrentCamera(), 2);
    EXPECT_EQ(ControlId().GetWindowText(), "0003");
    ASSERT_TRUE(notify.WaitFor(WM_SETUP_PREVIEW_CHANNEL));
    // The request for index 2 carries 4, not the index itself.
    EXPECT_EQ(notify.Of(WM_SETUP_PREVIEW_CHANNEL),
              (std::vector<testutil::RecordingTarget::Message>{{WM_SETUP_PREVIEW_CHANNEL, 4, 0}}));
    // The same camera again asks nothing.
    Cameras().ChooseItem(2);
    // Gives a wrongly repeated request time to arrive before the count is taken.
    Pump();
    EXPECT_EQ(notify.Count(WM_SETUP_PREVIEW_CHANNEL), 1u);
    // Each switch to the page shows the block again.
    Working().ptz[2].address = 44;
    DLL_QuorraSwitch(PAGE_DISPLAY, 0);
    EXPECT_EQ(ControlId().GetWindowText(), "0044");
    EXPECT_EQ(Delete(), 1);
}

}  // namespace
