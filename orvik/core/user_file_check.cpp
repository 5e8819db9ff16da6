/*
 * Decides whether a profile file holds usable content and builds the error values for files that
 * could not be preserved or written. The damage check starts from the status of the caller's
 * snapshot, then looks at the file itself for its size and section names. An empty optional means
 * no damage was found; otherwise the string gives the reason.
 */
#include "orvik/core/user_file_check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "platform/win/last_error.h"
#include "platform/win/win_paths.h"

namespace orvik {

namespace {

// Ignores case for A to Z only; other letters must match exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

// The largest file that is still empty: a UTF-8 byte-order mark.
constexpr off_t kEmptySize = 3;

}  // namespace

std::string FullPath(const std::string& file) {
    const std::string path = win::ResolvePath(file);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path.empty() ? file : path, ec);
    // Normalising works on the text alone, so the file need not exist: "/a/../b" becomes "/b". If
    // no absolute path can be formed, the name is returned as given.
    return ec ? file : full.lexically_normal().string();
}

bool ProfileFileIsEmpty(const std::string& file) {
    const std::string path = win::ResolvePath(file);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return true;
    // Size alone decides, whatever the bytes are; a directory never counts as empty.
    return S_ISREG(st.st_mode) && st.st_size <= kEmptySize;
}

std::optional<std::string> ProfileFileDamage(const std::string& file, const win::ProfileSnapshot& snap,
                                             std::initializer_list<std::u16string_view> sections) {
    switch (snap.status()) {
    case win::ProfileSnapshot::Status::Missing: return std::nullopt;
    case win::ProfileSnapshot::Status::Unreadable: return std::string("it cannot be read (too large or a read error)");
    case win::ProfileSnapshot::Status::Ok: break;
    }
    // Must precede the section search, which would find no names in an empty file and report it as
    // damaged.
    if (ProfileFileIsEmpty(file)) return std::nullopt;
    // One wanted section is enough to pass.
    for (const std::u16string& name : win::ProfileSectionNames(file))
        for (std::u16string_view wanted : sections)
            if (SameName(name, wanted)) return std::nullopt;
    return std::string("it holds none of the sections it must have");
}

win::UserFileError NotKeptError(const std::string& file) {
    return {EACCES, "\"" + FullPath(file) + "\" is damaged and no copy of it could be kept"};
}

win::UserFileError ProfileWriteFailure(const std::string& file) {
    int code = EIO;
    // Reads the last error of the failed write, so call this before anything else can replace it.
    // Codes not listed stay EIO.
    switch (win::GetLastError()) {
    case win::ERROR_DISK_FULL: code = ENOSPC; break;
    case win::ERROR_PATH_NOT_FOUND: code = ENOENT; break;
    case win::ERROR_ACCESS_DENIED: code = EACCES; break;
    case win::ERROR_INVALID_PARAMETER: code = EINVAL; break;
    default: break;
    }
    return {code, "\"" + FullPath(file) + "\" could not be written: " + std::strerror(code)};
}

}  // namespace orvik
