#pragma once
// The tray program's table of language texts, addressed as SECTION/KEY,
// and the replacements that turn the English words of event reports into
// texts of the chosen language.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pexton {

// Key of the administrator-password text in sections MESSAGEBOXDLG and
// SEARCHDLG.
inline constexpr const char* kAdminPasswordKey = "ADMINPW";

class CTrayTexts {
public:
    // An empty text for a key that was never set.
    const std::u16string& Get(std::string_view section, std::string_view key) const;
    void Set(std::string_view section, std::string_view key, std::u16string text);
    void Clear() { m_texts.clear(); }

private:
    std::map<std::string, std::u16string, std::less<>> m_texts;
};

// One phrase and the text that replaces it.
using PhraseTable = std::vector<std::pair<std::u16string, std::u16string>>;

// One pass over the original text: at each position the longest phrase of
// the table that starts there (the earlier one of equal length) is replaced;
// inserted texts are never scanned again. Phrases match whatever the
// capitals of their letters (recorders write "Power Off" and "Power off"
// alike); a phrase whose replacement is empty (no language file, or a key
// it lacks) is left as it stands rather than erased.
std::u16string ReplacePhrases(std::u16string_view text, const PhraseTable& table);

// The replacement tables of the notice subject, the notice body and the
// list's display subject. The body table depends on the body: the numbered
// disk names differ when it speaks of internal or external disks.
PhraseTable NoticeSubjectTable(const CTrayTexts& texts);
PhraseTable NoticeBodyTable(const CTrayTexts& texts, std::u16string_view body);
PhraseTable DisplaySubjectTable(const CTrayTexts& texts);

// "\n " SUBJECT subject "\n " FROM from "\n " body, with the notice
// replacements applied to subject and body.
std::u16string NoticeText(const CTrayTexts& texts, std::u16string_view subject, std::u16string_view from,
                          std::u16string_view body);

}  // namespace pexton
