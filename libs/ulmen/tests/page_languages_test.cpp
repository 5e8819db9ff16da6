// Every page of the Ex2555 setup in every language of the table, with the
// shipped language files: no label, button, check box or list entry of a
// translation is wider than its control. The German, Japanese and Russian
// pages are photographed.
#include "libs/ulmen/tests/ulmen_page_fixture.h"
#include "libs/ulmen/ulmen_page.h"

#include "testing/support/screenshot.h"
#include "testing/support/translation_cuts.h"

#include <string>
#include <vector>

namespace {

using namespace ulmen;
using namespace ulmen_test;

class PageLanguagesTest : public UlmenPageTest {};

TEST_F(PageLanguagesTest, EveryTextFitsItsControlInEveryLanguage) {
    testutil::TranslationCuts cuts;
    for (const zr::LanguageRow& row : testutil::LanguagesEnglishFirst()) {
        const std::string name = testutil::LanguageName(row);
        SCOPED_TRACE(name);
        device.langId = row.langId;
        Open(PAGE_SYSTEM);
        for (int page = PAGE_SYSTEM; page < PAGE_COUNT; ++page) {
            DLL_QuorraSwitchEx2555(page, 0);
            Pump();
            EXPECT_EQ(cuts.Of(row, page, Page(page).GetWidget()), std::vector<std::string>{}) << "page " << page;
            if (testutil::IsPhotographedLanguage(row))
                testutil::SaveScreenshot(host.GetSafeHwnd(),
                                         QString::fromStdString("ulmen-page" + std::to_string(page) + "-" + name));
        }
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

}  // namespace
