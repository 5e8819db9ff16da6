// The System page on first-design recorders' files: what it shows, the
// texts of the time-zone and partition tables, the handlers that enable
// its edits and lists, values outside the lists, and the reboot question;
// checked in setup.cfg as the close writes it.
#include "libs/quorra/quorra_pages.h"
#include "libs/quorra/quorra_system.h"
#include "libs/quorra/tests/page_test_helpers.h"
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "common/setup_entry/setup_messages.h"
#include "platform/win/byte_order.h"
#include "testing/support/screenshot.h"

#include <cstring>
#include <functional>

namespace {

using namespace quorra;
using quorra_test::Differ;
using quorra_test::Entries;
using Bytes = std::vector<uint8_t>;

// Where the tests take the System section to begin in setup.cfg; Sys() adds it to the offsets,
// which count from the section's start.
constexpr size_t kSystemAt = 10984;
// What Differ gives for two equal files: no changed offsets. It has a name and a type because
// EXPECT_EQ cannot deduce a type from a bare {}.
const std::vector<size_t> kNone;

size_t Sys(size_t offset) { return kSystemAt + offset; }

// The base fixture supplies page, before, Close and the modal and notify recorders. A patch is
// part of `before`: the tests that patch values and then expect no differences would otherwise
// fail on the patched bytes themselves.
class SystemPageTest : public quorra_test::QuorraPageFixture<CQuorraSystem, PAGE_SYSTEM> {
protected:
    void Open(const char* fixture = "first-design-16", const Patch& patch = {}) { OpenPage(fixture, patch); }
    // Reads the style bit, not the enabled state: the page locks its server edits by making them
    // read-only, but its daylight lists by disabling them.
    bool ReadOnly(CExtFlatEdit& edit) const { return (edit.GetStyle() & ui::ES_READONLY) != 0; }
};

TEST_F(SystemPageTest, ShowsTheSectionAndAnUntouchedPageWritesNothing) {
    Open();
    EXPECT_EQ(page->Ntp().GetCheck(), ui::BST_CHECKED);
    EXPECT_EQ(Entries(page->DateFormatList()), (QStringList{"YYYY/MM/DD", "MM/DD/YYYY", "DD/MM/YYYY"}));
    EXPECT_EQ(page->DateFormatList().GetCurSel(), 1);
    EXPECT_EQ(page->TimeZoneEdit().GetWindowText(), "GMT");
    EXPECT_TRUE(ReadOnly(page->TimeZoneEdit()));
    EXPECT_EQ(page->TimeServerList().GetWindowText(), "Private");
    EXPECT_EQ(page->PrivateServerEdit().GetWindowText(), "ntp.example.net");
    EXPECT_FALSE(ReadOnly(page->PrivateServerEdit()));
    EXPECT_EQ(page->IntervalList().GetWindowText(), "Week");
    EXPECT_EQ(page->Daylight().GetCheck(), ui::BST_CHECKED);
    // One text per list, in list order: 0 to 3 are the start's month, week, weekday and hour, 4 to
    // 7 the same for the end. So list 7 is the end hour, here "03".
    const QStringList rule = {"Mar", "Last", "SUN", "02", "Oct", "Last", "SUN", "03"};
    for (int i = 0; i < CQuorraSystem::kDaylightLists; ++i) {
        EXPECT_EQ(page->DaylightList(i).GetWindowText(), rule[i]) << i;
        EXPECT_TRUE(page->DaylightList(i).IsWindowEnabled()) << i;
    }
    EXPECT_EQ(Entries(page->DaylightList(1)), (QStringList{"1 st", "2 nd", "3 rd", "4 th", "Last"}));
    EXPECT_EQ(Entries(page->DaylightList(3)).size(), 24);
    const int buzzers[kSysBuzzers] = {1, 0, 0, 1};
    for (int i = 0; i < kSysBuzzers; ++i) EXPECT_EQ(page->Buzzer(i).GetCheck(), buzzers[i]) << i;
    EXPECT_TRUE(page->BuzzerAtmPos().IsWindowVisible());  // the text input's, shown but not to be changed
    EXPECT_FALSE(page->BuzzerAtmPos().IsWindowEnabled());
    EXPECT_EQ(page->UpdateMethodList().GetWindowText(), "Network");
    EXPECT_EQ(page->UpdateServerEdit().GetWindowText(), "update.example.net");
    EXPECT_FALSE(ReadOnly(page->UpdateServerEdit()));
    EXPECT_EQ(page->OverwriteList().GetWindowText(), "All");
    EXPECT_EQ(Entries(page->WarningList()), (QStringList{"Off", "70 %", "80 %", "90 %", "100 %"}));
    EXPECT_EQ(page->WarningList().GetWindowText(), "80 %");
    EXPECT_EQ(page->PartitionEdit().GetWindowText(), "30 %");
    EXPECT_EQ(Entries(page->LogoutList()), (QStringList{"Off", "5 Min", "10 Min", "30 Min", "60 Min"}));
    EXPECT_EQ(page->LogoutList().GetCurSel(), 2);
    EXPECT_FALSE(page->RebootButton().IsWindowVisible());
    CExtGridList& grid = page->UserGrid();
    ASSERT_EQ(grid.RowCountGet(), 3);
    const char* const users[3][2] = {{"ADMIN", "Admin"}, {"operator", "Power"}, {"viewer", "Normal"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(grid.GetCellText(0, row), users[row][0]);
        EXPECT_EQ(grid.GetCellText(1, row), users[row][1]);
    }
    testutil::SaveScreenshot(CQuorraApp::Get().Frame()->GetSafeHwnd(), "quorra-system");
    EXPECT_EQ(page->IsChanged(), 0);  // the passwords encipher to the stored bytes again
    // Close returns the file's bytes after the page has written them, so even one byte normalised
    // on the way through would show up here.
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(SystemPageTest, TimeZoneAndPartitionTexts) {
    // One index feeds both functions. Partitions step by 10 % up to index 10, zones run to index
    // 30, and past the last entry the text is empty. The zones cannot be computed from the index:
    // whole hours from -12:00 would make index 10 -02:00, but it is -03:00.
    const struct Case {
        uint32_t index;
        const char* zone;
        const char* partition;
    } cases[] = {{0, "GMT - 12:00", "0 %"},
                 {5, "GMT - 07:00", "50 %"},
                 {10, "GMT - 03:00", "100 %"},
                 {13, "GMT", ""},
                 {17, "GMT + 03:30", ""},
                 {30, "GMT + 12:00", ""},
                 {31, "", ""},
                 {0xFFFF, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(TimeZoneText(c.index), c.zone) << c.index;
        EXPECT_EQ(PartitionText(c.index), c.partition) << c.index;
    }
    Open("first-design-8", [](Bytes& f) {
        f[Sys(kSysTimeZoneAt)] = 30;
        // The word is big-endian in this file but little-endian in the compact one below. In the
        // wrong order 5 would read as 0x0500, 1280, which has no text, so "50 %" proves the order.
        win::StoreBE16(f.data() + Sys(kSysPartitionAt), 5);
    });
    EXPECT_EQ(page->TimeZoneEdit().GetWindowText(), "GMT + 12:00");
    EXPECT_EQ(page->PartitionEdit().GetWindowText(), "50 %");
    Close();
    Open("first-design-compact", [](Bytes& f) {
        // 99 and 11 both lie past the last entries of their tables, 30 and 10. The edits stay
        // empty and the close keeps the stored values.
        f[Sys(kSysTimeZoneAt)] = 99;
        win::StoreLE16(f.data() + Sys(kSysPartitionAt), 11);
    });
    EXPECT_EQ(page->TimeZoneEdit().GetWindowText(), "");
    EXPECT_EQ(page->PartitionEdit().GetWindowText(), "");
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(SystemPageTest, TheHandlersEnableTheirEditsAndListsAndStoreWhatTheyHold) {
    Open("first-design-8");
    EXPECT_TRUE(ReadOnly(page->PrivateServerEdit()));  // public
    EXPECT_TRUE(ReadOnly(page->UpdateServerEdit()));   // USB
    page->TimeServerList().ChooseItem(1);
    EXPECT_FALSE(ReadOnly(page->PrivateServerEdit()));
    // Typed while the private server is chosen, then left behind by going back to public. Close
    // still stores the text, although its edit is read-only by then.
    page->PrivateServerEdit().SetWindowText("time.example.org");
    page->TimeServerList().ChooseItem(0);
    EXPECT_TRUE(ReadOnly(page->PrivateServerEdit()));
    page->UpdateMethodList().ChooseItem(1);
    EXPECT_FALSE(ReadOnly(page->UpdateServerEdit()));
    page->UpdateMethodList().ChooseItem(0);
    EXPECT_TRUE(ReadOnly(page->UpdateServerEdit()));

    EXPECT_EQ(page->Daylight().GetCheck(), ui::BST_UNCHECKED);
    for (int i = 0; i < CQuorraSystem::kDaylightLists; ++i) EXPECT_FALSE(page->DaylightList(i).IsWindowEnabled()) << i;
    // The box starts unchecked; the first click enables the lists so that two can be changed, the
    // second disables them again, which is why 0 is stored for it below.
    page->Daylight().Click();
    EXPECT_TRUE(page->DaylightList(0).IsWindowEnabled());
    page->DaylightList(0).ChooseItem(5);
    page->DaylightList(7).ChooseItem(23);
    page->Daylight().Click();
    EXPECT_FALSE(page->DaylightList(0).IsWindowEnabled());
    page->Buzzer(2).Click();
    page->LogoutList().ChooseItem(4);

    const Bytes after = Close();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + Sys(kSysPrivateServerAt))), "time.example.org");
    EXPECT_EQ(after[Sys(kSysDaylightAt)], 0);
    EXPECT_EQ(after[Sys(kSysDaylightStartAt)], 5);  // stored while the lists are disabled
    EXPECT_EQ(after[Sys(kSysDaylightEndAt + 3)], 23);
    EXPECT_EQ(after[Sys(kSysBuzzersAt + 2)], 1);
    EXPECT_EQ(after[Sys(kSysLogoutAt)], 4);
    EXPECT_EQ(win::LoadBE16(after.data() + Sys(kSysTimeServerAt)), 0);
    // Each changed offset has to lie in the half-open range from kSysComparedAt to
    // kSysComparedEnd; a write elsewhere in the file fails with its offset printed.
    for (size_t i : Differ(after, before)) {
        EXPECT_GE(i, Sys(kSysComparedAt)) << i;
        EXPECT_LT(i, Sys(kSysComparedEnd)) << i;
    }
}

TEST_F(SystemPageTest, StoredValuesOutsideTheListsShowNothingAndAreKept) {
    Open("first-design-8", [](Bytes& f) {
        f[Sys(kSysDateFormatAt)] = 3;
        // Both bytes are non-zero, so a page that read just one of them would get 1 or 4 instead
        // of 260.
        win::StoreBE16(f.data() + Sys(kSysIntervalAt), 0x0104);
        f[Sys(kSysDaylightStartAt)] = 12;
        f[Sys(kSysOverwriteAt)] = 4;
        f[Sys(kSysLogoutAt)] = 200;
        f[Sys(kSysNtpAt)] = 5;  // on, not 1
    });
    // -1 means no selection. The page must not store that as the value when it gathers its fields;
    // it has to leave the bytes it loaded.
    for (CExtFComboBox* list : {&page->DateFormatList(), &page->IntervalList(), &page->DaylightList(0),
                                &page->OverwriteList(), &page->LogoutList()})
        EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(page->Ntp().GetCheck(), ui::BST_CHECKED);
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(SystemPageTest, TheRebootButtonIsTheCompactModelsAndAsksFirst) {
    Open("first-design-compact");
    EXPECT_TRUE(page->RebootButton().IsWindowVisible());
    EXPECT_EQ(page->RebootButton().GetWindowText(), "Reboot DVR/NVR Server");
    EXPECT_FALSE(page->BuzzerAtmPos().IsWindowVisible());
    // No comes first because notify is not cleared between turns: the count goes 0, then 1. With
    // Yes first, its message would still be counted in the No turn.
    for (int answer : {ui::IDNO, ui::IDYES}) {
        modal.boxes.clear();
        modal.onMessageBox = [answer](const ui::CTestModalService::Box&) { return answer; };
        page->RebootButton().Click();
        ASSERT_EQ(modal.boxes.size(), 1u);
        EXPECT_EQ(modal.boxes[0].text, "Would you like to reboot DVR/NVR server remotely?");
        EXPECT_EQ(modal.boxes[0].caption, "Reboot DVR/NVR Server");
        EXPECT_EQ(modal.boxes[0].type, static_cast<win::UINT>(ui::MB_YESNO | ui::MB_ICONQUESTION));
        Pump();
        EXPECT_EQ(notify.Count(WM_SETUP_REBOOT_RECORDER), answer == ui::IDYES ? 1u : 0u);
    }
    EXPECT_EQ(notify.Of(WM_SETUP_REBOOT_RECORDER)[0],
              (testutil::RecordingTarget::Message{WM_SETUP_REBOOT_RECORDER, 0, 0}));
    modal.onMessageBox = nullptr;
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_EQ(Differ(Close(), before), kNone);
}

}  // namespace
