#pragma once
// The recorder's setup INI file as the setup document reads and writes it:
// the private-profile reading and writing of one native path, the file read
// once when the object is made. Reads are "sticky": a key that is missing,
// or a structure that is missing, damaged or of another size, leaves the
// caller's value as it was. Texts are held in the ANSI code page and cut on
// character boundaries to their fields. Writes change the file as read and
// are stored together by Save (a save writes hundreds of keys); reads see
// them at once. Every write is checked; Failed() tells whether any write
// since the object was made went wrong.
#include "platform/win/profile_ini.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pallant {

class ProfileFile {
public:
    // The path is the native (UTF-16) path of the file.
    explicit ProfileFile(std::u16string path);
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    int32_t ReadInt(std::string_view section, std::string_view key, int32_t current) const;
    // The value as it stands, or false when the key is missing.
    bool ReadRaw(std::string_view section, std::string_view key, std::string& value) const;
    // Into a NUL-terminated field of `capacity` bytes.
    void ReadText(std::string_view section, std::string_view key, char* field, size_t capacity) const;
    // True when a structure of exactly `size` bytes was read into data.
    bool ReadStruct(std::string_view section, std::string_view key, void* data, size_t size) const;
    // The key names of a section in the ANSI code page, as many whole names
    // as fit a list of `maxBytes` bytes (each name and its NUL).
    std::vector<std::string> KeyNames(std::string_view section, size_t maxBytes) const;

    void WriteInt(std::string_view section, std::string_view key, int32_t value);
    void WriteText(std::string_view section, std::string_view key, const char* text);
    void WriteStruct(std::string_view section, std::string_view key, const void* data, size_t size);
    void RemoveKey(std::string_view section, std::string_view key);
    // Stores the writes in the file; false when it cannot be stored or any
    // write went wrong. The object is done with the file then: it reads
    // nothing more of it.
    bool Save();

    bool Failed() const { return m_failed; }

    // Whether the file was there and could be read.
    bool Exists() const { return m_file.Exists(); }
    // Whether any read so far found its key (or structure, or a key name).
    bool KeyFound() const { return m_keyFound; }

private:
    // A text in UTF-16, converted from the ANSI code page into a buffer kept
    // for the next one: a setup is read and written key by key (names and
    // numbers are short ASCII texts, copied unit for unit where the code page
    // keeps ASCII).
    class WideText {
    public:
        std::u16string_view Set(std::string_view ansi, bool asciiKept);

    private:
        static constexpr size_t kShort = 64;
        char16_t m_short[kShort];
        std::u16string m_long;
    };

    std::u16string_view SectionName(std::string_view ansi) const;
    std::u16string_view KeyName(std::string_view ansi) const { return m_key.Set(ansi, m_asciiKept); }
    void WriteValue(std::string_view section, std::string_view key, std::string_view text);

    win::ProfileDocument m_file;
    // Whether the code page the file was read in keeps ASCII as its own bytes.
    bool m_asciiKept = false;
    mutable std::string m_sectionAnsi;  // the section name m_section holds
    mutable bool m_sectionKnown = false;
    mutable WideText m_section;
    mutable std::u16string_view m_sectionWide;
    mutable WideText m_key;
    WideText m_value;  // the text being written
    bool m_failed = false;
    mutable bool m_keyFound = false;
};

// A NUL-terminated copy of text into a field of `capacity` bytes, cut on a
// character boundary of the ANSI code page.
void CopyAnsiText(char* field, size_t capacity, const std::string& text);

}  // namespace pallant
