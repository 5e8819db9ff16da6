// Every language of the View menu, with the shipped language files: after a
// start in that language the menu bar, every drop-down entry and every
// tool-bar tip has its text, the top-level entries are the file's own, and
// the German, Japanese and Russian main windows are photographed.
#include <gtest/gtest.h>

#include <string>

#include "common/language/language_table.h"
#include "orvik/ui/tests/main_frame_rig.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "testing/support/menu_texts.h"
#include "testing/support/screenshot.h"
#include "testing/support/translation_cuts.h"

namespace {

using namespace orvik;
using frametest::FrameRig;

std::string FileName(const zr::LanguageRow& row) {
    std::string file = row.file;
    return file.substr(file.find('\\') + 1);
}

TEST(MainFrameLanguages, EveryLanguageGivesACompleteMenuBarAndTips) {
    const std::filesystem::path source = ZR_SOURCE_DIR;
    for (const zr::LanguageRow& row : zr::LanguageTable()) {
        SCOPED_TRACE(FileName(row));
        FrameRig rig(false);
        std::filesystem::copy(source / "data/Language", rig.work.path() + "/Language");
        rig.WriteConfig([&](CSiteInfo& store) { store.SetLanguage(row.langId); });
        ASSERT_TRUE(rig.Load());
        CMainFrame& f = *rig.frame;
        ui::CMenu& menu = f.GetMenuBar().GetMenu();

        EXPECT_EQ(testutil::EmptyMenuEntries(menu), std::vector<std::string>{}) << "entries without text";
        for (size_t i = 0; i < kToolTipKeyCount; ++i)
            EXPECT_FALSE(f.GetCommandTip(kToolTipKeys[i].command).isEmpty()) << kToolTipKeys[i].command;

        const win::ProfileSnapshot file = win::ProfileSnapshot::Load(
            (source / "data" / "Language" / FileName(row)).string(), win::ProfileEncoding::Utf8);
        const char16_t* const topKeys[] = {u"ID_MENU_FILE", u"ID_MENU_VIEW", u"ID_MENU_TOOLS", u"ID_MENU_HELP"};
        for (win::UINT p = 0; p < 4; ++p)
            EXPECT_EQ(menu.GetMenuString(p, ui::MF_BYPOSITION),
                      QString::fromStdU16String(file.Get(u"MENU", topKeys[p]).value_or(u"?")))
                << p;
        EXPECT_TRUE(rig.State(static_cast<win::UINT>(row.command)).m_nCheck);

        if (testutil::IsPhotographedLanguage(row)) {
            f.ShowWindow(ui::SW_SHOW);
            ui::GuiWaitFor([] { return false; }, 300);
            testutil::SaveScreenshot(f.GetSafeHwnd(),
                                     QString::fromStdString("main-frame-" + testutil::LanguageName(row)));
        }
    }
}

}  // namespace
