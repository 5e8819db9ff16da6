#include "libs/pallant/profile_file.h"

#include "platform/win/ascii_units.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pallant {

namespace {

uint64_t EightBytes(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

uint32_t FourBytes(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether two texts hold the same bytes, a word at a time (the last word
// overlapping the one before): every read and write asks whether its
// section is the one before.
bool SameBytes(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char *p = a.data(), *q = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (EightBytes(p + i) != EightBytes(q + i)) return false;
        return EightBytes(p + n - 8) == EightBytes(q + n - 8);
    }
    if (n >= 4) return FourBytes(p) == FourBytes(q) && FourBytes(p + n - 4) == FourBytes(q + n - 4);
    if (n == 0) return true;
    // One to three bytes: the first, middle and last cover them all.
    const auto three = [n](const char* t) {
        return uint32_t{static_cast<unsigned char>(t[0])} | uint32_t{static_cast<unsigned char>(t[n / 2])} << 8 |
               uint32_t{static_cast<unsigned char>(t[n - 1])} << 16;
    };
    return three(p) == three(q);
}

}  // namespace

void CopyAnsiText(char* field, size_t capacity, const std::string& text) {
    if (capacity == 0) return;
    const std::string cut = win::CutAtCharBoundary(text, capacity - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

ProfileFile::ProfileFile(std::u16string path)
    : m_file(win::Utf16ToUtf8(path)), m_asciiKept(win::AnsiCodePageKeepsAscii()) {}

// Section and key names are ASCII, or user IDs in the ANSI code page; values
// are texts in it.
std::u16string_view ProfileFile::WideText::Set(std::string_view ansi, bool asciiKept) {
    if (asciiKept && ansi.size() <= kShort && win::WidenAscii(ansi, m_short)) return {m_short, ansi.size()};
    // The strict conversion reuses the buffer; only damaged text needs the
    // replacing one, which gives the same for sound text.
    if (!win::AnsiToUtf16Strict(ansi, m_long)) m_long = win::AnsiToUtf16(ansi);
    return m_long;
}

std::u16string_view ProfileFile::SectionName(std::string_view ansi) const {
    if (!m_sectionKnown || !SameBytes(ansi, m_sectionAnsi)) {
        m_sectionWide = m_section.Set(ansi, m_asciiKept);
        m_sectionAnsi = ansi;
        m_sectionKnown = true;
    }
    return m_sectionWide;
}

int32_t ProfileFile::ReadInt(std::string_view section, std::string_view key, int32_t current) const {
    // Once one key was found, the number is read without a second look.
    if (!m_keyFound) m_keyFound = m_file.GetView(SectionName(section), KeyName(key)).has_value();
    return static_cast<int32_t>(m_file.GetInt(SectionName(section), KeyName(key), current));
}

bool ProfileFile::ReadRaw(std::string_view section, std::string_view key, std::string& value) const {
    const auto v = m_file.GetView(SectionName(section), KeyName(key));
    if (!v) return false;
    m_keyFound = true;
    value = win::Utf16ToAnsi(*v);
    return true;
}

void ProfileFile::ReadText(std::string_view section, std::string_view key, char* field, size_t capacity) const {
    if (capacity == 0) return;
    const auto v = m_file.GetView(SectionName(section), KeyName(key));
    if (!v) return;
    m_keyFound = true;
    // What fits of an ASCII text is its units as bytes, cut anywhere, where
    // the code page keeps ASCII: narrowed straight into the field.
    const size_t fits = std::min(v->size(), capacity - 1);
    if (m_asciiKept && win::NarrowAscii(v->substr(0, fits), field)) {
        field[fits] = '\0';
        return;
    }
    CopyAnsiText(field, capacity, win::Utf16ToAnsi(*v));
}

bool ProfileFile::ReadStruct(std::string_view section, std::string_view key, void* data, size_t size) const {
    if (!m_file.GetStruct(SectionName(section), KeyName(key), data, static_cast<win::UINT>(size))) return false;
    m_keyFound = true;
    return true;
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
        m_keyFound = true;
    }
    return names;
}

void ProfileFile::WriteInt(std::string_view section, std::string_view key, int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    WriteValue(section, key, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void ProfileFile::WriteText(std::string_view section, std::string_view key, const char* text) {
    WriteValue(section, key, text);
}

void ProfileFile::WriteValue(std::string_view section, std::string_view key, std::string_view text) {
    if (!m_file.Set(SectionName(section), KeyName(key), m_value.Set(text, m_asciiKept))) m_failed = true;
}

void ProfileFile::WriteStruct(std::string_view section, std::string_view key, const void* data, size_t size) {
    if (!m_file.SetStruct(SectionName(section), KeyName(key), data, static_cast<win::UINT>(size))) m_failed = true;
}

void ProfileFile::RemoveKey(std::string_view section, std::string_view key) {
    if (!m_file.Set(SectionName(section), KeyName(key), std::nullopt)) m_failed = true;
}

bool ProfileFile::Save() {
    if (!m_file.SaveAndRelease()) m_failed = true;
    return !m_failed;
}

}  // namespace pallant
