// Every page of the Ex2555 setup in every language of the table, with the
// shipped language files: no label, button, check box or list entry of a
// translation is wider than its control. The German, Japanese and Russian pages are
// photographed.
#include "libs/ulmen/tests/ulmen_page_fixture.h"
#include "libs/ulmen/ulmen_page.h"

#include "common/language/language_table.h"
#include "testing/support/cut_texts.h"
#include "testing/support/screenshot.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ulmen;
using namespace ulmen_test;

class PageLanguagesTest : public UlmenPageTest {};

// The recorder's own fixed list entries are the same in every language; a
// cut that the English pages show as well is not the translation's.
TEST_F(PageLanguagesTest, EveryTextFitsItsControlInEveryLanguage) {
    std::map<int, std::set<std::string>> english;
    std::vector<zr::LanguageRow> rows(zr::LanguageTable().begin(), zr::LanguageTable().end());
    std::stable_partition(rows.begin(), rows.end(), [](const zr::LanguageRow& r) { return r.langId == 1033; });
    for (const zr::LanguageRow& row : rows) {
        std::string name = row.file;
        name = name.substr(name.find('\\') + 1);
        name = name.substr(0, name.find('.'));
        SCOPED_TRACE(name);
        device.langId = row.langId;
        Open(PAGE_SYSTEM);
        for (int page = PAGE_SYSTEM; page < PAGE_COUNT; ++page) {
            DLL_QuorraSwitchEx2555(page, 0);
            Pump();
            std::vector<std::string> cut;
            for (const std::string& text : testutil::CutTexts(Page(page).GetWidget())) {
                if (row.langId == 1033) english[page].insert(text);
                else if (!english[page].count(text)) cut.push_back(text);
            }
            EXPECT_EQ(cut, std::vector<std::string>{}) << "page " << page;
            if (row.langId == 5127 || row.langId == 1041 || row.langId == 1049)
                testutil::SaveScreenshot(host.GetSafeHwnd(), QString::fromStdString("ulmen-page" + std::to_string(page) + "-" + name));
        }
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

}  // namespace
