// Every page of the in-memory setup in every language of the table, with the
// shipped language files: no label, button, check box or list entry of a
// translation is wider than its control (the English pages' own cuts, of
// fixed texts, are not the translation's). The German, Japanese and Russian
// pages are photographed.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/sallow_pages.h"
#include "testing/support/screenshot.h"
#include "testing/support/translation_cuts.h"

#include <string>
#include <vector>

namespace {

using namespace sallow;
using namespace sallow_test;

class PageLanguagesTest : public SallowFixture {};

TEST_F(PageLanguagesTest, EveryTextFitsItsControlInEveryLanguage) {
    testutil::TranslationCuts cuts;
    for (const zr::LanguageRow& row : testutil::LanguagesEnglishFirst()) {
        const std::string name = testutil::LanguageName(row);
        SCOPED_TRACE(name);
        MakeBlock("qd-16");
        block->header.langId = row.langId;
        ASSERT_EQ(Create(), 1);
        for (int page = PAGE_SYSTEM; page < PAGE_COUNT; ++page) {
            ASSERT_EQ(DLL_QuorraSwitch(page, 0), 1);
            Pump();
            EXPECT_EQ(cuts.Of(row, page, App().Frame()->Page(page)->GetWidget()), std::vector<std::string>{})
                << "page " << page;
            if (testutil::IsPhotographedLanguage(row))
                testutil::SaveScreenshot(host.GetSafeHwnd(),
                                         QString::fromStdString("sallow-page" + std::to_string(page) + "-" + name));
        }
        Delete();
        App().ExitInstance();
    }
}

}  // namespace
