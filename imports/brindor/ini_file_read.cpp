#include "imports/brindor/ini_file_read.h"

#include "common/language/language_file.h"

CIniFileRead::CIniFileRead() : m_reader(std::make_unique<zr::LanguageFile>()) {}

CIniFileRead::~CIniFileRead() = default;

std::u16string CIniFileRead::IniFileReadStringEx(std::u16string_view section, std::u16string_view key,
                                                 std::u16string_view defaultText) {
    return m_reader->Read(m_strFileName, section, key, defaultText);
}
