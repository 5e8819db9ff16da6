#include "libs/pallant/profile_file.h"

#include "platform/win/text_codec.h"

#include <cstring>
#include <utility>

namespace pallant {

void CopyAnsiText(char* field, size_t capacity, const std::string& text) {
    if (capacity == 0) return;
    const std::string cut = win::CutAtCharBoundary(text, capacity - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

ProfileFile::ProfileFile(std::u16string path) : m_file(win::Utf16ToUtf8(path)) {}

// Section and key names are ASCII, or user IDs in the ANSI code page; values
// are texts in it.
std::u16string_view ProfileFile::ToUtf16(std::u16string& buffer, std::string_view ansi) {
    // The strict conversion reuses the buffer; only damaged text needs the
    // replacing one, which gives the same for sound text.
    if (!win::AnsiToUtf16Strict(ansi, buffer)) buffer = win::AnsiToUtf16(ansi);
    return buffer;
}

std::u16string_view ProfileFile::SectionName(std::string_view ansi) const {
    if (!m_sectionKnown || ansi != m_sectionAnsi) {
        ToUtf16(m_section, ansi);
        m_sectionAnsi = ansi;
        m_sectionKnown = true;
    }
    return m_section;
}

int32_t ProfileFile::ReadInt(std::string_view section, std::string_view key, int32_t current) const {
    return static_cast<int32_t>(m_file.GetInt(SectionName(section), KeyName(key), current));
}

bool ProfileFile::ReadRaw(std::string_view section, std::string_view key, std::string& value) const {
    const auto v = m_file.GetView(SectionName(section), KeyName(key));
    if (!v) return false;
    value = win::Utf16ToAnsi(*v);
    return true;
}

void ProfileFile::ReadText(std::string_view section, std::string_view key, char* field, size_t capacity) const {
    std::string value;
    if (ReadRaw(section, key, value)) CopyAnsiText(field, capacity, value);
}

bool ProfileFile::ReadStruct(std::string_view section, std::string_view key, void* data, size_t size) const {
    return m_file.GetStruct(SectionName(section), KeyName(key), data, static_cast<win::UINT>(size));
}

std::vector<std::string> ProfileFile::KeyNames(std::string_view section, size_t maxBytes) const {
    std::vector<std::string> names;
    size_t used = 0;
    for (const std::u16string& n : m_file.KeyNames(SectionName(section))) {
        std::string name = win::Utf16ToAnsi(n);
        // The list ends with one more NUL of its own.
        if (used + name.size() + 1 + 1 > maxBytes) break;
        used += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

void ProfileFile::WriteInt(std::string_view section, std::string_view key, int32_t value) {
    WriteText(section, key, std::to_string(value).c_str());
}

void ProfileFile::WriteText(std::string_view section, std::string_view key, const char* text) {
    if (!m_file.Set(SectionName(section), KeyName(key), ToUtf16(m_value, text))) m_failed = true;
}

void ProfileFile::WriteStruct(std::string_view section, std::string_view key, const void* data, size_t size) {
    if (!m_file.SetStruct(SectionName(section), KeyName(key), data, static_cast<win::UINT>(size))) m_failed = true;
}

void ProfileFile::RemoveKey(std::string_view section, std::string_view key) {
    if (!m_file.Set(SectionName(section), KeyName(key), std::nullopt)) m_failed = true;
}

bool ProfileFile::Save() {
    if (!m_file.Save()) m_failed = true;
    return !m_failed;
}

}  // namespace pallant
