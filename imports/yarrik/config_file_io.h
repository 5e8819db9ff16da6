#pragma once
// Reader of language texts by (section, key) from the INI file named by
// m_strFileName, which the owner sets before the first lookup and may change
// later. Language files are UTF-8 (UTF-16LE with a byte-order mark is read
// too); file, section and key names match without regard to case.
#include "platform/win/zr_export.h"

#include <memory>
#include <string>
#include <string_view>

namespace zr {
class LanguageFile;
}

class ZR_EXPORT CConfigFileIO {
public:
    CConfigFileIO();
    virtual ~CConfigFileIO();
    CConfigFileIO(const CConfigFileIO& other);
    CConfigFileIO& operator=(const CConfigFileIO& other);

    // The text under key in section, unchanged; the default when the file,
    // the section or the key is missing.
    std::u16string IniFileReadStringEx(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultText);

    // The file to read: a Windows-style path, relative to the working folder
    // or absolute.
    std::u16string m_strFileName;

private:
    std::unique_ptr<zr::LanguageFile> m_reader;
};
