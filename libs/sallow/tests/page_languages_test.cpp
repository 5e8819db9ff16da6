// Every page of the in-memory setup in every language of the table, with the
// shipped language files: no label, button, check box or list entry of a
// translation is wider than its control (the English pages' own cuts, of
// fixed texts, are not the translation's). The German, Japanese and Russian
// pages are photographed.
#include "libs/sallow/tests/sallow_fixture.h"

#include "common/language/language_table.h"
#include "libs/sallow/sallow_pages.h"
#include "testing/support/cut_texts.h"
#include "testing/support/screenshot.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace sallow;
using namespace sallow_test;

class PageLanguagesTest : public SallowFixture {};

TEST_F(PageLanguagesTest, EveryTextFitsItsControlInEveryLanguage) {
    std::map<int, std::set<std::string>> english;
    std::vector<zr::LanguageRow> rows(zr::LanguageTable().begin(), zr::LanguageTable().end());
    std::stable_partition(rows.begin(), rows.end(), [](const zr::LanguageRow& r) { return r.langId == 1033; });
    for (const zr::LanguageRow& row : rows) {
        std::string name = row.file;
        name = name.substr(name.find('\\') + 1);
        name = name.substr(0, name.find('.'));
        SCOPED_TRACE(name);
        MakeBlock("qd-16");
        block->header.langId = row.langId;
        ASSERT_EQ(Create(), 1);
        for (int page = PAGE_SYSTEM; page < PAGE_COUNT; ++page) {
            ASSERT_EQ(DLL_QuorraSwitch(page, 0), 1);
            Pump();
            std::vector<std::string> cut;
            for (const std::string& text : testutil::CutTexts(App().Frame()->Page(page)->GetWidget())) {
                if (row.langId == 1033) english[page].insert(text);
                else if (!english[page].count(text)) cut.push_back(text);
            }
            EXPECT_EQ(cut, std::vector<std::string>{}) << "page " << page;
            if (row.langId == 5127 || row.langId == 1041 || row.langId == 1049)
                testutil::SaveScreenshot(host.GetSafeHwnd(), QString::fromStdString("sallow-page" + std::to_string(page) + "-" + name));
        }
        Delete();
        App().ExitInstance();
    }
}

}  // namespace
