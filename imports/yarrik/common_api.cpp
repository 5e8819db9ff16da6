#include "imports/yarrik/common_api.h"

#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"
#include "platform/win/win_time.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace yarrik {

namespace {

// The server-time switch and the recorder's zone, read and written from the
// UI, network and export threads.
struct ServerTime {
    std::mutex lock;
    int check = 0;
    win::TIME_ZONE_INFORMATION zone{};
};

ServerTime& State() {
    static ServerTime state;
    return state;
}

// Whether the switch is on, and the zone to convert in while it is.
bool ServerZone(win::TIME_ZONE_INFORMATION* zone) {
    ServerTime& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.check) return false;
    *zone = s.zone;
    return true;
}

std::string DiskPath(const char16_t* path) {
    if (!path || !*path) return {};
    return win::ResolvePath(win::Utf16ToUtf8(path));
}

std::string DiskPathAnsi(const char* path) {
    if (!path || !*path) return {};
    return win::ResolvePath(win::AnsiToUtf8(path));
}

long SizeOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return st.st_size > LONG_MAX ? LONG_MAX : static_cast<long>(st.st_size);
}

bool DeleteContents(const std::filesystem::path& folder, bool recursive) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return false;
    bool all = true;
    for (; it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        std::error_code sec;
        const fs::file_status status = fs::symlink_status(entry, sec);
        if (sec) {
            all = false;
            continue;
        }
        if (fs::is_directory(status)) {
            if (!recursive) continue;
            if (!DeleteContents(entry, true)) all = false;
        }
        std::error_code rec;
        if (!fs::remove(entry, rec) || rec) all = false;
    }
    return all && !ec;
}

}  // namespace

}  // namespace yarrik

using namespace yarrik;

void CCommonAPI::SetCheckServerTime(int check) {
    ServerTime& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.check = check ? 1 : 0;
}

int CCommonAPI::GetCheckServerTime() {
    ServerTime& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    return s.check;
}

void CCommonAPI::SetServerTimeZone(const win::TIME_ZONE_INFORMATION& zone) {
    ServerTime& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.zone = zone;
}

void CCommonAPI::GetServerTimeZone(win::TIME_ZONE_INFORMATION& zone) {
    ServerTime& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    zone = s.zone;
}

int CCommonAPI::ConvertTimetToSystemtime(win::SYSTEMTIME* out, const time_t* in) {
    if (!out) return 0;
    *out = win::SYSTEMTIME{};
    if (!in) return 0;
    win::SYSTEMTIME utc{};
    if (!win::UnixSecondsToSystemTime(static_cast<int64_t>(*in), &utc)) return 0;
    win::TIME_ZONE_INFORMATION zone{};
    const bool server = ServerZone(&zone);
    win::SYSTEMTIME local{};
    if (!win::SystemTimeToTzSpecificLocalTime(server ? &zone : nullptr, &utc, &local)) return 0;
    *out = local;
    return 1;
}

int64_t CCommonAPI::GetTime(const win::SYSTEMTIME& time, int mode) {
    win::SYSTEMTIME utc = time;
    if (mode == 0 && !win::TzSpecificLocalTimeToSystemTime(nullptr, &time, &utc)) return -1;
    int64_t seconds = 0;
    if (!win::SystemTimeToUnixSeconds(utc, &seconds)) return -1;
    return seconds;
}

int CCommonAPI::IsDST(const win::SYSTEMTIME& time) {
    win::TIME_ZONE_INFORMATION zone{};
    if (!ServerZone(&zone) && !win::GetPcTimeZoneForYear(time.wYear, &zone)) return 0;
    return win::IsDaylightLocalTime(zone, time) ? 1 : 0;
}

int CCommonAPI::SysTimeCompare(const win::SYSTEMTIME& a, const win::SYSTEMTIME& b) {
    using Field = win::WORD win::SYSTEMTIME::*;
    const Field fields[] = {
        &win::SYSTEMTIME::wYear,   &win::SYSTEMTIME::wMonth,  &win::SYSTEMTIME::wDay,          &win::SYSTEMTIME::wHour,
        &win::SYSTEMTIME::wMinute, &win::SYSTEMTIME::wSecond, &win::SYSTEMTIME::wMilliseconds,
    };
    for (Field field : fields)
        if (a.*field != b.*field) return a.*field < b.*field ? -1 : 1;
    return 0;
}

int CCommonAPI::GetTimeofDay(struct timeval* now) {
    if (!now) return -1;
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    now->tv_sec = ts.tv_sec;
    now->tv_usec = ts.tv_nsec / 1000;
    return 0;
}

int CCommonAPI::MakeDirectory(const char16_t* path) {
    const std::string disk = DiskPath(path);
    if (disk.empty()) return 0;
    struct stat st {};
    if (stat(disk.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    if (mkdir(disk.c_str(), 0777) == 0) return 1;
    return errno == EEXIST && stat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int CCommonAPI::MakeDirectory(const std::u16string& path) { return MakeDirectory(path.c_str()); }

int CCommonAPI::IsDirectory(const char16_t* path, win::WIN32_FIND_DATAW* data) {
    if (data) std::memset(data, 0, sizeof *data);
    const std::string disk = DiskPath(path);
    struct stat st {};
    if (disk.empty() || stat(disk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    if (data) win::GetFindData(disk, data);
    return 1;
}

int CCommonAPI::IsFile(const char16_t* path, win::WIN32_FIND_DATAW* data) {
    if (data) std::memset(data, 0, sizeof *data);
    const std::string disk = DiskPath(path);
    struct stat st {};
    if (disk.empty() || stat(disk.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
    if (data) win::GetFindData(disk, data);
    return 1;
}

long CCommonAPI::GetFileSize(const char16_t* path) { return SizeOf(DiskPath(path)); }

long CCommonAPI::GetFileSize(const char* path) { return SizeOf(DiskPathAnsi(path)); }

int CCommonAPI::ReadFile(const char16_t* path, const char* /*mode*/, unsigned char** data, int* size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!data || !size) return 0;
    const std::string disk = DiskPath(path);
    if (disk.empty()) return 0;
    FILE* f = std::fopen(disk.c_str(), "rb");
    if (!f) return 0;
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= INT_MAX) {
        std::fclose(f);
        return 0;
    }
    // Read up to what the file held when opened; a file that grows meanwhile
    // is cut there, one that shrinks gives what is left.
    const size_t expected = static_cast<size_t>(st.st_size);
    auto* buffer = static_cast<unsigned char*>(std::malloc(expected + 1));
    if (!buffer) {
        std::fclose(f);
        return 0;
    }
    const size_t got = std::fread(buffer, 1, expected, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::free(buffer);
        return 0;
    }
    buffer[got] = 0;
    *data = buffer;
    *size = static_cast<int>(got);
    return 1;
}

int CCommonAPI::DeleteAllFiles(const char16_t* folder, int recursive) {
    const std::string disk = DiskPath(folder);
    struct stat st {};
    if (disk.empty() || lstat(disk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    return DeleteContents(disk, recursive != 0) ? 1 : 0;
}
