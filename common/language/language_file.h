#pragma once
// Reads texts by (section, key) from one language file, which may change
// under the reader: the file is read again when its name or its contents
// change. Files without a byte-order mark are taken as UTF-8 (or the ANSI
// code page where a caller asks for it); UTF-16LE and UTF-8 files with a
// byte-order mark are read as such. Names match without regard to case.
// A key that the file lacks (the file missing, the key left out or its line
// damaged) comes from the English file of the same folder, then from the
// built-in English texts, and only then is the caller's default.
// Safe for use from several threads.
#include "platform/win/profile_ini.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace zr {

class LanguageFile {
public:
    // `file` is a Windows-style path (relative to the working folder or
    // absolute), UTF-16. The default comes back when neither the file, nor
    // the English file beside it, nor the built-in English texts hold the
    // key. A key present with an empty value gives the empty text.
    std::u16string Read(std::u16string_view file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view defaultText, win::ProfileEncoding plain = win::ProfileEncoding::Utf8);

    // The English file beside `file` ("English.ini" in its folder); empty
    // when `file` is that file already.
    static std::u16string EnglishFileBeside(std::u16string_view file);

private:
    // One file as last read, read again when it changes on disk. The path
    // found for a name is kept: while the file is there one look at it
    // tells whether it changed; while it is not, one look at the nearest
    // folder on its path tells whether anything there was added or renamed.
    class CachedFile {
    public:
        std::optional<std::u16string> Get(std::u16string_view file, win::ProfileEncoding plain,
                                          std::u16string_view section, std::u16string_view key);

    private:
        struct Identity {
            uint64_t device = 0, inode = 0, size = 0;
            int64_t modifiedNs = 0;
            bool operator==(const Identity&) const = default;
        };
        static Identity IdentityOf(const struct stat& st);
        // Whether the file named `file` is there (its state in `st`); the
        // name's path is looked up again when it is new or the kept one
        // may no longer lead to it.
        bool Locate(std::u16string_view file, struct stat& st);
        void WatchAbsence();

        std::u16string m_file;
        bool m_named = false;
        std::string m_path;  // as found on disk for m_file
        // While the file is absent: the nearest folder of its path that is
        // there, and how it was (only once its last change has settled).
        bool m_absenceKnown = false;
        std::string m_absentIn;
        Identity m_absentInIdentity;
        win::ProfileEncoding m_plain = win::ProfileEncoding::Utf8;
        bool m_loaded = false;
        Identity m_identity;
        win::ProfileSnapshot m_snapshot;
    };

    std::mutex m_lock;
    CachedFile m_chosen;
    CachedFile m_english;
};

}  // namespace zr
