#include "platform/win/find_data.h"

#include "platform/win/last_error.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_time.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace win {

namespace {

FILETIME ToFileTime(const struct timespec& ts) {
    FILETIME ft{};
    if (!UnixSecondsToFileTime(ts.tv_sec, &ft)) return FILETIME{};
    return UInt64ToFileTime(FileTimeToUInt64(ft) + static_cast<ULONGLONG>(ts.tv_nsec / 100));
}

}  // namespace

BOOL GetFindData(const std::string& path, WIN32_FIND_DATAW* data) {
    if (data) std::memset(data, 0, sizeof *data);
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!data) return TRUE;
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    data->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);

    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos && name.size() > 1) name = name.substr(slash + 1);
    const std::u16string wide = Utf8ToUtf16(name);
    const size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
    std::copy_n(wide.data(), n, data->cFileName);
    return TRUE;
}

}  // namespace win
