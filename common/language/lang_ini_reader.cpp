#include "common/language/lang_ini_reader.h"

#include "common/language/language_table.h"
#include "platform/win/text_codec.h"

namespace zr {

void CLangIniReader::SelectLanguage(int langId) { m_path = win::Utf8ToUtf16(LanguageRowFor(langId).file); }

std::u16string& CLangIniReader::GetString(std::u16string& out, std::u16string_view section, std::u16string_view key,
                                          std::u16string_view defaultText) {
    out = m_path.empty() ? std::u16string(defaultText) : m_file.Read(m_path, section, key, defaultText);
    if (out.size() > kMaxText) {
        size_t cut = kMaxText;
        // A high surrogate left without its low half would make a broken character.
        if (cut > 0 && out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF) --cut;
        out.resize(cut);
    }
    return out;
}

}  // namespace zr
