// The status page as the host drives it: created through the exports in a
// host frame's container, fed with the host's messages (sent or posted),
// telling the notify window of clicks, and painting what it holds.
#include "imports/yarrik/common_api.h"
#include "libs/varrow/recorder_clock.h"
#include "libs/varrow/status_art.h"
#include "libs/varrow/varrow.h"
#include "libs/varrow/varrow_dlg.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/dynamic_library.h"
#include "platform/win/win_time.h"
#include "testing/lib_host/host_frame.h"
#include "testing/support/file_bytes.h"
#include "testing/support/screenshot.h"
#include "testing/support/system_time.h"
#include "testing/support/temp_folder.h"
#include "testing/support/translation_cuts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using testutil::At;
using varrow::CVarrowDlg;

// The Windows language identifier of US English.
constexpr win::DWORD kEnglish = 1033;

// The clock shows that date, hour and minute.
void ExpectMinute(const win::SYSTEMTIME& clock, const win::SYSTEMTIME& want) {
    // Seconds are left out because the clock may have moved on a little since the value was set.
    EXPECT_EQ(clock.wYear, want.wYear);
    EXPECT_EQ(clock.wMonth, want.wMonth);
    EXPECT_EQ(clock.wDay, want.wDay);
    EXPECT_EQ(clock.wHour, want.wHour);
    EXPECT_EQ(clock.wMinute, want.wMinute);
}

// Creates a page in a host frame before a test and deletes it afterwards. The helpers send the
// host's messages to whichever page exists at that moment, so they keep working after a test has
// created another one.
class StatusPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server time switch belongs to the whole process, so it is cleared before and after a
        // test to keep one test's click out of the next.
        CCommonAPI::SetCheckServerTime(0);
        ASSERT_TRUE(frame.Create("status host", 320, 160));
        container = frame.AddContainer(win::RECT{21, 5, 21 + kStatusPageWidth, 5 + kStatusPageHeight});
        ASSERT_NE(container, nullptr);
        CreatePage(kEnglish);
    }
    void TearDown() override {
        // Expected to return 1 even when a test has already deleted its page.
        EXPECT_EQ(DLL_DeleteStatusPage(), 1);
        CCommonAPI::SetCheckServerTime(0);
    }

    void CreatePage(win::DWORD language) {
        // Unlike the container's rectangle above, the last two values here are the page's width
        // and height, not its right and bottom edges: the page is kStatusPageWidth wide although
        // its left is 21.
        ASSERT_EQ(DLL_CreateStatusPage(win::RECT{21, 5, kStatusPageWidth, kStatusPageHeight}, container->GetSafeHwnd(),
                                       frame.GetSafeHwnd(), language),
                  1);
        // A new page means a new object, so the pointer is fetched again after a creation. The
        // cast gives null if the handle belongs to another kind of window.
        page = dynamic_cast<CVarrowDlg*>(ui::CWnd::FromHandle(DLL_GetStatusHwnd()));
        ASSERT_NE(page, nullptr);
    }

    win::LRESULT Send(win::UINT msg, win::WPARAM wParam = 0, win::LPARAM lParam = 0) {
        return win::SendMessage(DLL_GetStatusHwnd(), msg, wParam, lParam);
    }
    // The pointer travels as a plain number. Send returns after the page has handled the message,
    // so the name needs to live no longer than the call.
    void Connect(const char* name = "Front door") { Send(WM_STATUS_CONNECT, 1, reinterpret_cast<win::LPARAM>(name)); }
    void Disconnect() { Send(WM_STATUS_CONNECT, 0, 0); }
    // Taken by value, so the page is given the address of a copy that is gone once this returns;
    // reading the page's rows later shows it kept its own data.
    void Storage(STATUS_STORAGE_INFO info) { Send(WM_STATUS_STORAGE_INFO, reinterpret_cast<win::WPARAM>(&info)); }
    // The capability goes in wParam and the type in lParam.
    void RecorderType(int type, bool timeCapable = true) { Send(WM_STATUS_RECORDER_TYPE, timeCapable ? 1 : 0, type); }
    void QdTime(const win::SYSTEMTIME& clock) {
        STATUS_TIME_INFO info{};
        // Sets one field, the local time, which is what this form of the record is read for.
        info.recorderLocalTime = clock;
        Send(WM_STATUS_TIME_INFO, reinterpret_cast<win::WPARAM>(&info), STATUS_TIME_FORM_QD);
    }
    // A connected recorder of its own time (type 11): the box is checked and
    // the digits show the recorder clock.
    void ShowRecorderClock(const win::SYSTEMTIME& clock) {
        Connect();
        RecorderType(11);
        QdTime(clock);
        ASSERT_EQ(page->TimeCheck().GetCheck(), ui::BST_CHECKED);
    }
    // Converted to RGB32 so that pixels and areas compare directly with the bitmaps from
    // LoadStatusBitmap, which have that format.
    QImage Picture() { return ui::GrabImage(DLL_GetStatusHwnd()).convertToFormat(QImage::Format_RGB32); }
    // `count` is the total since the frame was made, not the number of new messages.
    bool PumpUntilPosted(size_t count) { return frame.WaitFor(WM_STATUS_TIME_CHECK_CHANGED, count, 2000); }

    libhost::CHostFrame frame;
    ui::CWnd* container = nullptr;
    CVarrowDlg* page = nullptr;
};

TEST_F(StatusPageTest, StartsDisconnectedWithTheBoxOffAndTheDefaultTexts) {
    EXPECT_NE(DLL_GetStatusHwnd(), 0u);
    win::RECT rect;
    page->GetClientRect(&rect);
    EXPECT_EQ(ui::RectWidth(rect), kStatusPageWidth);
    EXPECT_EQ(ui::RectHeight(rect), kStatusPageHeight);
    EXPECT_FALSE(page->IsConnected());
    EXPECT_FALSE(page->TimeCheck().IsWindowEnabled());
    EXPECT_EQ(page->TimeCheck().GetCheck(), ui::BST_UNCHECKED);
    EXPECT_TRUE(page->TimeCheck().GetWindowText().isEmpty());
    EXPECT_EQ(page->NotAvailableText(), u"Not Available");
    EXPECT_EQ(page->LabelText(), u"DVR/NVR Time");
    EXPECT_EQ(page->LogoutText(), u"Logged out");  // the built-in English text
    EXPECT_EQ(page->RowText(1), page->DisconnectText());
    EXPECT_EQ(page->RowText(2), page->DisconnectText());
    EXPECT_TRUE(varrow::IsValidClock(page->RecorderClock()));
}

TEST_F(StatusPageTest, TextsComeFromTheLanguageFileOfTheIdentifier) {
    // The language file is looked up relative to the working folder, so the test moves to a
    // temporary one and writes its own file there.
    testutil::WorkingFolder work;
    std::filesystem::create_directories("Language");
    testutil::WriteBytes(
        "Language/French.ini",
        "[VARROW]\r\nID_STATUS_USER_LOGOUT=Deconnecte\r\n"
        "ID_STATUS_DISCONN=Hors ligne et encore bien plus long que la ligne\r\n"
        "ID_STATUS_DVRNVRTIME=Heure DVR\r\n[SETUP_CONTENTS]\r\nID_CONTENTS_OVERWRITE_NOTAVAILAVLE=Indisponible\r\n");
    // The texts are read when a page is created, so the one from SetUp has to go first.
    DLL_DeleteStatusPage();
    CreatePage(1036);
    EXPECT_EQ(page->LogoutText(), u"Deconnecte");
    // The cut falls after the blank that follows "plus", and this blank stays in the text.
    EXPECT_EQ(page->DisconnectText(), u"Hors ligne et encore bien plus ");  // 31 characters
    EXPECT_EQ(page->RowText(1), page->DisconnectText());
    EXPECT_EQ(page->LabelText(), u"Heure DVR");
    EXPECT_EQ(page->NotAvailableText(), u"Indisponible");
}

// With the shipped files every language shows its own texts; German,
// Japanese and Russian are photographed while connected.
TEST_F(StatusPageTest, EveryShippedLanguageHasItsTexts) {
    testutil::WorkingFolder work;
    std::filesystem::copy(ZR_SOURCE_DIR "/data/Language", "Language", std::filesystem::copy_options::recursive);
    for (const zr::LanguageRow& row : testutil::LanguagesEnglishFirst()) {
        SCOPED_TRACE(testutil::LanguageName(row));
        DLL_DeleteStatusPage();
        CreatePage(row.langId);
        EXPECT_FALSE(page->LogoutText().empty());
        EXPECT_FALSE(page->DisconnectText().empty());
        EXPECT_FALSE(page->LabelText().empty());
        EXPECT_FALSE(page->NotAvailableText().empty());
        if (testutil::IsPhotographedLanguage(row)) {
            Connect();
            frame.ShowWindow(ui::SW_SHOW);
            // The condition never holds, so this simply lets the window run for 100 ms and paint
            // before the picture is taken.
            ui::GuiWaitFor([] { return false; }, 100);
            testutil::SaveScreenshot(DLL_GetStatusHwnd(),
                                     QString::fromStdString("status-page-" + testutil::LanguageName(row)));
        }
    }
}

TEST_F(StatusPageTest, SecondCreationReplacesThePage) {
    const win::HWND first = DLL_GetStatusHwnd();
    // Called with the first page still there: the new one must take its place, not join it, hence
    // the single child counted below.
    CreatePage(kEnglish);
    EXPECT_NE(DLL_GetStatusHwnd(), 0u);
    EXPECT_NE(DLL_GetStatusHwnd(), first);
    EXPECT_FALSE(win::IsWindow(first));
    EXPECT_EQ(container->GetChildren().size(), 1u);
}

TEST_F(StatusPageTest, CreationWithoutAParentFailsAndLeavesNoWindow) {
    EXPECT_EQ(
        DLL_CreateStatusPage(win::RECT{0, 0, kStatusPageWidth, kStatusPageHeight}, 0, frame.GetSafeHwnd(), kEnglish),
        0);
    EXPECT_EQ(DLL_GetStatusHwnd(), 0u);
    EXPECT_EQ(DLL_DeleteStatusPage(), 1);
    EXPECT_EQ(DLL_GetStatusHwnd(), 0u);
    // Shows that a failed creation does not stand in the way of the next one.
    CreatePage(kEnglish);
}

TEST_F(StatusPageTest, NameIsCutAtThirtyOneCharacters) {
    // The 26 capitals and "abcde" make the 31 characters that are kept.
    Connect("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");  // 40 characters
    EXPECT_TRUE(page->IsConnected());
    EXPECT_EQ(page->RecorderName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    // A two-byte character across the limit is left out whole.
    Connect("123456789012345678901234567890\xC3\xA9xyz");
    EXPECT_EQ(page->RecorderName(), "123456789012345678901234567890");
    // Connecting without a name keeps the last one.
    Send(WM_STATUS_CONNECT, 1, 0);
    EXPECT_EQ(page->RecorderName(), "123456789012345678901234567890");
}

TEST_F(StatusPageTest, DisconnectingClearsTheRowsAndTheServerTimeSwitch) {
    Connect();
    RecorderType(0);
    // The values are full flag, capacity and used amount for disk 1, the same for disk 2, then the
    // storage state. Disk 1 uses 5 of 10 GB: 50 % and 45 of 90 segments.
    Storage({0, 10240, 5120, 0, 10240, 1024, 0});
    EXPECT_EQ(page->BarLength(1), 45);
    // Set before the time record, because the box takes its check from the switch when that record
    // arrives.
    CCommonAPI::SetCheckServerTime(1);
    QdTime(At(2026, 5, 1, 8));
    ASSERT_TRUE(page->TimeCheck().IsWindowEnabled());
    ASSERT_EQ(page->TimeCheck().GetCheck(), ui::BST_CHECKED);

    Disconnect();
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 0);
    EXPECT_EQ(page->TimeCheck().GetCheck(), ui::BST_UNCHECKED);
    EXPECT_TRUE(page->TimeCheck().IsWindowEnabled());  // keeps its enabled state
    EXPECT_EQ(page->BarLength(1), 0);
    EXPECT_EQ(page->BarLength(2), 0);
    EXPECT_EQ(page->RowText(1), page->DisconnectText());
}

TEST_F(StatusPageTest, StorageRecordGivesTheRowsAndANullOneIsIgnored) {
    Connect();
    // Disk 2 is flagged full, so its text shows the capacity, 2 of 2 GB, while percentage and bar
    // still follow the used 1 GB.
    Storage({0, 250 * 1024, 12 * 1024, 1, 2048, 1024, 0});
    EXPECT_EQ(page->RowText(1), u" 4% 12/250 GB");
    EXPECT_EQ(page->RowText(2), u"50% 2/2 GB");
    EXPECT_EQ(page->BarLength(1), 3);
    EXPECT_EQ(page->BarLength(2), 45);
    EXPECT_EQ(Send(WM_STATUS_STORAGE_INFO, 0, 0), 0);
    EXPECT_EQ(page->RowText(1), u" 4% 12/250 GB");
}

// The colour of the first pixel row of a bar bitmap.
QRgb TopOf(varrow::StatusBitmap id) { return varrow::LoadStatusBitmap(id).pixel(0, 0); }

// How many of the 90 segment places of a row start with the given colour.
int SegmentsOf(const QImage& picture, const win::RECT& row, QRgb colour) {
    int n = 0;
    // Segments are 2 pixels wide and start one pixel in from the left edge, so place i begins at
    // left + 1 + 2 * i. A match adds 1.
    for (int i = 0; i < varrow::kBarSegments; ++i) n += picture.pixel(row.left + 1 + 2 * i, row.top) == colour;
    return n;
}

TEST_F(StatusPageTest, FullDiskShowsTheWholeBarWithTheMark) {
    Connect();
    // Disk 1 is flagged full with half its space used; disk 2 reports 200 GB used of 100.
    Storage({1, 2048, 1024, 0, 1024 * 100, 1024 * 100 * 2, 0});
    const QImage picture = Picture();
    const QRgb segment1 = TopOf(varrow::IDB_DISK1_SEGMENT);
    const QRgb segment2 = TopOf(varrow::IDB_DISK2_SEGMENT);
    const QRgb mark = TopOf(varrow::IDB_BAR_MARK);
    // Without a difference in colour the count of 89 below could not tell the mark from a segment.
    ASSERT_NE(segment1, mark);
    // 90 segments, the mark over the 46th (x = left + 1 + 90).
    EXPECT_EQ(picture.pixel(CVarrowDlg::kDisk1Rect.left + 1 + 90, CVarrowDlg::kDisk1Rect.top), mark);
    // The bar is drawn whole in spite of the 50 % in the text; the mark hides one of its 90
    // segments.
    EXPECT_EQ(SegmentsOf(picture, CVarrowDlg::kDisk1Rect, segment1), 89);
    EXPECT_EQ(page->RowText(1), u"50% 2/2 GB");
    // Used above capacity: 100 %, 90 segments.
    EXPECT_EQ(SegmentsOf(picture, CVarrowDlg::kDisk2Rect, segment2), 90);
    EXPECT_EQ(page->RowText(2), u"100% 100/100 GB");
}

TEST_F(StatusPageTest, StorageStateThreeHidesTheSecondDiskWhileConnected) {
    const QImage background = varrow::LoadStatusBitmap(varrow::IDB_BACKGROUND);
    const win::RECT row2 = CVarrowDlg::kDisk2Rect;
    // The colour of the empty bar in the background. Finding it at all 90 places proves that
    // nothing was painted over them.
    const QRgb trough = background.pixel(row2.left + 1, row2.top);
    Connect();
    // Both disks are completely used, so the second bar can be missing for no other reason than
    // the storage state.
    Storage({0, 1024, 1024, 0, 1024, 1024, STATUS_STORAGE_SECOND_NOT_AVAILABLE});
    QImage picture = Picture();
    EXPECT_EQ(SegmentsOf(picture, CVarrowDlg::kDisk1Rect, TopOf(varrow::IDB_DISK1_SEGMENT)), 90);
    EXPECT_EQ(SegmentsOf(picture, row2, TopOf(varrow::IDB_DISK2_SEGMENT)), 0);
    EXPECT_EQ(SegmentsOf(picture, row2, trough), 90);

    Disconnect();
    picture = Picture();
    EXPECT_EQ(SegmentsOf(picture, CVarrowDlg::kDisk1Rect, TopOf(varrow::IDB_DISK1_SEGMENT)), 0);
    EXPECT_EQ(page->RowText(1), page->DisconnectText());
    EXPECT_EQ(page->RowText(2), page->DisconnectText());
}

TEST_F(StatusPageTest, RecorderClassesFollowTheType) {
    // Values on both sides of the changes: 8 and 10 fall outside the class of 7 and 9, and 11 to
    // 13 form a class of their own between 10 and 14. A negative and a large type get the same
    // class as 8.
    const struct {
        int32_t type;
        int recorderClass;
    } cases[] = {{0, 0},  {7, 0},  {9, 0},    {8, 100},  {10, 100},  {11, 1},
                 {12, 1}, {13, 1}, {14, 100}, {-1, 100}, {1000, 100}};
    for (const auto& c : cases) {
        RecorderType(c.type);
        EXPECT_EQ(page->RecorderClass(), c.recorderClass) << c.type;
        EXPECT_EQ(CVarrowDlg::RecorderClassOf(c.type), c.recorderClass);
    }
}

TEST_F(StatusPageTest, ClickOnTheBoxOfAnOwnTimeRecorderKeepsItChecked) {
    Connect();
    for (int type : {11, 12, 13}) {
        RecorderType(type);
        ASSERT_TRUE(page->TimeCheck().IsWindowEnabled());
        ASSERT_EQ(page->TimeCheck().GetCheck(), ui::BST_CHECKED);
        // The frame keeps its messages through the loop, so the wait is for one more than before.
        const size_t before = frame.Count(WM_STATUS_TIME_CHECK_CHANGED);
        page->TimeCheck().Click();
        ASSERT_TRUE(PumpUntilPosted(before + 1));
        // The host is told of the click with 0 in wParam, yet the box ends up checked and the
        // switch off.
        EXPECT_EQ(frame.Of(WM_STATUS_TIME_CHECK_CHANGED).back(),
                  (libhost::CHostFrame::Message{WM_STATUS_TIME_CHECK_CHANGED, 0, 0}));
        EXPECT_EQ(page->TimeCheck().GetCheck(), ui::BST_CHECKED) << type;
        EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 0);
    }
}

TEST_F(StatusPageTest, ClickOnTheBoxSetsTheServerTimeSwitch) {
    Connect();
    RecorderType(3);
    EXPECT_FALSE(page->TimeCheck().IsWindowEnabled());  // until the recorder's time arrives
    QdTime(At(2026, 5, 1, 8));
    ASSERT_TRUE(page->TimeCheck().IsWindowEnabled());
    page->TimeCheck().Click();
    // The notification is posted, not sent, so the event loop must run before it can be counted.
    ASSERT_TRUE(PumpUntilPosted(1));
    // wParam carries the new state of the box: 1 after the first click, 0 after the second.
    EXPECT_EQ(frame.Of(WM_STATUS_TIME_CHECK_CHANGED)[0].wParam, 1u);
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 1);
    page->TimeCheck().Click();
    ASSERT_TRUE(PumpUntilPosted(2));
    EXPECT_EQ(frame.Of(WM_STATUS_TIME_CHECK_CHANGED)[1].wParam, 0u);
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 0);
}

TEST_F(StatusPageTest, RecorderWithoutTimeTurnsTheSwitchOff) {
    Connect();
    CCommonAPI::SetCheckServerTime(1);
    RecorderType(3, false);
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 0);
    EXPECT_EQ(page->TimeCheck().GetCheck(), ui::BST_UNCHECKED);
    EXPECT_FALSE(page->TimeCheck().IsWindowEnabled());
    // For a recorder that can give its time this record would enable the box; here it must stay
    // disabled.
    QdTime(At(2026, 5, 1, 8));
    EXPECT_FALSE(page->TimeCheck().IsWindowEnabled());
}

TEST_F(StatusPageTest, HostDisablesAndAllowsTheBox) {
    Connect();
    RecorderType(3);
    // Both 2 and, further down, 1 disable the box; 0 allows it again.
    Send(WM_STATUS_ENABLE_TIME_CHECK, 2);
    // Would enable the box if the host had not disabled it.
    QdTime(At(2026, 5, 1, 8));
    EXPECT_FALSE(page->TimeCheck().IsWindowEnabled());
    // Changed while the box is disabled, to show that allowing it again reads the switch anew.
    CCommonAPI::SetCheckServerTime(1);
    Send(WM_STATUS_ENABLE_TIME_CHECK, 0);
    EXPECT_TRUE(page->TimeCheck().IsWindowEnabled());
    EXPECT_EQ(page->TimeCheck().GetCheck(), ui::BST_CHECKED);
    // An own-time recorder stays disabled while the host says so.
    Send(WM_STATUS_ENABLE_TIME_CHECK, 1);
    RecorderType(12);
    EXPECT_FALSE(page->TimeCheck().IsWindowEnabled());
    EXPECT_EQ(page->TimeCheck().GetCheck(), ui::BST_CHECKED);

    // Clears the box even though it is disabled and an own-time recorder had checked it, and the
    // switch along with it.
    Send(WM_STATUS_CLEAR_TIME_CHECK);
    EXPECT_EQ(page->TimeCheck().GetCheck(), ui::BST_UNCHECKED);
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 0);
}

TEST_F(StatusPageTest, TkTimeRecordSetsTheZoneAndTheRecorderClock) {
    // The recorder's clock read 2026-07-01 12:00:00 UTC when the PC's read now.
    int64_t recorderUtc;
    ASSERT_TRUE(win::SystemTimeToUnixSeconds(At(2026, 7, 1, 12), &recorderUtc));
    struct timeval now {};
    // The page works from the real clock, so the record needs the present PC time; the recorder's
    // time is fixed, and the offset between them makes the result predictable.
    ASSERT_EQ(CCommonAPI::GetTimeofDay(&now), 0);
    const int64_t pcUtc = now.tv_sec;

    STATUS_TIME_INFO info{};
    info.recorderUtcSeconds = static_cast<int32_t>(recorderUtc);
    info.pcUtcSeconds = static_cast<int32_t>(pcUtc);
    // Filled with something other than 0, so a page that read this field would give itself away.
    info.ignored20 = 0x7777;  // the reply's other data
    info.utcOffsetMinutes = 60;
    info.dstStartMonth = 2, info.dstStartWeek = 4, info.dstStartWeekday = 0, info.dstStartHour = 2;
    info.dstEndMonth = 9, info.dstEndWeek = 4, info.dstEndWeekday = 0, info.dstEndHour = 3;
    info.daylightBias = -60;
    win::PostMessage(DLL_GetStatusHwnd(), WM_STATUS_TIME_INFO, reinterpret_cast<win::WPARAM>(&info),
                     STATUS_TIME_FORM_TK);
    // The posted message holds a pointer to `info`, so the record must stay alive and unchanged
    // until the new offset shows that it was handled.
    ASSERT_TRUE(ui::GuiWaitFor([&] { return page->ClockOffset() == recorderUtc - pcUtc; }, 2000));

    // Summer time in the recorder's zone: 14:00 local, a few seconds on at most.
    ExpectMinute(page->RecorderClock(), At(2026, 7, 1, 14, 0));
    win::TIME_ZONE_INFORMATION handed{};
    // The page also hands the zone to the common API, where it is read back.
    CCommonAPI::GetServerTimeZone(handed);
    EXPECT_EQ(handed.Bias, -60);
    EXPECT_EQ(handed.DaylightDate.wMonth, 3);
    EXPECT_EQ(handed.DaylightBias, -60);

    // Start and end in one month on one weekday: no daylight saving.
    info.dstEndMonth = 2;
    // A different week, which must not matter: same month and same weekday are enough.
    info.dstEndWeek = 0;
    Send(WM_STATUS_TIME_INFO, reinterpret_cast<win::WPARAM>(&info), STATUS_TIME_FORM_TK);
    CCommonAPI::GetServerTimeZone(handed);
    EXPECT_EQ(handed.DaylightDate.wMonth, 0);
    EXPECT_EQ(handed.StandardDate.wMonth, 0);
    EXPECT_EQ(handed.DaylightBias, 0);
    EXPECT_EQ(page->RecorderZone().DaylightDate.wMonth, 0);
    // The offset is the same as before, so the missing daylight hour alone moves the clock from 14
    // to 13.
    EXPECT_EQ(page->RecorderClock().wHour, 13);
}

TEST_F(StatusPageTest, QdTimeRecordIsTheClockAndOtherFormsAreIgnored) {
    QdTime(At(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ(page->RecorderClock().wDay, 4);
    EXPECT_EQ(page->RecorderClock().wSecond, 7);
    STATUS_TIME_INFO info{};
    info.recorderLocalTime = At(2030, 1, 1);
    // Form 2 is ignored although the record is good, and the next call has a known form but no
    // record. The year 2030 must therefore not appear.
    EXPECT_EQ(Send(WM_STATUS_TIME_INFO, reinterpret_cast<win::WPARAM>(&info), 2), 0);
    EXPECT_EQ(Send(WM_STATUS_TIME_INFO, 0, STATUS_TIME_FORM_QD), 0);
    EXPECT_EQ(page->RecorderClock().wYear, 2026);
}

TEST_F(StatusPageTest, ClockTicksIntoTheNewYear) {
    QdTime(At(2026, 12, 31, 23, 59, 59));
    // A tick with another timer's number leaves the clock alone; taken for the clock's, it would
    // bring 2027 a message too early.
    Send(win::WM_TIMER, 2);  // not the clock's timer
    EXPECT_EQ(page->RecorderClock().wYear, 2026);
    Send(win::WM_TIMER, CVarrowDlg::kClockTimer);
    ExpectMinute(page->RecorderClock(), At(2027, 1, 1, 0, 0));
    EXPECT_EQ(page->RecorderClock().wSecond, 0);
}

// The 14 x 21 cells and separators of the clock in a picture of the page.
bool SameArea(const QImage& picture, int x, const QImage& strip, int stripX, int width) {
    // The clock sits 30 pixels down the page and is as high as the strip, 21 pixels.
    return picture.copy(x, 30, width, 21) == strip.copy(stripX, 0, width, 21);
}

TEST_F(StatusPageTest, ClockDigitsAreTheStripCells) {
    ShowRecorderClock(At(2026, 12, 31, 23, 59, 58));
    const QImage strip = varrow::LoadStatusBitmap(varrow::IDB_CLOCK_DIGITS);
    ASSERT_EQ(strip.size(), QSize(151, 21));
    const QImage picture = Picture();
    // The date and time above, digit by digit: 2026, 12, 31, then 23, 59, 58.
    const int digits[14] = {2, 0, 2, 6, 1, 2, 3, 1, 2, 3, 5, 9, 5, 8};
    // Left edges on the page. Cells within a group are 14 apart; a separator adds 6, as from 60 to
    // 80, and the space between date and time adds 12, from 128 to 154.
    const int xs[14] = {18, 32, 46, 60, 80, 94, 114, 128, 154, 168, 188, 202, 222, 236};
    // Digit d starts at 14 * d in the strip, so a 9 is taken from x = 126.
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(SameArea(picture, xs[i], strip, 14 * digits[i], 14)) << "digit " << i;
    // The date separator fills the last 5 columns of the strip, 146 to 150; the time separator
    // stands just before it at 141.
    for (int x : {75, 109}) EXPECT_TRUE(SameArea(picture, x, strip, 146, 5)) << "date separator at " << x;
    for (int x : {183, 217}) EXPECT_TRUE(SameArea(picture, x, strip, 141, 5)) << "time separator at " << x;
    testutil::SaveScreenshot(frame.GetSafeHwnd(), "status_page_clock");
}

TEST_F(StatusPageTest, InvalidClockShowsNoDigits) {
    // Month 13 is stored as it comes; the tick that follows turns the clock into the invalid one.
    ShowRecorderClock(At(2026, 13, 40));
    Send(win::WM_TIMER, CVarrowDlg::kClockTimer);
    EXPECT_EQ(page->RecorderClock().wYear, varrow::kInvalidClockField);
    const QImage background = varrow::LoadStatusBitmap(varrow::IDB_BACKGROUND);
    // The area runs from the first digit at 18 to the end of the last, 236 + 14 = 250. Being equal
    // to the background, it holds no digit and no separator.
    EXPECT_EQ(Picture().copy(18, 30, 232, 21), background.copy(18, 30, 232, 21));
}

TEST_F(StatusPageTest, WorkerSendsRecordsFromItsOwnStack) {
    const win::HWND hwnd = DLL_GetStatusHwnd();
    // Starts at -1, so a 0 afterwards shows that the page answered.
    win::LRESULT results[2] = {-1, -1};
    ASSERT_TRUE(libhost::RunOnWorker([&] {
        char name[32] = "Warehouse";
        results[0] = win::SendMessage(hwnd, WM_STATUS_CONNECT, 1, reinterpret_cast<win::LPARAM>(name));
        // Overwrites the name once the send has returned; the page must have made its own copy.
        // The last byte stays 0 and still ends the string.
        std::memset(name, 'X', sizeof name - 1);
        STATUS_STORAGE_INFO info{0, 4096, 1024, 0, 0, 0, 0};
        results[1] = win::SendMessage(hwnd, WM_STATUS_STORAGE_INFO, reinterpret_cast<win::WPARAM>(&info), 0);
        // The same check for the storage record: the page must go on showing 4096.
        info.capacity1 = 1;
    }));
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(page->RecorderName(), "Warehouse");
    EXPECT_EQ(page->StorageInfo().capacity1, 4096);
    EXPECT_EQ(page->RowText(1), u"25% 1/4 GB");
}

TEST(StatusLibrary, ExportsCanBeBoundByName) {
    // Loads the library at run time and finds the functions by their exported names, as a host
    // that does not link against it would.
    win::HMODULE library = win::LoadLibrary((win::GetProgramFolder() + "/libvarrow.so").c_str());
    ASSERT_NE(library, nullptr) << win::GetLibraryErrorText();
    auto get = reinterpret_cast<PFN_DLL_GetStatusHwnd>(win::GetProcAddress(library, kGetStatusHwndName));
    auto remove = reinterpret_cast<PFN_DLL_DeleteStatusPage>(win::GetProcAddress(library, kDeleteStatusPageName));
    EXPECT_NE(win::GetProcAddress(library, kCreateStatusPageName), nullptr);
    ASSERT_NE(get, nullptr);
    ASSERT_NE(remove, nullptr);
    // With no page created the handle is 0, and deleting still reports 1.
    EXPECT_EQ(get(), 0u);
    EXPECT_EQ(remove(), 1);
    win::FreeLibrary(library);
}

}  // namespace
