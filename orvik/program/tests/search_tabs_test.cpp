// The left panel's page tabs and captions as the user sees them, in English
// and in German: every tab of the live and the search strip shows its whole
// caption inside the panel, the last search tab takes a click, and the log
// page's caption is in the program's language (photographed when
// ZR_SCREENSHOT_DIR is set).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QTabBar>

#include <memory>
#include <string>
#include <vector>

#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/program/tests/user_input.h"
#include "platform/ui/fitting_tab_bar.h"
#include "platform/win/profile_ini.h"

namespace {

using namespace programtest;
using namespace orvik;

constexpr win::DWORD kWaitMs = 30000;
// Air a caption keeps at each end of its tab.
constexpr int kCaptionAir = 4;

// The tabs of a strip that are not whole: a tab that runs out of what the
// panel shows of the strip, or whose caption, in the type the strip draws
// it in, is longer than the tab.
std::vector<std::string> CutTabs(const QTabBar& bar) {
    std::vector<std::string> cut;
    const auto* fitting = dynamic_cast<const ui::CFittingTabBar*>(&bar);
    const QFontMetrics metrics(fitting ? fitting->CaptionType() : bar.font());
    const QRect shown = bar.visibleRegion().boundingRect();
    const bool vertical = bar.shape() == QTabBar::RoundedWest || bar.shape() == QTabBar::RoundedEast;
    for (int i = 0; i < bar.count(); ++i) {
        const QString caption = bar.tabText(i);
        const QRect tab = bar.tabRect(i);
        if (!shown.contains(tab)) cut.push_back(caption.toStdString() + " (past the panel's foot)");
        const int length = vertical ? tab.height() : tab.width();
        const int need = metrics.horizontalAdvance(caption) + 2 * kCaptionAir;
        if (need > length)
            cut.push_back(caption.toStdString() + " (" + std::to_string(need) + " > " + std::to_string(length) + ")");
    }
    return cut;
}

struct Language {
    const char* name;
    int id;
    QString logCaption;  // the language file's LOG_SEARCH/ID_SEARCH_LOG
};

// The log page's caption over its controls.
QString LogCaption(CTabDlg& panel) {
    auto* page = dynamic_cast<CTabLogDlgEx*>(panel.GetLogTab());
    auto* group = page ? qobject_cast<QGroupBox*>(ControlWidget(*page, IDC_LOG_GROUP)) : nullptr;
    return group ? group->title() : QString("no log page");
}

TEST(PanelTabs, EveryTabShowsItsWholeCaptionAndTheLogCaptionIsTranslated) {
    const Language languages[] = {{"English", 1033, "Log Search"}, {"German", 5127, "Protokollsuche"}};
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        SessionOptions options;
        options.beforeStart = [&language] {
            win::WritePrivateProfileStringA("Language", "Language", std::to_string(language.id).c_str(), "config.ini");
        };
        CProgramSession session(options);
        std::string error;
        ASSERT_TRUE(session.Start(&error)) << error;
        ASSERT_TRUE(session.WaitLoggedOn(0, kWaitMs));
        CMainFrame& frame = session.Frame();
        CTabDlg& panel = *frame.GetView()->GetTabDlg();

        // Live view: the log tab clicked shows the log page under its caption.
        auto* live = qobject_cast<QTabBar*>(panel.m_wndTabLive.GetWidget());
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(CutTabs(*live), std::vector<std::string>{}) << "live strip";
        ClickPageTab(panel.m_wndTabLive, 2);
        ASSERT_TRUE(win::PumpWaitFor([&] { return panel.m_wndTabLive.PageSelectionGet() == 2; }, kWaitMs));
        EXPECT_EQ(LogCaption(panel), language.logCaption);
        Shot(frame, std::string("orvik-live-log-tab-") + language.name);

        // Search mode from the tool bar: the five search tabs are whole, and
        // the last one takes a click.
        ASSERT_TRUE(win::PumpWaitFor([&] { return !frame.IsModeSwitchLocked(); }, kWaitMs));
        ASSERT_TRUE(ClickToolBarButton(frame, ID_MODE_SEARCH)) << "Search is greyed";
        ASSERT_TRUE(win::PumpWaitFor([&] { return frame.GetScreenMode() == SCREEN_PLAYBACK; }, kWaitMs));
        auto* search = qobject_cast<QTabBar*>(panel.m_wndTabSearch.GetWidget());
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(win::PumpWaitFor([&] { return search->isVisible(); }, kWaitMs));
        EXPECT_EQ(search->count(), 5);
        EXPECT_EQ(CutTabs(*search), std::vector<std::string>{}) << "search strip";
        const int last = search->count() - 1;
        ClickPageTab(panel.m_wndTabSearch, last);
        EXPECT_TRUE(win::PumpWaitFor([&] { return panel.m_wndTabSearch.PageSelectionGet() == last; }, kWaitMs))
            << "the last tab took no click";
        Shot(frame, std::string("orvik-search-tabs-") + language.name);
    }
}

}  // namespace
