/*
 * Answers a text lookup from up to three sources in turn, with two file caches and one built-in
 * snapshot behind them. Read holds the lock throughout, because a lookup may replace the kept
 * path, identity and snapshot of a cache. Within a cache, Get first has Locate find the file and
 * its state, then reloads only if that state or the encoding differs from the last load. For a
 * missing file, WatchAbsence remembers a folder so that repeated lookups need not resolve the path
 * again.
 */
#include "common/language/language_file.h"

#include "common/language/built_in_english.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <sys/stat.h>
#include <ctime>

namespace zr {

namespace {

const win::ProfileSnapshot& BuiltInEnglish() {
    // Parsed once at the first lookup that gets this far; the language makes this initialisation
    // thread-safe.
    static const win::ProfileSnapshot snapshot =
        win::ProfileSnapshot::FromBytes(BuiltInEnglishText(), win::ProfileEncoding::Utf8);
    return snapshot;
}

bool SameNameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, which suffices for comparing with the ASCII name "English.ini".
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool IsFileAt(const std::string& path, struct stat& st) {
    // A folder or device of that name counts as absent.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "a/b" -> "a", "a" -> ".", "/a" -> "/".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A name added to a folder, removed or renamed changes the folder's
// modification time, but only to the file system's clock tick: a folder
// changed within the last seconds may change again and keep its time, so
// its unchanged look proves nothing yet.
bool HasSettled(const struct stat& folder) {
    constexpr int64_t kSettleNs = 2'000'000'000;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    const int64_t changedNs = static_cast<int64_t>(folder.st_mtim.tv_sec) * 1000000000 + folder.st_mtim.tv_nsec;
    // With a change at 10.0 s, a look at 11.5 s is too early and one at 12.5 s is accepted. A time
    // in the future never counts as settled.
    return changedNs < nowNs - kSettleNs;
}

}  // namespace

std::u16string LanguageFile::EnglishFileBeside(std::u16string_view file) {
    // "Language\German.ini" gives "Language\English.ini"; a bare "German.ini" gives "English.ini".
    const size_t slash = file.find_last_of(u"\\/");
    const size_t nameAt = slash == std::u16string_view::npos ? 0 : slash + 1;
    if (SameNameNoCase(file.substr(nameAt), u"English.ini")) return {};
    return std::u16string(file.substr(0, nameAt)) + u"English.ini";
}

LanguageFile::CachedFile::Identity LanguageFile::CachedFile::IdentityOf(const struct stat& st) {
    // Device and inode reveal a file replaced by another one, even with equal size and time. The
    // seconds are widened before the multiplication so that nanoseconds fit.
    return Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                    static_cast<uint64_t>(st.st_size),
                    static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool LanguageFile::CachedFile::Locate(std::u16string_view file, struct stat& st) {
    if (m_named && m_file == file) {
        if (m_absenceKnown) {
            struct stat folder {};
            // An unchanged folder means no name was added, so the absence still holds and the path
            // is not resolved again.
            if (stat(m_absentIn.c_str(), &folder) == 0 && IdentityOf(folder) == m_absentInIdentity) return false;
        } else if (IsFileAt(m_path, st)) {
            return true;
        }
    } else {
        m_file.assign(file);
        m_named = true;
    }
    // New, gone (perhaps renamed in another case) or its folder changed.
    m_path = win::ResolvePath(win::Utf16ToUtf8(file));
    m_absenceKnown = false;
    if (IsFileAt(m_path, st)) return true;
    WatchAbsence();
    return false;
}

void LanguageFile::CachedFile::WatchAbsence() {
    if (m_path.empty()) return;
    std::string folder = m_path;
    struct stat st {};
    // Climbs to the nearest existing folder, since the missing part of the path must first appear
    // there. With "Language" missing, "Language/x.ini" leads to ".", whose time changes once
    // "Language" is created.
    do {
        folder = FolderOf(folder);
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) break;
    } while (folder != "." && folder != "/");
    // If the folder changed too recently, nothing is remembered and the next lookup resolves the
    // path afresh.
    if (!S_ISDIR(st.st_mode) || !HasSettled(st)) return;
    m_absentIn = std::move(folder);
    m_absentInIdentity = IdentityOf(st);
    m_absenceKnown = true;
}

std::optional<std::u16string> LanguageFile::CachedFile::Get(std::u16string_view file, win::ProfileEncoding plain,
                                                            std::u16string_view section, std::u16string_view key) {
    struct stat st {};
    if (!Locate(file, st)) {
        // Forces a fresh load when the file comes back, even if its identity looks the same.
        m_loaded = false;
        return std::nullopt;
    }
    // This state was taken before the load. If the file changes in between, the kept identity is
    // the older one, and the next lookup sees a difference and loads again.
    const Identity now = IdentityOf(st);
    // The encoding counts too, because the same bytes may decode to other texts.
    if (!m_loaded || m_plain != plain || !(m_identity == now)) {
        m_snapshot = win::ProfileSnapshot::Load(m_path, plain);
        m_plain = plain;
        m_identity = now;
        m_loaded = true;
    }
    return m_snapshot.Get(section, key);
}

std::u16string LanguageFile::Read(std::u16string_view file, std::u16string_view section, std::u16string_view key,
                                  std::u16string_view defaultText, win::ProfileEncoding plain) {
    std::lock_guard<std::mutex> g(m_lock);
    // An empty value still fills the optional, so it ends the search here; only a missing key goes
    // on.
    if (auto value = m_chosen.Get(file, plain, section, key)) return *std::move(value);
    const std::u16string english = EnglishFileBeside(file);
    if (!english.empty()) {
        // The English file has its own cache, so falling back to it does not push out the chosen
        // file.
        if (auto value = m_english.Get(english, plain, section, key)) return *std::move(value);
    }
    if (auto value = BuiltInEnglish().Get(section, key)) return *std::move(value);
    return std::u16string(defaultText);
}

}  // namespace zr
