#include "imports/yarrik/config_file_io.h"

#include "common/language/language_file.h"

CConfigFileIO::CConfigFileIO() : m_reader(std::make_unique<zr::LanguageFile>()) {}

CConfigFileIO::~CConfigFileIO() = default;

// Owners hold the reader by value and copy it with themselves; a copy reads
// the same file through a reader of its own.
CConfigFileIO::CConfigFileIO(const CConfigFileIO& other)
    : m_strFileName(other.m_strFileName), m_reader(std::make_unique<zr::LanguageFile>()) {}

CConfigFileIO& CConfigFileIO::operator=(const CConfigFileIO& other) {
    m_strFileName = other.m_strFileName;
    return *this;
}

std::u16string CConfigFileIO::IniFileReadStringEx(std::u16string_view section, std::u16string_view key,
                                                  std::u16string_view defaultText) {
    return m_reader->Read(m_strFileName, section, key, defaultText);
}
