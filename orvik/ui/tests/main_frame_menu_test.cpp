// The menu bar and the tool bar: menu 128 in resource order, its texts
// from the language file (the built-in English ones where it has none), the
// fixed resolution texts, the dwell entries, the 17 tips, and a language
// command that changes no text before the next start.
#include <gtest/gtest.h>

#include <fstream>

#include "orvik/ui/tests/main_frame_rig.h"

namespace {

using namespace orvik;
using frametest::FrameRig;

// Looks the id up from the bar itself, so the search has to reach nested entries too, such as
// 32878, two levels down in the dwell submenu. Titles of drop-downs are read by position instead.
QString ItemText(CMainFrame& f, win::UINT id) { return f.GetMenuBar().GetMenu().GetMenuString(id, ui::MF_BYCOMMAND); }

void WriteLanguageFile(const std::string& folder, const std::string& text) {
    std::filesystem::create_directories(folder + "/Language");
    std::ofstream(folder + "/Language/English.ini", std::ios::binary) << text;
}

TEST(MainFrameMenu, TheEntriesInResourceOrder) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    CMainMenuBar& bar = rig.frame->GetMenuBar();
    // A null menu gives an empty list, so a missing drop-down fails the comparison instead of
    // crashing the test.
    auto ids = [](ui::CMenu* menu) {
        std::vector<win::UINT> out;
        for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) out.push_back(menu->GetMenuItemID(i));
        return out;
    };
    EXPECT_EQ(ids(bar.GetTopMenu(0)), (std::vector<win::UINT>{40054, 32915, 40067, 40069, 40060, 2005}));
    EXPECT_EQ(ids(bar.GetTopMenu(2)), (std::vector<win::UINT>{32866, 32867, 40081, 40082}));
    EXPECT_EQ(ids(bar.GetTopMenu(3)), (std::vector<win::UINT>{2038}));
    ui::CMenu* view = bar.GetTopMenu(1);
    ASSERT_NE(view, nullptr);
    // The 0 is the separator, which has no command of its own; it holds a place and so counts in
    // the positions.
    EXPECT_EQ(ids(view->GetSubMenu(0)), (std::vector<win::UINT>{2051, 2052, 2053, 2054, 2055, 2056, 0, 2058}));
    EXPECT_EQ(ids(view->GetSubMenu(1)), (std::vector<win::UINT>{32878, 32879, 32880, 32881}));
    EXPECT_EQ(ids(view->GetSubMenu(2)), (std::vector<win::UINT>{32910, 32911}));
    // The order is by place in the menu, not by number: 3505 stands before 3504.
    EXPECT_EQ(ids(view->GetSubMenu(3)), (std::vector<win::UINT>{3500, 3501, 3502, 3503, 3505, 3504, 3506, 3507, 3508,
                                                                3509, 3510, 3511, 3512, 3513, 3514}));
    EXPECT_EQ(ids(view->GetSubMenu(4)), (std::vector<win::UINT>{40056, 40057, 40059}));
    // Positions 0 to 4 are the submenus above; the entry after them is a plain command.
    EXPECT_EQ(view->GetMenuItemID(5), 40073u);
    // The tool bar: 22 places, 17 of them buttons.
    int buttons = 0;
    // Each comparison adds 1 for a button and 0 for a separator, so the sum must match the number
    // of tip keys.
    for (size_t i = 0; i < kToolBarButtonCount; ++i) buttons += kToolBarButtons[i] != ui::ID_SEPARATOR;
    EXPECT_EQ(buttons, static_cast<int>(kToolTipKeyCount));
    // The index counts separators as well: 21 is the last of the 22 places.
    EXPECT_EQ(rig.frame->GetToolBar().CommandToIndex(ID_SEQUENCE), 21);
}

// A language file that holds nothing (or lost its lines) shows the built-in
// English texts, never empty entries; the fixed texts stay as they are.
TEST(MainFrameMenu, AnEmptyLanguageFileShowsTheBuiltInEnglishTexts) {
    // With false the rig installs no English texts, so the empty file is the one in the folder.
    FrameRig rig(false);
    WriteLanguageFile(rig.work.path(), "");
    ASSERT_TRUE(rig.Load());
    CMainFrame& f = *rig.frame;
    const std::pair<win::UINT, const char*> items[] = {
        {40054, "Client Password"},
        {40073, "Video Adjustment"},
        {40059, "Full"},
        {32867, "E-Map"},
        {40081, "Multiple Window"},
        {40082, "Protect"},
        {40056, "1024 x 768"},
        {40057, "1152 x 864"},
        {2005, "Exit"},
        {32915, "JPEG Saving"},
        {2051, "Channel Number"},
        {32910, "Channel Sequence"},
        {3500, "English"},
        {2038, "About"},
        {32866, "Connection Info"},
        {40060, "Software Update"},
        {32878, "5 sec"},
        {32879, "10 sec"},
        {32880, "15 sec"},
        {32881, "20 sec"},
    };
    // The id is printed on a mismatch, as the loop alone would not tell which entry failed.
    for (const auto& [id, text] : items) EXPECT_EQ(ItemText(f, id), QString::fromLatin1(text)) << id;
    ui::CMenu& menu = f.GetMenuBar().GetMenu();
    const char* const top[] = {"File", "View", "Tools", "Help"};
    for (win::UINT p = 0; p < 4; ++p)
        EXPECT_EQ(menu.GetMenuString(p, ui::MF_BYPOSITION), QString::fromLatin1(top[p])) << p;
    ui::CMenu* view = f.GetMenuBar().GetTopMenu(1);
    // Only the five submenu titles; position 5 is command 40073, already covered by its id above.
    const char* const sub[] = {"OSD", "Sequence (Dwell Time)", "Sequence Mode", "Language", "Resolution"};
    for (win::UINT p = 0; p < 5; ++p)
        EXPECT_EQ(view->GetMenuString(p, ui::MF_BYPOSITION), QString::fromLatin1(sub[p])) << p;
    EXPECT_EQ(f.GetCommandTip(ID_MODE_LIVE), QStringLiteral("Live"));
    for (size_t i = 0; i < kToolTipKeyCount; ++i) EXPECT_FALSE(f.GetCommandTip(kToolTipKeys[i].command).isEmpty());
}

TEST(MainFrameMenu, TextsAndTipsComeFromTheLanguageFile) {
    FrameRig rig(false);
    // Only a few keys are given, drawn from several sections, so entries do not all take their
    // text from MENU.
    WriteLanguageFile(rig.work.path(),
                      "[MENU]\nID_MENU_FILE=File\nID_MENU_VIEW_RESOLUTION=Screen\nID_MENU_FILE_PASSWORD=Password\n"
                      "ID_MENU_VIEW_LANG_KOREAN=Korean\n"
                      "[SETUP_CONTENTS]\nID_CONTENTS_SEC=sec\n[BOOKMARK_SEARCH]\nID_PROTECT=Guard\n"
                      "[TOOLTIP]\nID_TOOLTIP_LIVE=Live view\nID_TOOLTIP_DIVISION10=Ten tiles\n"
                      "[MESSAGE]\nID_MSG_CHANGE_LANGUAGE=From the next start\n");
    ASSERT_TRUE(rig.Load());
    CMainFrame& f = *rig.frame;
    EXPECT_EQ(f.GetMenuBar().GetMenu().GetMenuString(0, ui::MF_BYPOSITION), QStringLiteral("File"));
    EXPECT_EQ(f.GetMenuBar().GetTopMenu(1)->GetMenuString(4, ui::MF_BYPOSITION), QStringLiteral("Screen"));
    EXPECT_EQ(ItemText(f, 40054), QStringLiteral("Password"));
    // This text comes from BOOKMARK_SEARCH and replaces the built-in "Protect".
    EXPECT_EQ(ItemText(f, 40082), QStringLiteral("Guard"));
    // The file holds only the unit "sec"; the 5 here and the 20 below are put in front by the
    // program.
    EXPECT_EQ(ItemText(f, 32878), QStringLiteral("5 sec"));
    EXPECT_EQ(ItemText(f, 32881), QStringLiteral("20 sec"));
    EXPECT_EQ(f.GetCommandTip(ID_MODE_LIVE), QStringLiteral("Live view"));
    EXPECT_EQ(f.GetCommandTip(2129), QStringLiteral("Ten tiles"));

    // A language command: its message, the setting, the mark; no text changes.
    ASSERT_TRUE(rig.State(3500).m_nCheck);
    rig.Command(3502);
    // Stops the test when no box came, since the next line reads boxes[0].
    ASSERT_EQ(rig.modal.boxes.size(), 1u);
    EXPECT_EQ(rig.modal.boxes[0].text, QStringLiteral("From the next start"));
    EXPECT_EQ(f.GetSiteStore().GetLanguage(), 1042);
    // State() asks the update rule afresh on each call, so the mark follows the stored language at
    // once, while the texts stay those read at the start.
    EXPECT_TRUE(rig.State(3502).m_nCheck);
    EXPECT_TRUE(rig.State(3502).m_bRadio);
    EXPECT_FALSE(rig.State(3500).m_nCheck);
    EXPECT_EQ(ItemText(f, 40054), QStringLiteral("Password"));
    // Even an explicit refresh of the bar must keep the loaded text after the language setting has
    // changed.
    f.GetMenuBar().UpdateMenuBar();
    EXPECT_EQ(ItemText(f, 40054), QStringLiteral("Password"));
    // The way back stores its own id too: 3502 gave 1042, 3500 gives 1033.
    rig.Command(3500);
    EXPECT_EQ(f.GetSiteStore().GetLanguage(), 1033);
}

}  // namespace
