#pragma once
// Reads texts by (section, key) from one language file, which may change
// under the reader: the file is read again when its name or its contents
// change. Files without a byte-order mark are taken as UTF-8 (or the ANSI
// code page where a caller asks for it); UTF-16LE and UTF-8 files with a
// byte-order mark are read as such. Names match without regard to case.
// Safe for use from several threads.
#include "platform/win/profile_ini.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace zr {

class LanguageFile {
public:
    // `file` is a Windows-style path (relative to the working folder or
    // absolute), UTF-16. The default comes back when the file, the section
    // or the key is missing.
    std::u16string Read(std::u16string_view file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view defaultText,
                        win::ProfileEncoding plain = win::ProfileEncoding::Utf8);

private:
    struct Identity {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };

    std::mutex m_lock;
    std::u16string m_file;
    win::ProfileEncoding m_plain = win::ProfileEncoding::Utf8;
    bool m_loaded = false;
    Identity m_identity;
    win::ProfileSnapshot m_snapshot;
};

}  // namespace zr
