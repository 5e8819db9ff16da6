#include "libs/pallant/profile_file.h"

#include "platform/win/text_codec.h"

#include <cstring>
#include <utility>

namespace pallant {

namespace {

// Section and key names are ASCII, or user IDs in the ANSI code page.
std::u16string Name(const std::string& ansi) { return win::AnsiToUtf16(ansi); }

}  // namespace

void CopyAnsiText(char* field, size_t capacity, const std::string& text) {
    if (capacity == 0) return;
    const std::string cut = win::CutAtCharBoundary(text, capacity - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

ProfileFile::ProfileFile(std::u16string path) : m_file(win::Utf16ToUtf8(path)) {}

int32_t ProfileFile::ReadInt(const std::string& section, const std::string& key, int32_t current) const {
    return static_cast<int32_t>(m_file.GetInt(Name(section), Name(key), current));
}

bool ProfileFile::ReadRaw(const std::string& section, const std::string& key, std::string& value) const {
    const auto v = m_file.Get(Name(section), Name(key));
    if (!v) return false;
    value = win::Utf16ToAnsi(*v);
    return true;
}

void ProfileFile::ReadText(const std::string& section, const std::string& key, char* field, size_t capacity) const {
    std::string value;
    if (ReadRaw(section, key, value)) CopyAnsiText(field, capacity, value);
}

bool ProfileFile::ReadStruct(const std::string& section, const std::string& key, void* data, size_t size) const {
    return m_file.GetStruct(Name(section), Name(key), data, static_cast<win::UINT>(size));
}

std::vector<std::string> ProfileFile::KeyNames(const std::string& section, size_t maxBytes) const {
    std::vector<std::string> names;
    size_t used = 0;
    for (const std::u16string& n : m_file.KeyNames(Name(section))) {
        std::string name = win::Utf16ToAnsi(n);
        // The list ends with one more NUL of its own.
        if (used + name.size() + 1 + 1 > maxBytes) break;
        used += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

void ProfileFile::WriteInt(const std::string& section, const std::string& key, int32_t value) {
    WriteText(section, key, std::to_string(value).c_str());
}

void ProfileFile::WriteText(const std::string& section, const std::string& key, const char* text) {
    const std::u16string v = win::AnsiToUtf16(text);
    if (!m_file.Set(Name(section), Name(key), std::u16string_view(v))) m_failed = true;
}

void ProfileFile::WriteStruct(const std::string& section, const std::string& key, const void* data, size_t size) {
    if (!m_file.SetStruct(Name(section), Name(key), data, static_cast<win::UINT>(size))) m_failed = true;
}

void ProfileFile::RemoveKey(const std::string& section, const std::string& key) {
    if (!m_file.Set(Name(section), Name(key), std::nullopt)) m_failed = true;
}

bool ProfileFile::Save() {
    if (!m_file.Save()) m_failed = true;
    return !m_failed;
}

}  // namespace pallant
