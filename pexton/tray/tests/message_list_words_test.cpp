// The message list with what recorders really send: event words in any
// capitals, the recorder's own message line, and a language change while
// the window is open.
#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/list_test_support.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

namespace pexton {
namespace {

using test::ListFixture;
using test::LocalTime;
using test::Report;

const std::u16string kRecorderBody =
    u"Message : DVR detected that an event has been occurred.\nEvent Time : 2026-03-01 10:00:00\n"
    u"Camera Channel : 3\n";

std::list<CEventMessage> CapitalReports() {
    return {Report(u"Lobby POWER ON", LocalTime(2026, 3, 1, 12), u"Lobby", kRecorderBody),
            Report(u"gate motion detected", LocalTime(2026, 3, 1, 11), u"Gate"),
            Report(u"Event Report", LocalTime(2026, 3, 1, 10), u"Hall")};
}

int RowOf(ListFixture& f, const QString& from) {
    for (int r = 0; r < f.List().GetItemCount(); ++r)
        if (f.Cell(r, 1) == from) return r;
    return -1;
}

TEST(MessageListWords, EventWordsInAnyCapitalsGetTheirIconAndAreFound) {
    ListFixture f;
    ASSERT_NE(f.Open(CapitalReports()), nullptr);
    const int lobby = RowOf(f, QStringLiteral("Lobby"));
    const int gate = RowOf(f, QStringLiteral("Gate"));
    ASSERT_GE(lobby, 0);
    EXPECT_EQ(f.List().GetItemImage(lobby), 0);  // power
    EXPECT_EQ(f.List().GetItemImage(gate), 3);   // motion
    EXPECT_EQ(f.List().GetItemImage(RowOf(f, QStringLiteral("Hall"))), -1);
    ASSERT_TRUE(f.List().ClickItem(lobby));
    // The recorder's message line in the detail, as its notice shows it.
    EXPECT_NE(
        f.Window()->GetDetailText().indexOf(QStringLiteral("Message : DVR detected that an event has been occurred.")),
        -1);
    testutil::SaveScreenshot(f.Window()->m_hWnd, QStringLiteral("pexton_message_list_power_on"));

    // The search dialog, by its boxes: "Power On/Off" finds the capitals too.
    f.tray.modal.onDialog = [](ui::CDialog& d) {
        for (win::UINT id : {IDC_SEARCH_EVENTS, IDC_SEARCH_POWER, IDC_SEARCH_GO})
            if (auto* b = dynamic_cast<ui::CButton*>(d.GetDlgItem(static_cast<int>(id)))) b->Click();
        return ui::IDOK;
    };
    f.ClickButton(IDC_LIST_SEARCH);
    f.tray.modal.onDialog = nullptr;
    ASSERT_EQ(f.List().GetItemCount(), 1);
    EXPECT_EQ(f.Cell(0, 1), QStringLiteral("Lobby"));
}

TEST(MessageListWords, ALanguageChangeKeepsTheWindowItsRowsAndItsDetail) {
    ListFixture f;
    ASSERT_NE(f.Open(CapitalReports()), nullptr);
    CMessageListDlg* w = f.Window();
    ASSERT_TRUE(f.List().ClickColumn(1));  // from, descending: Lobby, Hall, Gate
    ASSERT_TRUE(f.List().ClickItem(0));
    ASSERT_EQ(f.Cell(0, 1), QStringLiteral("Lobby"));

    // Dutch from the tray menu, as its Language item sends it.
    f.tray.dialog->SendMessage(win::WM_COMMAND, 32852, 0);
    test::Drain();
    ASSERT_EQ(f.Window(), w);
    EXPECT_EQ(w->GetWindowText(), QStringLiteral("Pexton-berichtenbox"));
    EXPECT_EQ(f.List().GetColumnCount(), 3);
    EXPECT_EQ(f.List().GetColumnWidth(0), 280);
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("Lobby Ingeschakeld"));
    EXPECT_EQ(f.Cell(1, 1), QStringLiteral("Hall"));
    EXPECT_EQ(f.Cell(2, 1), QStringLiteral("Gate"));
    EXPECT_TRUE(f.List().IsSortedDescending(1));
    EXPECT_EQ(f.List().GetNextItem(-1, ui::LVNI_SELECTED), 0);
    EXPECT_TRUE(w->GetDetailText().startsWith(QStringLiteral("Onderwerp : Lobby Ingeschakeld\r\n\r\nVan : Lobby\r\n")))
        << w->GetDetailText().toStdString();
    EXPECT_NE(
        w->GetDetailText().indexOf(QStringLiteral("Bericht : De recorder heeft een gebeurtenis gedetecteerd.\r\n")), -1)
        << w->GetDetailText().toStdString();
    EXPECT_NE(w->GetDetailText().indexOf(QStringLiteral("Camerakanaal : 3")), -1);
    testutil::SaveScreenshot(w->m_hWnd, QStringLiteral("pexton_message_list_kept_dutch"));
}

}  // namespace
}  // namespace pexton
