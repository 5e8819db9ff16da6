#pragma once
// INI ("private profile") files with the behaviour of the Win32 profile
// calls: case-insensitive section and key names, values without leading and
// trailing blanks and without one pair of enclosing quotes, a NULL section or
// key enumerating names, a NULL key or value deleting, updates in place that
// keep every other line, and the Win32 truncation rules.
//
// Files are read in the ANSI code page, in UTF-8 (with or without a BOM) and
// in UTF-16LE with a BOM, and written back in the encoding they were read in,
// keeping their line ends. A new file is ANSI with CR LF unless created with
// SetProfileFileEncoding. Writes replace the file atomically and are
// serialised within the process.
//
// File names may use backslashes and differ in case from the file on disk
// (see win_paths.h). The A calls take texts and file names in the ANSI code
// page, the W calls in UTF-16.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win {

enum class ProfileEncoding { Ansi, Utf8, Utf8Bom, Utf16LE };

// ---- Win32 calls ---------------------------------------------------------------

ZR_EXPORT DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                         char16_t* out, DWORD size, const char16_t* file);
ZR_EXPORT UINT GetPrivateProfileIntW(const char16_t* section, const char16_t* key, INT defaultValue,
                                     const char16_t* file);
ZR_EXPORT BOOL GetPrivateProfileStructW(const char16_t* section, const char16_t* key, void* data, UINT size,
                                        const char16_t* file);
ZR_EXPORT BOOL WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                          const char16_t* file);
ZR_EXPORT BOOL WritePrivateProfileStructW(const char16_t* section, const char16_t* key, const void* data, UINT size,
                                          const char16_t* file);

ZR_EXPORT DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                                         DWORD size, const char* file);
ZR_EXPORT UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue, const char* file);
ZR_EXPORT BOOL GetPrivateProfileStructA(const char* section, const char* key, void* data, UINT size, const char* file);
ZR_EXPORT BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);
ZR_EXPORT BOOL WritePrivateProfileStructA(const char* section, const char* key, const void* data, UINT size,
                                          const char* file);

// ---- C++ forms: file names in UTF-8 ----------------------------------------------

// The value of a key, or nothing when the file, section or key is missing.
ZR_EXPORT std::optional<std::u16string> ReadProfileValue(const std::string& file, std::u16string_view section,
                                                         std::u16string_view key);
ZR_EXPORT std::u16string GetProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                                        std::u16string_view defaultValue = {});
// Texts in UTF-8.
ZR_EXPORT std::string GetProfileTextUtf8(const std::string& file, std::string_view section, std::string_view key,
                                         std::string_view defaultValue = {});

// Sets a value (nothing: deletes the key). False when the file cannot be
// written or a name or value would break the line structure (line breaks,
// '=' in a key, ']' in a section name).
ZR_EXPORT bool WriteProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                                std::optional<std::u16string_view> value);
ZR_EXPORT bool WriteProfileTextUtf8(const std::string& file, std::string_view section, std::string_view key,
                                    std::optional<std::string_view> value);
ZR_EXPORT bool DeleteProfileSection(const std::string& file, std::u16string_view section);

ZR_EXPORT std::vector<std::u16string> ProfileSectionNames(const std::string& file);
ZR_EXPORT std::vector<std::u16string> ProfileKeyNames(const std::string& file, std::u16string_view section);

// The encoding a file was read in; nothing when it does not exist.
ZR_EXPORT std::optional<ProfileEncoding> ProfileFileEncoding(const std::string& file);
// Creates an empty file in the encoding (UTF-16LE and UTF-8 with BOM get
// their byte-order mark), or rewrites an existing file in it.
ZR_EXPORT bool SetProfileFileEncoding(const std::string& file, ProfileEncoding encoding);

// Replaces a whole profile file atomically with the given bytes, for writers
// that produce every line themselves. Later profile reads see the new file.
ZR_EXPORT bool ReplaceProfileFile(const std::string& file, const std::string& bytes);

// A file read once, for callers that read and write many keys of it in a
// row. Reads answer from the file as read and the changes made since;
// changes stay in memory until Save, which stores the whole file once, as
// the same writes through the calls above would have left it (names
// compared and values checked as they are). Changes others make to the
// file after it was read are not seen, and Save replaces them.
class ZR_EXPORT ProfileDocument {
public:
    explicit ProfileDocument(const std::string& file);
    ~ProfileDocument();
    ProfileDocument(ProfileDocument&&) noexcept;
    ProfileDocument& operator=(ProfileDocument&&) noexcept;

    // Whether the file was there and could be read.
    bool Exists() const;
    std::optional<std::u16string> Get(std::u16string_view section, std::u16string_view key) const;
    // The same without a copy: the view holds until the document changes.
    std::optional<std::u16string_view> GetView(std::u16string_view section, std::u16string_view key) const;
    // As GetPrivateProfileIntW and GetPrivateProfileStructW read the key.
    UINT GetInt(std::u16string_view section, std::u16string_view key, INT defaultValue) const;
    bool GetStruct(std::u16string_view section, std::u16string_view key, void* data, UINT size) const;
    std::vector<std::u16string> KeyNames(std::u16string_view section) const;

    // Sets a value (nothing: deletes the key); false, and nothing changed,
    // when a name or the value would break the line structure.
    bool Set(std::u16string_view section, std::u16string_view key, std::optional<std::u16string_view> value);
    // As WritePrivateProfileStructW stores it (no data: deletes the key).
    bool SetStruct(std::u16string_view section, std::u16string_view key, const void* data, UINT size);
    // Stores the changes, when there are any. False when the file cannot be
    // written, or exists but could not be read (it is never overwritten).
    bool Save();
    // The same for a writer that is done with the file: the stored document
    // becomes the file's reading for the next reader without a copy. Once
    // it has stored changes, this object reads as a missing file.
    bool SaveAndRelease();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Every section and key of a file read once, for readers that take many
// values. A file without a BOM is taken as `plain` (ANSI or UTF-8).
class ZR_EXPORT ProfileSnapshot {
public:
    enum class Status { Ok, Missing, Unreadable };

    static ProfileSnapshot Load(const std::string& file, ProfileEncoding plain = ProfileEncoding::Ansi);
    // The same from a file's bytes held in memory (a text built into a program).
    static ProfileSnapshot FromBytes(std::string_view bytes, ProfileEncoding plain = ProfileEncoding::Ansi);

    Status status() const { return m_status; }
    std::optional<std::u16string> Get(std::u16string_view section, std::u16string_view key) const;
    std::optional<std::string> GetUtf8(std::string_view section, std::string_view key) const;

    struct Entry {
        std::u16string section;
        std::u16string key;
        std::u16string value;
    };

private:
    void IndexEntries();

    Status m_status = Status::Missing;
    std::vector<Entry> m_entries;
    // The first entry of each section and key, by their names folded to
    // lower case: readers ask for hundreds of values of large files.
    std::unordered_map<std::u16string, size_t> m_first;
};

}  // namespace win
