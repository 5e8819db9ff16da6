#pragma once
// Helpers of the tests that show windows in every language of the table:
// the languages with English first, a language's name as its file is named,
// the three languages whose windows are photographed, and the cut texts of
// a translation that the English window does not show as well (those are
// fixed texts, not the translation's).
#include "common/language/language_table.h"
#include "testing/support/cut_texts.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testutil {

inline std::vector<zr::LanguageRow> LanguagesEnglishFirst() {
    std::vector<zr::LanguageRow> rows(zr::LanguageTable().begin(), zr::LanguageTable().end());
    std::stable_partition(rows.begin(), rows.end(), [](const zr::LanguageRow& r) { return r.langId == 1033; });
    return rows;
}

// "German" for "Language\German.ini".
inline std::string LanguageName(const zr::LanguageRow& row) {
    std::string name = row.file;
    name = name.substr(name.find('\\') + 1);
    return name.substr(0, name.find('.'));
}

inline bool IsPhotographedLanguage(const zr::LanguageRow& row) {
    return row.langId == 5127 || row.langId == 1041 || row.langId == 1049;
}

// Feed the English window first (its cuts are remembered per window key),
// then each translation.
class TranslationCuts {
public:
    std::vector<std::string> Of(const zr::LanguageRow& row, int window, const QWidget* root) {
        std::vector<std::string> cut;
        for (const std::string& text : CutTexts(root)) {
            if (row.langId == 1033) m_english[window].insert(text);
            else if (!m_english[window].count(text)) cut.push_back(text);
        }
        return cut;
    }

private:
    std::map<int, std::set<std::string>> m_english;
};

}  // namespace testutil
