// The System page over the working block: the shown network and time zone,
// the language, beep and DDNS host label written at once, the model-11
// locks and the streaming dialog.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/setup_dlg_frame_rate.h"
#include "libs/sallow/tindra_system.h"
#include "testing/support/screenshot.h"

namespace {

using namespace sallow;
using namespace sallow_test;
using S = CTindraSystem;

// The helpers look controls up by id on PAGE_SYSTEM, so a test calls Open before it uses them.
// Working() gives the block being edited, and Delete() answers 1 in the tests that made an edit
// and 0 in those that only looked.
class TindraSystemTest : public SallowFixture {
protected:
    QString Text(int id) { return Control<ui::CWnd>(PAGE_SYSTEM, id).GetWindowText(); }
    bool Enabled(int id) { return Control<ui::CWnd>(PAGE_SYSTEM, id).IsWindowEnabled(); }
    int Check(int id) { return Button(PAGE_SYSTEM, id).GetCheck(); }
    ui::CComboBox& Language() { return Combo(PAGE_SYSTEM, S::IDC_LANGUAGE); }
    // Builds the string from the plain array up to its first null, so it relies on the page
    // leaving the name terminated.
    std::u16string HostName() { return Working().ddnsHostName; }
};

// The text is sign, hours and minutes of the absolute offset: -270 gives 4 * 60 + 30, shown as
// "GMT - 04:30". INT32_MIN is included because its magnitude, 2147483648, does not fit an int32_t;
// 35791394 * 60 + 8 must still come out right.
TEST_F(TindraSystemTest, TimeZoneTexts) {
    const struct {
        int32_t minutes;
        const char* text;
    } cases[] = {{0, "GMT + 00:00"},    {345, "GMT + 05:45"}, {-720, "GMT - 12:00"},
                 {-270, "GMT - 04:30"}, {780, "GMT + 13:00"}, {INT32_MIN, "GMT - 35791394:08"}};
    for (const auto& c : cases) EXPECT_EQ(S::TimeZoneText(c.minutes), c.text) << c.minutes;
    Open("qd-16", PAGE_SYSTEM, [](QD_SETUP_DATA& b) { b.gmtOffsetMinutes = 345; });
    EXPECT_EQ(Text(S::IDC_TIME_ZONE), "GMT + 05:45");
}

TEST_F(TindraSystemTest, ShowsTheNetworkWithoutChangingIt) {
    Open("qd-16", PAGE_SYSTEM, [](QD_SETUP_DATA& b) { b.ipMode = 0; });
    EXPECT_EQ(Text(S::IDC_ADDRESS), "192.168.0.120");
    EXPECT_EQ(Text(S::IDC_SUBNET), "255.255.255.0");
    EXPECT_EQ(Text(S::IDC_GATEWAY), "192.168.0.1");
    EXPECT_EQ(Text(S::IDC_DNS), "192.168.0.1");
    EXPECT_EQ(Text(S::IDC_TCP_PORT), "9011");
    EXPECT_EQ(Text(S::IDC_WEB_PORT), "80");
    // An ipMode of 0 shows as a ticked DHCP box. The two check boxes are locked by being disabled,
    // whereas the text boxes below are only read-only.
    EXPECT_EQ(Check(S::IDC_DHCP), ui::BST_CHECKED);
    EXPECT_FALSE(Enabled(S::IDC_DHCP));
    EXPECT_FALSE(Enabled(S::IDC_DDNS));
    for (int id : {S::IDC_ADDRESS, S::IDC_SUBNET, S::IDC_GATEWAY, S::IDC_DNS, S::IDC_TCP_PORT, S::IDC_WEB_PORT,
                   S::IDC_HOST, S::IDC_TIME_ZONE})
        EXPECT_TRUE(Edit(PAGE_SYSTEM, id).GetStyle() & ui::ES_READONLY) << id;
    // Loading again (each switch) changes nothing either.
    DLL_QuorraSwitch(PAGE_SYSTEM, 0);
    EXPECT_EQ(Delete(), 0);
    // The return value alone could miss a silent rewrite, so the block handed back is also
    // compared with the one passed in.
    EXPECT_EQ(out, Input());
}

TEST_F(TindraSystemTest, LanguageAndBeepAreWrittenAtOnce) {
    Open("qd-16", PAGE_SYSTEM, [](QD_SETUP_DATA& b) { b.languageIndex = 3; });
    ASSERT_EQ(Language().GetCount(), S::kLanguages);
    EXPECT_EQ(Language().GetLBText(0), "ENGLISH");
    EXPECT_EQ(Language().GetLBText(13), "CZECH");
    EXPECT_EQ(Language().GetCurSel(), 3);
    // The list position is the stored value: entry 12 must arrive in the block as 12 without any
    // save step.
    Language().ChooseItem(12);
    EXPECT_EQ(Working().languageIndex, 12u);
    EXPECT_EQ(Check(S::IDC_BEEP), ui::BST_CHECKED);
    Button(PAGE_SYSTEM, S::IDC_BEEP).Click();
    EXPECT_EQ(Working().keyBuzzer, 0u);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraSystemTest, AnUnknownLanguageSelectsNothingAndStaysUnchanged) {
    // As a signed int this value is -1. The page must show no selection rather than fall back to a
    // valid language, because a fallback written to the block would alter it just by opening the
    // page.
    Open("qd-16", PAGE_SYSTEM, [](QD_SETUP_DATA& b) { b.languageIndex = 0xFFFFFFFF; });
    EXPECT_EQ(Language().GetCurSel(), -1);
    EXPECT_EQ(Delete(), 0);
    EXPECT_EQ(out, Input());
}

TEST_F(TindraSystemTest, ModelElevenLocksLanguageAndStreaming) {
    // The second block is the control case: the same controls must be enabled there, so the test
    // also fails if they are locked everywhere.
    for (const char* name : {"qd-kv57", "qd-16"}) {
        SCOPED_TRACE(name);
        const bool locked = std::string(name) == "qd-kv57";
        Open(name, PAGE_SYSTEM);
        for (int id : {S::IDC_LANGUAGE_LABEL, S::IDC_LANGUAGE, S::IDC_STREAMING_GROUP, S::IDC_STREAMING_LABEL,
                       S::IDC_STREAMING_SETUP})
            EXPECT_EQ(Enabled(id), !locked) << id;
        EXPECT_TRUE(Enabled(S::IDC_BEEP));
        EXPECT_EQ(Delete(), 0);
    }
}

// The box holds the text before the first dot and the rest of the name is kept. A label of
// underscores stands for "no name": it shows as empty with DDNS unticked, and clearing the box
// puts it back. A stored name without a dot gets none added, so "shop" becomes "depot".
TEST_F(TindraSystemTest, TheHostBoxEditsTheFirstLabelOnly) {
    const struct Case {
        const char16_t* stored;
        const char* shown;
        bool service;
        const char16_t* typed;  // null: nothing typed
        const char16_t* result;
    } cases[] = {
        {u"____________.ddns.example", "", false, u"shop", u"shop.ddns.example"},
        {u"shop.ddns.example", "shop", true, u"", u"____________.ddns.example"},
        {u"shop.ddns.example", "shop", true, u"depot", u"depot.ddns.example"},
        {u"shop", "shop", true, u"depot", u"depot"},
        {u"", "", false, nullptr, u""},
        {u"____________", "", false, nullptr, u"____________"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Open("qd-16", PAGE_SYSTEM, [&c](QD_SETUP_DATA& b) {
            // copy_n brings no terminator along, so the whole array is zeroed first; otherwise the
            // tail of the previous name would stay behind a shorter one.
            std::fill(std::begin(b.ddnsHostName), std::end(b.ddnsHostName), u'\0');
            std::copy_n(c.stored, std::char_traits<char16_t>::length(c.stored), b.ddnsHostName);
        });
        EXPECT_EQ(Text(S::IDC_HOST), c.shown);
        EXPECT_EQ(Check(S::IDC_DDNS), c.service ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        if (c.typed) Edit(PAGE_SYSTEM, S::IDC_HOST).SetWindowText(QString::fromUtf16(c.typed));
        EXPECT_EQ(HostName(), c.result);
        EXPECT_EQ(Delete(), c.typed ? 1 : 0);
    }
}

TEST_F(TindraSystemTest, ALongLabelIsCutToTheField) {
    Open("qd-16", PAGE_SYSTEM);
    // Of the 80 letters 63 fit, since index 63 is kept for the null. The label then fills the
    // field, which leaves no room for a dot or a domain.
    Edit(PAGE_SYSTEM, S::IDC_HOST).SetWindowText(QString(80, 'h'));
    const std::u16string name = HostName();
    EXPECT_EQ(name.size(), 63u);
    EXPECT_EQ(name.find(u'.'), std::u16string::npos);
    EXPECT_EQ(Working().ddnsHostName[63], u'\0');
    // An unrelated field is compared with its starting value to show that the long label did not
    // spill into it.
    EXPECT_EQ(Working().ddnsInterval, block->ddnsInterval);
}

TEST_F(TindraSystemTest, StreamingSetupOpensTheStreamingDialogAsThePopup) {
    Open("qd-16", PAGE_SYSTEM);
    // These start at values the dialog does not report, so the checks below fail if the callback
    // never runs.
    int kind = -1;
    uint32_t shownFps = 0;
    modal.onDialog = [&](ui::CDialog& d) {
        // The cast is to a reference, so a dialog of another type throws here instead of being
        // read as the wrong class.
        auto& dialog = dynamic_cast<CSetupDlgFrameRate&>(d);
        kind = dialog.Kind();
        // Pending messages have to run before the frame knows the popup, and again after the
        // dialog closes before it forgets it.
        Pump();
        EXPECT_EQ(App().Frame()->RegisteredPopup(), dialog.GetSafeHwnd());
        shownFps = dialog.Page().Grid().GetCellText(CSetupFrameRatePage::COLUMN_FRAMERATE, 0).toUInt();
        return ui::IDCANCEL;
    };
    Button(PAGE_SYSTEM, S::IDC_STREAMING_SETUP).Click();
    EXPECT_EQ(modal.dialogs, std::vector<win::UINT>{CSetupDlgFrameRate::IDD});
    EXPECT_EQ(kind, FRAMERATE_STREAM);
    EXPECT_EQ(shownFps, 30u);
    Pump();
    EXPECT_EQ(App().Frame()->RegisteredPopup(), 0u);
    EXPECT_EQ(Delete(), 0);
}

// Uses a real host label and an offset that is not a whole hour, so both texts appear in the
// picture. Taking it must leave the block unedited.
TEST_F(TindraSystemTest, ShowsTheSystemPage) {
    Open("qd-16", PAGE_SYSTEM, [](QD_SETUP_DATA& b) {
        const std::u16string host = u"shop.ddns.example";
        std::copy(host.begin(), host.end(), b.ddnsHostName);
        b.gmtOffsetMinutes = 345;
    });
    testutil::SaveScreenshot(App().Frame()->GetSafeHwnd(), "sallow-system-page");
    EXPECT_EQ(Delete(), 0);
}

}  // namespace
