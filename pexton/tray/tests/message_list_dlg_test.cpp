// The message list window: order, sorting, icons, the detail text, keys,
// deletion by record, refreshes and the window's end.
#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/list_test_support.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>

namespace pexton {
namespace {

using test::ListFixture;
using test::LocalTime;
using test::Report;
using test::TimeText;

// One hour apart on the same day, so newest first means kTwelve, kEleven, kTen.
const int64_t kTen = LocalTime(2026, 3, 1, 10);
const int64_t kEleven = LocalTime(2026, 3, 1, 11);
const int64_t kTwelve = LocalTime(2026, 3, 1, 12);

// Given oldest first, the reverse of what the window shows, so a list that merely kept the store's
// order would fail. The third record has a body of two lines, the first of them an event sentence,
// for the detail text.
std::list<CEventMessage> ThreeReports() {
    return {
        Report(u"Motion Detected", kTen, u"Gate"), Report(u"Yard Video loss", kEleven, u"Yard"),
        Report(u"Event Report", kTwelve, u"Hall", u"NVR detected that an event has been occurred.\nCamera Channel 4")};
}

TEST(MessageListDlg, OpensNewestFirstWithIconsTextsAndPlace) {
    ListFixture f;
    ASSERT_TRUE(f.tray.Start());
    f.Core().GetStore().ReplaceAndSave(ThreeReports());
    // The flag and the tip are set while the window is still closed, which is why this test does
    // not use f.Open. The later checks for flag 0 and the "Online" tip then show that opening the
    // list resets both.
    f.Core().SetNewMessageFlag(1);
    f.Core().UpdateTrayTip('z');
    ASSERT_EQ(f.tray.tray->tip, QStringLiteral("Pexton: New Message(s)"));
    f.Core().OpenMessageList();
    CMessageListDlg* w = f.Window();
    ASSERT_NE(w, nullptr);

    EXPECT_EQ(f.Times(), QStringList({TimeText(kTwelve), TimeText(kEleven), TimeText(kTen)}));
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("Event Report"));
    EXPECT_EQ(f.Cell(0, 1), QStringLiteral("Hall"));
    // Icons: none for a report, video loss, and motion at the subject's start.
    EXPECT_EQ(f.List().GetItemImage(0), -1);
    // Rows are in sorted order, so row 1 is "Yard Video loss", whose event words follow a sender's
    // name, and row 2 is "Motion Detected".
    EXPECT_EQ(f.List().GetItemImage(1), 7);
    EXPECT_EQ(f.List().GetItemImage(2), 3);
    EXPECT_EQ(f.List().GetIcons().GetImageCount(), 13);

    EXPECT_EQ(w->GetWindowText(), QStringLiteral("Pexton Message Box"));
    EXPECT_EQ(f.List().GetColumnCount(), 3);
    EXPECT_EQ(f.List().GetColumnWidth(0), 280);
    EXPECT_EQ(f.List().GetColumnWidth(2), 250);
    EXPECT_EQ(f.Core().GetNewMessageFlag(), 0u);
    EXPECT_EQ(f.tray.tray->tip, QStringLiteral("Pexton: Online"));
    EXPECT_EQ(w->GetWidget()->frameGeometry().topLeft(), QPoint(0, 0));

    // Every button shows its picture; the Refresh one is the taller.
    for (win::UINT id : {IDC_LIST_PORT, IDC_LIST_SEARCH, IDC_LIST_DELETE, IDC_LIST_CLOSE}) {
        auto* b = dynamic_cast<ui::CButton*>(w->GetDlgItem(static_cast<int>(id)));
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->GetBitmap().size(), QSize(50, 42)) << id;
    }
    EXPECT_EQ(dynamic_cast<ui::CButton*>(w->GetDlgItem(IDC_LIST_REFRESH))->GetBitmap().size(), QSize(50, 45));

    // The layout follows the window's size.
    w->MoveWindow(0, 0, 800, 600);
    win::RECT r;
    f.List().GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates; the layout figures below are relative to the
    // window's client area.
    w->ScreenToClient(&r);
    EXPECT_EQ(r.left, 5);
    // 5 + 790 = 795, which leaves the same margin of 5 on the right of the 800 given to
    // MoveWindow.
    EXPECT_EQ(ui::RectWidth(r), 790);
    EXPECT_EQ(ui::RectHeight(r), 345);
    w->GetDlgItem(IDC_LIST_CLOSE)->GetWindowRect(&r);
    w->ScreenToClient(&r);
    // The Close button keeps its distance from the lower right corner: 800 - 55 = 745 and 600 - 45
    // = 555.
    EXPECT_EQ(r.left, 745);
    EXPECT_EQ(r.top, 555);
    // Back to the usual size, so that the screenshot shows the window as it normally opens.
    w->MoveWindow(0, 0, CMessageListDlg::kWidth, CMessageListDlg::kHeight);

    f.List().ClickItem(0);
    testutil::SaveScreenshot(w->m_hWnd, QStringLiteral("pexton_message_list"));
}

TEST(MessageListDlg, ColumnClicksSortAndAlternate) {
    ListFixture f;
    // Each column gives its own order, so a sort by the wrong one shows. Descending by subject (c,
    // b, a) the times run 11, 10, 12; by sender (z, y, x) they run 11, 12, 10; by time 12, 11, 10.
    ASSERT_NE(f.Open({Report(u"b", kTen, u"x"), Report(u"c", kEleven, u"z"), Report(u"a", kTwelve, u"y")}), nullptr);
    const QStringList newestFirst = {TimeText(kTwelve), TimeText(kEleven), TimeText(kTen)};
    ASSERT_EQ(f.Times(), newestFirst);
    const struct {
        int column;
        QStringList times;
        int descendingColumn;  // -1: none
    } clicks[] = {
        {2, newestFirst, 2},                                              // descending first
        {2, {TimeText(kTen), TimeText(kEleven), TimeText(kTwelve)}, -1},  // then ascending
        {0, {TimeText(kEleven), TimeText(kTen), TimeText(kTwelve)}, 0},   // subjects c, b, a
        {1, {TimeText(kEleven), TimeText(kTwelve), TimeText(kTen)}, 1},   // from z, y, x
        {1, {TimeText(kTen), TimeText(kTwelve), TimeText(kEleven)}, -1},
    };
    // The clicks build on one another in the same window, so their order matters. A first click on
    // a column sorts it descending, even on the time column, which already opens newest first; a
    // second click on the same column turns it ascending.
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(f.List().ClickColumn(c.column));
        EXPECT_EQ(f.Times(), c.times);
        // At most one column may report a descending sort. For the ascending cases
        // descendingColumn is -1, which equals no column, so all three must answer false.
        for (int col = 0; col < 3; ++col) EXPECT_EQ(f.List().IsSortedDescending(col), col == c.descendingColumn) << col;
    }
}

TEST(MessageListDlg, DetailOfTheClickedRowAndTheArrowKeys) {
    ListFixture f;
    // A language text that names the recorder, so the detector's word shows.
    {
        // The language file is changed before f.Open starts the program, so the new sentence is in
        // place when the texts are loaded.
        std::ifstream in(f.tray.Path("english.ini"));
        std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string old = "TEXT1=DVR detected that an event has been occurred.";
        // If the old sentence is not in the file, find gives npos and replace throws, so the test
        // stops here and does not run on with an unchanged text.
        ini.replace(ini.find(old), old.size(), "TEXT1=An event was seen by DVR.");
        std::ofstream(f.tray.Path("english.ini"), std::ios::trunc) << ini;
    }
    CMessageListDlg* w = f.Open(ThreeReports());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(f.List().ClickItem(0));
    // The record's first body line is "NVR detected that an event has been occurred." It appears
    // as the changed TEXT1 with DVR replaced by the record's own word NVR, while the camera line
    // is carried over as it is.
    EXPECT_EQ(w->GetDetailText(), QStringLiteral("Subject : Event Report\r\n\r\nFrom : Hall\r\n\r\nMessage\r\n"
                                                 "An event was seen by NVR.\r\nCamera Channel 4\r\n"));
    // The edit control hands its text back with plain \n, whereas GetDetailText keeps \r\n, so the
    // same text is compared in two forms.
    EXPECT_EQ(w->GetDlgItemText(IDC_LIST_DETAIL),
              QStringLiteral(
                  "Subject : Event Report\n\nFrom : Hall\n\nMessage\nAn event was seen by NVR.\nCamera Channel 4\n"));

    const struct {
        win::UINT key;
        int selectBefore;
        const char* subject;  // of the record shown afterwards
    } keys[] = {
        {ui::VK_DOWN, 0, "Yard Video loss"},
        {ui::VK_DOWN, 2, "Motion Detected"},  // the last row shows itself
        {ui::VK_UP, 2, "Yard Video loss"},
        {ui::VK_UP, 0, "Event Report"},  // the first row too
    };
    // Rows 0, 1 and 2 are Event Report, Yard Video loss and Motion Detected. Down from row 0 and
    // Up from row 2 both show row 1; at either end there is no neighbour and the selected row
    // itself is shown.
    for (const auto& k : keys) {
        SCOPED_TRACE(k.subject);
        f.List().SetItemState(k.selectBefore, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        f.List().PressKey(k.key);
        EXPECT_TRUE(
            w->GetDetailText().startsWith(QStringLiteral("Subject : ") + QString::fromLatin1(k.subject) + "\r\n"));
    }
    // A click that leaves no row selected clears the detail.
    f.List().SetItemState(-1, 0, ui::LVIS_SELECTED);
    // The notification is built by hand because ClickItem clicks a given row, while this click has
    // to hit none, which iItem = -1 expresses.
    ui::NMITEMACTIVATE click{};
    click.hdr = ui::NMHDR{f.List().GetSafeHwnd(), IDC_MESSAGE_LIST, ui::NM_CLICK};
    click.iItem = -1;
    w->SendMessage(win::WM_NOTIFY, IDC_MESSAGE_LIST, reinterpret_cast<win::LPARAM>(&click));
    EXPECT_TRUE(w->GetDetailText().isEmpty());
    // The window's kept text and the edit control are checked separately, since clearing one does
    // not imply the other.
    EXPECT_TRUE(w->GetDlgItemText(IDC_LIST_DETAIL).isEmpty());
}

TEST(MessageListDlg, CellsOfRowsThatAreNotThereAskNothing) {
    ListFixture f;
    ASSERT_NE(f.Open({Report(u"", kTen, u"", u"")}), nullptr);
    EXPECT_EQ(f.List().GetItemCount(), 1);
    EXPECT_TRUE(f.Cell(0, 0).isEmpty());  // empty subject, empty cell
    EXPECT_EQ(f.List().GetItemImage(0), -1);
    // The only record is row 0, so these are the row just past the end, a negative one and one far
    // outside.
    for (int row : {1, -1, 1000}) {
        // The buffer and, below, iImage start with marks, 'k' and 99. The handler is asked for
        // text and image, and any write it made for a missing row would change a mark.
        win::WCHAR buffer[8] = {u'k', 0};
        ui::NMLVDISPINFO info{};
        info.hdr = ui::NMHDR{f.List().GetSafeHwnd(), IDC_MESSAGE_LIST, ui::LVN_GETDISPINFO};
        info.item.mask = ui::LVIF_TEXT | ui::LVIF_IMAGE;
        info.item.iItem = row;
        info.item.pszText = buffer;
        info.item.cchTextMax = 8;
        info.item.iImage = 99;
        win::LRESULT result = 0;
        // The request still counts as handled, although nothing is filled in.
        EXPECT_TRUE(
            f.List().OnChildNotify(win::WM_NOTIFY, IDC_MESSAGE_LIST, reinterpret_cast<win::LPARAM>(&info), &result));
        EXPECT_EQ(buffer[0], u'k') << row;
        EXPECT_EQ(info.item.iImage, 99) << row;
    }
    // A long subject is cut to the buffer, with its end mark.
    f.Core().GetStore().ReplaceAndSave({Report(u"Motion Detected at the north gate", kTen)});
    // The window shows its own copy of the records, so the replaced store becomes visible only
    // after a refresh.
    f.Window()->Refresh();
    // Left without initial content, so the end mark that the comparison relies on has to come from
    // the handler. info.item.iItem stays 0, the single row.
    win::WCHAR small[7];
    ui::NMLVDISPINFO info{};
    info.hdr = ui::NMHDR{f.List().GetSafeHwnd(), IDC_MESSAGE_LIST, ui::LVN_GETDISPINFO};
    info.item.mask = ui::LVIF_TEXT;
    info.item.pszText = small;
    // The size includes the end mark: 7 characters hold the six of "Motion" and the zero.
    info.item.cchTextMax = 7;
    win::LRESULT result = 0;
    f.List().OnChildNotify(win::WM_NOTIFY, IDC_MESSAGE_LIST, reinterpret_cast<win::LPARAM>(&info), &result);
    EXPECT_EQ(std::u16string(small), u"Motion");
}

TEST(MessageListDlg, DeleteAnsweredNoChangesNothing) {
    ListFixture f;
    ASSERT_NE(f.Open(ThreeReports()), nullptr);
    // The test's modal service answers the question through this callback and keeps each box it
    // was asked to show in boxes.
    f.tray.modal.onMessageBox = [](const ui::CTestModalService::Box&) { return ui::IDNO; };
    // The file's raw bytes are kept, so a change to any field would be noticed, not only a
    // different number of records.
    const std::string before = testutil::ReadBytes(f.tray.Path("Messages/box1.txt"));
    f.List().ClickItem(1);
    f.ClickButton(IDC_LIST_DELETE);
    ASSERT_EQ(f.tray.modal.boxes.size(), 1u);
    EXPECT_EQ(f.tray.modal.boxes[0].text, QStringLiteral("Do you want to delete the selected message(s)?"));
    EXPECT_EQ(f.tray.modal.boxes[0].type, ui::MB_YESNO | ui::MB_ICONINFORMATION);
    EXPECT_EQ(f.List().GetItemCount(), 3);
    EXPECT_EQ(f.Core().GetStore().GetCopy().size(), 3u);
    EXPECT_EQ(testutil::ReadBytes(f.tray.Path("Messages/box1.txt")), before);
    // Without a selection nothing is asked.
    f.List().SetItemState(-1, 0, ui::LVIS_SELECTED);
    f.ClickButton(IDC_LIST_DELETE);
    // Still the one box from the first click: boxes gathers over the whole test.
    EXPECT_EQ(f.tray.modal.boxes.size(), 1u);
    EXPECT_EQ(f.List().GetItemCount(), 3);
}

TEST(MessageListDlg, DeleteRemovesTheChosenOfEqualRecordsAndKeepsLaterReports) {
    // Either of two records alike in subject and time, whichever row it got.
    for (const std::u16string chosen : {u"first", u"second"}) {
        const std::u16string other = chosen == u"first" ? u"second" : u"first";
        // The narrow copy made character by character is sound because both words are plain ASCII.
        SCOPED_TRACE(std::string(chosen.begin(), chosen.end()));
        ListFixture f;
        ASSERT_NE(
            f.Open({Report(u"Sensor On", kTen, u"Door", u"first"), Report(u"Sensor On", kTen, u"Door", u"second")}),
            nullptr);
        // A report stored after the window took its copy.
        f.Core().GetStore().Add(Report(u"Text", kTwelve));
        // The store now holds three records and the window still shows two. The deletion has to
        // work with both sides out of step.
        ASSERT_EQ(f.List().GetItemCount(), 2);
        int row = -1;
        // The two records differ in nothing but the body, and the test assumes no order between
        // equal times, so the row is looked up by body.
        for (int r = 0; r < 2; ++r)
            if (f.List().GetShownRecords()[static_cast<size_t>(r)].m_body == chosen) row = r;
        ASSERT_GE(row, 0);
        f.tray.modal.onMessageBox = [](const ui::CTestModalService::Box&) { return ui::IDYES; };
        f.List().ClickItem(row);
        f.List().PressKey(ui::VK_DELETE);
        // Looked at before Drain: the key clears the detail at once, while the question and the
        // deletion's result are checked after the queue has run.
        EXPECT_TRUE(f.Window()->GetDetailText().isEmpty());
        test::Drain();
        ASSERT_EQ(f.tray.modal.boxes.size(), 1u);
        // One row and not two: the deletion does not bring the later report into the window.
        ASSERT_EQ(f.List().GetItemCount(), 1);
        EXPECT_EQ(f.List().GetShownRecords()[0].m_body, other);

        std::vector<std::u16string> stored;
        for (const CEventMessage& m : f.Core().GetStore().GetCopy()) stored.push_back(m.m_body);
        // "Camera Channel 1" is the default body of Report and marks the report added later. It
        // would be missing had the window saved its own copy over the store; the wrong twin would
        // be left had the match gone by subject and time alone.
        EXPECT_EQ(stored, (std::vector<std::u16string>{other, u"Camera Channel 1"}));
        // The file holds the same two.
        CMessageStore reread(f.tray.Path(""));
        // A second store object on the same folder reads what was saved, independent of the first
        // one's memory.
        ASSERT_EQ(reread.Load(nullptr), 1);
        EXPECT_EQ(reread.GetCopy().size(), 2u);
    }
}

TEST(MessageListDlg, RefreshesFollowTheStoreAndMarkReadableRecords) {
    ListFixture f;
    ASSERT_NE(f.Open({Report(u"Motion Detected", kTen)}), nullptr);
    // An older record whose path names a readable file, not marked yet.
    CEventMessage clip = Report(u"Text", kEleven);
    // Report gives its records status 1. Setting it back to 0 leaves the refresh something to
    // mark.
    clip.m_status = 0;
    clip.m_path = u"clip.txt";
    std::ofstream(f.tray.Path("clip.txt")) << "x";
    std::list<CEventMessage> stored = f.Core().GetStore().GetCopy();
    stored.push_back(clip);
    // Changes the store directly; the window still shows one row until the refresh below.
    f.Core().GetStore().ReplaceAndSave(stored);

    f.Core().RefreshMessageList();
    ASSERT_EQ(f.List().GetItemCount(), 2);
    // The new mark has to reach both places. A refresh that marked just the window's copy fails in
    // this loop, one that marked just the store in the next.
    for (const CEventMessage& m : f.Core().GetStore().GetCopy()) EXPECT_EQ(m.m_status, 1u);
    for (const CEventMessage& m : f.Window()->GetList()) EXPECT_EQ(m.m_status, 1u);
}

TEST(MessageListDlg, TheStoresCapHoldsForTheList) {
    ListFixture f;
    // Set before f.Open starts the program. Of the records from 1 to 5 o'clock the cap of 3 keeps
    // 5, 4 and 3, so the oldest are dropped, although they come first in the list handed over.
    f.tray.options.server.maxRecords = 3;
    std::list<CEventMessage> five;
    for (int h = 1; h <= 5; ++h) five.push_back(Report(u"Power on", LocalTime(2026, 3, 1, h)));
    ASSERT_NE(f.Open(five), nullptr);
    EXPECT_EQ(f.Times(), QStringList({TimeText(LocalTime(2026, 3, 1, 5)), TimeText(LocalTime(2026, 3, 1, 4)),
                                      TimeText(LocalTime(2026, 3, 1, 3))}));
}

TEST(MessageListDlg, EndsByCloseAltF4OrTheCloseBox) {
    ListFixture f;
    ASSERT_TRUE(f.tray.Start());
    // Each entry ends the window that the loop has just opened and then drains the queue, because
    // the checks after it expect the window to be gone.
    const std::function<void(CMessageListDlg&)> ways[] = {
        [&](CMessageListDlg&) { f.ClickButton(IDC_LIST_CLOSE); },
        [&](CMessageListDlg& w) {
            // Addressed to the list control and not to the window itself, so the window has to
            // catch Alt+F4 for its child too.
            win::MSG msg{f.Window()->GetListCtrl().GetSafeHwnd(), win::WM_SYSKEYDOWN, ui::VK_F4, 0, 0, {}};
            EXPECT_TRUE(w.PreTranslateMessage(&msg));
            test::Drain();
        },
        [&](CMessageListDlg& w) {
            w.GetWidget()->close();
            test::Drain();
        },
    };
    for (const auto& end : ways) {
        f.Core().OpenMessageList();
        CMessageListDlg* w = f.Window();
        ASSERT_NE(w, nullptr);
        // Saved beforehand because w may not be used once the window has ended; the handle can
        // still be looked up.
        const win::HWND handle = w->m_hWnd;
        // Keys the window leaves alone: Escape and Return do not end it.
        for (win::UINT key : {ui::VK_ESCAPE, ui::VK_RETURN, ui::VK_F1}) {
            win::MSG msg{handle, win::WM_KEYDOWN, key, 0, 0, {}};
            EXPECT_TRUE(w->PreTranslateMessage(&msg));
        }
        // Draining first would bring out an end that one of the keys had merely queued.
        test::Drain();
        ASSERT_EQ(f.Window(), w);
        end(*w);
        EXPECT_EQ(f.Core().GetMessageList(), nullptr);
        EXPECT_EQ(ui::CWnd::FromHandle(handle), nullptr);
    }
    EXPECT_FALSE(f.tray.dialog->HasEnded());  // the program runs on
}

TEST(MessageListDlg, ASecondCheckMessageBoxOnlyFocusesTheWindow) {
    ListFixture f;
    CMessageListDlg* w = f.Open(ThreeReports());
    ASSERT_NE(w, nullptr);
    f.tray.dialog->SendMessage(win::WM_COMMAND, ID_CHECK_MESSAGE_BOX, 0);
    // The same pointer means the open window was kept and no second one took its place.
    EXPECT_EQ(f.Window(), w);
}

TEST(MessageListDlg, ExitWithTheWindowOpenKeepsEveryStoredRecord) {
    ListFixture f;
    ASSERT_NE(f.Open(ThreeReports()), nullptr);
    // Stored a minute after the newest record without a refresh: the window's copy has three
    // records, the store four. Four in the file after the exit show that the closing window did
    // not save its shorter copy.
    f.Core().GetStore().Add(Report(u"Text", kTwelve + 60));
    ASSERT_TRUE(test::TrayFixture::Exit(*f.tray.dialog));
    CMessageStore reread(f.tray.Path(""));
    ASSERT_EQ(reread.Load(nullptr), 1);
    EXPECT_EQ(reread.GetCopy().size(), 4u);
}

}  // namespace
}  // namespace pexton
