#pragma once
// Reader of language texts by (section, key) from the INI file named by
// m_strFileName (set by the owner before a lookup, Windows-style, relative to
// the working folder or absolute). Language files are UTF-8 (UTF-16LE with a
// byte-order mark is read too); names match without regard to case. One
// reader may serve several threads.
#include "platform/win/zr_export.h"

#include <memory>
#include <string>
#include <string_view>

namespace zr {
class LanguageFile;
}

class ZR_EXPORT CIniFileRead {
public:
    CIniFileRead();
    ~CIniFileRead();
    CIniFileRead(const CIniFileRead&) = delete;
    CIniFileRead& operator=(const CIniFileRead&) = delete;

    // The text under key in section, unchanged; the default when the file,
    // the section or the key is missing.
    std::u16string IniFileReadStringEx(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultText);

    std::u16string m_strFileName;

private:
    std::unique_ptr<zr::LanguageFile> m_reader;
};
