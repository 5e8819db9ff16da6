// The lists of the search pages show their texts whole, in English and in
// German: the event list, the log list, the bookmark and protect lists and
// the backup list, each with the recorder's answers in it; no heading and
// no cell runs past its column, and the pages' labels fit (photographed
// when ZR_SCREENSHOT_DIR is set).
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "orvik/panels/b_search_info_list.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/program/tests/log_page.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/win/profile_ini.h"
#include "testing/support/cut_texts.h"

namespace {

using namespace programtest;
using namespace orvik;

// The headings and cells of a grid wider than their column (a few pixels
// of the column are its margins): in a column that wraps its texts, a word
// wider than the column or lines taller than the row; with `inView`, the
// columns that run past the list's visible width (a list that does not
// scroll sideways to show them).
std::vector<std::string> CutColumns(const CExtGridList& list, bool inView = false) {
    std::vector<std::string> cut;
    QTableWidget* table = list.GetTable();
    if (!table) return {"no table"};
    constexpr int kMargins = 8;
    for (int c = 0; c < table->columnCount(); ++c) {
        const int room = table->columnWidth(c) - kMargins;
        if (const QTableWidgetItem* head = table->horizontalHeaderItem(c)) {
            const int need = QFontMetrics(head->font()).horizontalAdvance(head->text());
            if (need > room)
                cut.push_back("heading " + head->text().toStdString() + " (" + std::to_string(need) + " > " +
                              std::to_string(room) + ")");
        }
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem* item = table->item(r, c);
            if (!item) continue;
            const QFontMetrics metrics(item->font());
            const std::string text = item->text().toStdString();
            if (!list.WrapsColumn(c)) {
                const int need = metrics.horizontalAdvance(item->text());
                if (need > room)
                    cut.push_back("cell " + text + " (" + std::to_string(need) + " > " + std::to_string(room) + ")");
                continue;
            }
            for (const QString& word : item->text().split(' ', Qt::SkipEmptyParts))
                if (metrics.horizontalAdvance(word) > room) cut.push_back("word " + word.toStdString() + " of " + text);
            // The row's grid line takes a pixel.
            const int high = metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, item->text()).height();
            if (high > table->rowHeight(r) - 1)
                cut.push_back("cell " + text + " (" + std::to_string(high) + " high > " +
                              std::to_string(table->rowHeight(r)) + ")");
        }
    }
    int shown = 0;
    for (int c = 0; c < table->columnCount(); ++c) shown += table->columnWidth(c);
    if (inView && shown > table->viewport()->width())
        cut.push_back("columns " + std::to_string(shown) + " wide > " + std::to_string(table->viewport()->width()));
    return cut;
}

struct Language {
    const char* name;
    int id;
};
constexpr Language kLanguages[] = {{"English", 1033}, {"German", 5127}};

// The program in a language, logged on to the demo recorder.
std::unique_ptr<CProgramSession> StartIn(const Language& language,
                                         std::function<void(tk_recorder::TkScenario&)> adjust = {}) {
    SessionOptions options;
    // A user of the limited level with every right: such a user also gets
    // the protect list.
    options.adjustScenario = [adjust](tk_recorder::TkScenario& s) {
        MoveRecordedDay(s, 0);
        if (adjust) adjust(s);
        std::string error;
        s.accounts.clear();
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "user", "admin:demo1234:limited:11111:0xFFFF", &error)) << error;
    };
    options.beforeStart = [language] {
        win::WritePrivateProfileStringA("Language", "Language", std::to_string(language.id).c_str(), "config.ini");
    };
    auto session = std::make_unique<CProgramSession>(options);
    std::string error;
    EXPECT_TRUE(session->Start(&error)) << error;
    return session;
}

// Today's log with the longest texts: factory settings restored, a bad
// disk named, a power user's log-on with a user name, a power-on with an address.
void LongestLogEntries(tk_recorder::TkScenario& s) {
    const win::SYSTEMTIME today = LocalToday(0, 0);
    std::tm midnight = {};
    midnight.tm_year = today.wYear - 1900, midnight.tm_mon = today.wMonth - 1, midnight.tm_mday = today.wDay;
    midnight.tm_isdst = -1;
    // The program asks for the log from the start of the local day on, and
    // the recorder answers with the minutes that follow (as its own
    // generated entries do).
    const uint32_t at = static_cast<uint32_t>(std::mktime(&midnight)) + 60;
    s.logs = {{0x030C0100, at, ""},
              {0x00100900, at + 60, ""},
              {0x01050800, at + 120, "administrator"},
              {0x00010000, at + 180, "192.168.100.200"}};
}

TEST(SearchColumns, TheLogListShowsItsTextsAndTimesWhole) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        auto session = StartIn(language, LongestLogEntries);
        CTabLogDlgEx* page = SearchTodaysLog(*session, kSearchAnswerMs);
        ASSERT_NE(page, nullptr) << "the log page listed nothing";
        // The entries' texts take what the number and the time leave, on
        // more lines where they need them; the time stays in view.
        EXPECT_EQ(CutColumns(page->GetList(), true), std::vector<std::string>{});
        EXPECT_EQ(testutil::CutTexts(page->GetWidget()), std::vector<std::string>{});
        Shot(session->Frame(), std::string("orvik-log-columns-") + language.name);
    }
}

TEST(SearchColumns, TheSearchPagesListsShowTheirAnswersWhole) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        auto session = StartIn(language);
        CMainFrame& frame = session->Frame();
        CSiteInfo& store = frame.GetSiteStore();
        ASSERT_TRUE(win::PumpWaitFor(
            [&] { return store.GetConnectState(0) != 0 && store.GetTileMap().GetKeyFrameSeen(0); }, kWaitMs));
        ASSERT_NO_FATAL_FAILURE(SwitchToSearchMode(frame));
        CDVRTree* tree = frame.GetSearchTree();
        ASSERT_TRUE(win::PumpWaitFor([&] { return tree->FindCameraItem(0, 0) != nullptr; }, kWaitMs));
        tree->SelectItem(tree->FindCameraItem(0, 0));
        CTabDlg& panel = *frame.GetView()->GetTabDlg();

        // Events of the whole day.
        EnterSearchPage(panel, 1);
        auto* events = dynamic_cast<CTabEventDlgEx*>(panel.GetEventTab());
        ASSERT_NE(events, nullptr);
        WholeDay(events->GetDateRange());
        ASSERT_TRUE(SearchEvents(*events));
        EXPECT_EQ(CutColumns(events->GetList(), true), std::vector<std::string>{}) << "event list";
        EXPECT_EQ(testutil::CutTexts(events->GetWidget()), std::vector<std::string>{}) << "event page";
        Shot(frame, std::string("orvik-event-columns-") + language.name);

        // The bookmarks, then the protected ranges.
        EnterSearchPage(panel, 2);
        auto* marks = dynamic_cast<CTabBookMarkDlg*>(panel.GetBookmarkTab());
        ASSERT_NE(marks, nullptr);
        Press(*marks, IDC_BOOKMARK_SEARCH);
        ASSERT_TRUE(win::PumpWaitFor([&] { return marks->GetList().RowCountGet() == 3; }, kSearchAnswerMs));
        EXPECT_EQ(CutColumns(marks->GetList()), std::vector<std::string>{}) << "bookmark list";
        EXPECT_EQ(testutil::CutTexts(marks->GetWidget()), std::vector<std::string>{}) << "bookmark page";
        auto* kind = dynamic_cast<ui::CComboBox*>(marks->GetDlgItem(IDC_BOOKMARK_KIND));
        ASSERT_NE(kind, nullptr);
        kind->SetCurSel(1);
        marks->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(IDC_BOOKMARK_KIND, ui::CBN_SELCHANGE), 0);
        Press(*marks, IDC_BOOKMARK_SEARCH);
        ASSERT_TRUE(win::PumpWaitFor([&] { return marks->GetList().RowCountGet() == 2; }, kSearchAnswerMs));
        EXPECT_EQ(CutColumns(marks->GetList()), std::vector<std::string>{}) << "protect list";
        Shot(frame, std::string("orvik-protect-columns-") + language.name);

        // The backup list of File > Backup Search.
        bool listed = false;
        session->AnswerOtherDialogs([&](ui::CDialog& d) {
            if (d.GetTemplateId() != CBSearchInfoList::IDD) return int(ui::IDCANCEL);
            auto& list = static_cast<CBSearchInfoList&>(d);
            d.ShowWindow(ui::SW_SHOW);
            listed = list.GetGrid().RowCountGet() > 0;
            EXPECT_EQ(CutColumns(list.GetGrid()), std::vector<std::string>{}) << "backup list";
            EXPECT_EQ(testutil::CutTexts(d.GetWidget()), std::vector<std::string>{}) << "backup list dialog";
            Shot(d.GetSafeHwnd(), std::string("orvik-backup-list-") + language.name);
            return int(ui::IDCANCEL);
        });
        EXPECT_TRUE(ChooseMenuCommand(frame, ID_FILE_BACKUP_SEARCH)) << "File > Backup Search is not offered";
        EXPECT_TRUE(listed) << "the backup list showed no set";
    }
}

}  // namespace
