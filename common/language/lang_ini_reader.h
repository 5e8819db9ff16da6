#pragma once
// The language text reader of the setup-page libraries: texts by (section,
// key) from the language file of the run, with the English text of the call
// as the default. The file is chosen from the host's language identifier at
// every create, so a later setup run may switch language.
#include "common/language/language_file.h"

#include <string>
#include <string_view>

namespace zr {

class CLangIniReader {
public:
    // The longest text returned; longer values are cut to it.
    static constexpr size_t kMaxText = 260;

    CLangIniReader() = default;
    virtual ~CLangIniReader() = default;

    // The file of the language table for `langId` ("Language\English.ini"
    // for any identifier it does not list).
    void SelectLanguage(int langId);
    // A Windows-style path relative to the working folder; empty until set.
    void SetPath(std::u16string path) { m_path = std::move(path); }
    const std::u16string& GetPath() const { return m_path; }

    // Fills `out` and returns it: the value of the key, cut to 260
    // characters (never inside a surrogate pair); `defaultText` when the
    // file, the section or the key is missing. A key with an empty value
    // gives the empty text.
    std::u16string& GetString(std::u16string& out, std::u16string_view section, std::u16string_view key,
                              std::u16string_view defaultText);

private:
    std::u16string m_path;
    LanguageFile m_file;
};

}  // namespace zr
