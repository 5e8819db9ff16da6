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
#include <vector>

namespace pallant {

class ProfileFile {
public:
    // The path is the native (UTF-16) path of the file.
    explicit ProfileFile(std::u16string path);

    int32_t ReadInt(const std::string& section, const std::string& key, int32_t current) const;
    // The value as it stands, or false when the key is missing.
    bool ReadRaw(const std::string& section, const std::string& key, std::string& value) const;
    // Into a NUL-terminated field of `capacity` bytes.
    void ReadText(const std::string& section, const std::string& key, char* field, size_t capacity) const;
    // True when a structure of exactly `size` bytes was read into data.
    bool ReadStruct(const std::string& section, const std::string& key, void* data, size_t size) const;
    // The key names of a section in the ANSI code page, as many whole names
    // as fit a list of `maxBytes` bytes (each name and its NUL).
    std::vector<std::string> KeyNames(const std::string& section, size_t maxBytes) const;

    void WriteInt(const std::string& section, const std::string& key, int32_t value);
    void WriteText(const std::string& section, const std::string& key, const char* text);
    void WriteStruct(const std::string& section, const std::string& key, const void* data, size_t size);
    void RemoveKey(const std::string& section, const std::string& key);
    // Stores the writes in the file; false when it cannot be stored or any
    // write went wrong.
    bool Save();

    bool Failed() const { return m_failed; }

private:
    win::ProfileDocument m_file;
    bool m_failed = false;
};

// A NUL-terminated copy of text into a field of `capacity` bytes, cut on a
// character boundary of the ANSI code page.
void CopyAnsiText(char* field, size_t capacity, const std::string& text);

}  // namespace pallant
