#include "platform/win/user_file.h"

#include "platform/win/log_category.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

UserFileFault& Fault() {
    static UserFileFault fault;
    return fault;
}

std::vector<DamagedFileNotice>& Notices() {
    static std::vector<DamagedFileNotice> notices;
    return notices;
}

std::set<std::string>& KeptPaths() {
    static std::set<std::string> kept;
    return kept;
}

bool Fail(UserFileError* error, int code, const std::string& path) {
    ZR_LOG(kLogFile, "not written: %s: %s", path.c_str(), std::strerror(code));
    if (error) {
        error->code = code;
        error->text = "\"" + path + "\" could not be written: " + std::strerror(code);
    }
    return false;
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder's entry of the renamed file reaches the disc too.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool CopyBytes(const std::string& from, const std::string& to) {
    std::string bytes;
    return ReadWholeFile(from, bytes) && WriteUserFile(to, bytes);
}

}  // namespace

bool WriteUserFile(const std::string& path, std::initializer_list<std::string_view> parts, UserFileError* error) {
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    {
        std::lock_guard<std::mutex> guard(Lock());
        if (Fault()) {
            if (const int code = Fault()(target)) return Fail(error, code, path);
        }
    }
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    std::string temp = (folder == "/" ? "" : folder) + "/." + base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, errno, path);
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::string_view part : parts) {
        if (!ok) break;
        ok = WriteAll(fd, part);
    }
    if (ok) ok = ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail(error, code ? code : EIO, path);
    }
    SyncFolder(folder);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, int* error) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0;
    char block[65536];
    while (ok) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(block, static_cast<size_t>(n));
    }
    if (!ok && error) *error = errno;
    if (fd >= 0) ::close(fd);
    return ok;
}

void SetUserFileFault(UserFileFault fault) {
    std::lock_guard<std::mutex> guard(Lock());
    Fault() = std::move(fault);
}

bool KeepDamagedFile(const std::string& path, const std::string& why) {
    {
        std::lock_guard<std::mutex> guard(Lock());
        if (!KeptPaths().insert(path).second) return true;
    }
    const std::string newest = path + ".damaged";
    auto older = [&](int n) { return newest + "." + std::to_string(n); };
    ::unlink(older(kDamagedCopiesKept - 1).c_str());
    for (int n = kDamagedCopiesKept - 2; n >= 1; --n) ::rename(older(n).c_str(), older(n + 1).c_str());
    if (kDamagedCopiesKept > 1) ::rename(newest.c_str(), older(1).c_str());
    const bool copied = CopyBytes(path, newest);
    if (copied) ZR_LOG(kLogFile, "damaged: %s (%s), kept as %s", path.c_str(), why.c_str(), newest.c_str());
    else ZR_LOG(kLogFile, "damaged: %s (%s), no copy could be kept", path.c_str(), why.c_str());
    std::lock_guard<std::mutex> guard(Lock());
    Notices().push_back({path, copied ? newest : std::string(), why});
    return copied;
}

std::vector<DamagedFileNotice> TakeDamagedFileNotices() {
    std::lock_guard<std::mutex> guard(Lock());
    std::vector<DamagedFileNotice> taken;
    taken.swap(Notices());
    return taken;
}

}  // namespace win
