// Every page of the first-design setup in every language of the table, with
// the shipped language files: no label, button, check box or list entry is
// wider than its control. The German, Japanese and Russian pages are
// photographed.
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "libs/quorra/quorra_page.h"
#include "libs/quorra/quorra_system.h"
#include "testing/support/screenshot.h"
#include "testing/support/translation_cuts.h"

#include <filesystem>
#include <string>

namespace {

using quorra::CQuorraApp;

class PageLanguagesTest : public quorra_test::QuorraRunFixture {};

TEST_F(PageLanguagesTest, EveryTextFitsItsControlInEveryLanguage) {
    for (const zr::LanguageRow& row : zr::LanguageTable()) {
        const std::string name = testutil::LanguageName(row);
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteFixture("first-design-16"));
        ASSERT_EQ(Create(host.AreaRect(), row.langId), 1);
        for (int32_t page = quorra::PAGE_CHANNEL; page < quorra::PAGE_COUNT; ++page) {
            DLL_QuorraSwitch(page, 0);
            Pump();
            const ui::CWnd* shown = CQuorraApp::Get().Frame()->Page(page);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(testutil::CutTexts(shown->GetWidget()), std::vector<std::string>{}) << "page " << page;
            if (testutil::IsPhotographedLanguage(row))
                testutil::SaveScreenshot(host.GetSafeHwnd(),
                                         QString::fromStdString("quorra-page" + std::to_string(page) + "-" + name));
        }
        EXPECT_EQ(DLL_DeleteSetupBase(0), 1);
    }
}

// Without a Language folder in the working folder the pages still show the
// English texts (built into the library), not empty labels.
TEST_F(PageLanguagesTest, WithoutTheLanguageFolderThePagesShowEnglish) {
    std::filesystem::remove_all("Language");
    ASSERT_EQ(Create(host.AreaRect(), 5127), 1);
    DLL_QuorraSwitch(quorra::PAGE_SYSTEM, 0);
    Pump();
    ui::CWnd* page = CQuorraApp::Get().Frame()->Page(quorra::PAGE_SYSTEM);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDlgItemText(quorra::CQuorraSystem::IDC_DATE_FORMAT_LABEL), "Date Format");
    EXPECT_EQ(DLL_DeleteSetupBase(0), 1);
}

}  // namespace
