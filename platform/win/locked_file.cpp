#include "platform/win/locked_file.h"

#include "platform/win/user_file.h"
#include "platform/win/win_paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

CLockedFile::OpenResult CLockedFile::Open(const std::string& name, Access access) {
    Close();
    std::optional<std::string> found = FindPathNoCase(MapWindowsPath(name));
    bool created = false;
    if (!found && access == Access::ReadWriteLockedCreate) {
        // Made with the caller's spelling; another holder that made it in
        // the meantime wins and its file is opened instead.
        const std::string path = ResolvePath(name);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) return OpenResult::Failed;
        if (fd >= 0) ::close(fd);
        created = fd >= 0;
        found = path;
    }
    if (!found) return OpenResult::Missing;
    const int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW;
    const int fd = ::open(found->c_str(), flags);
    if (fd < 0) return errno == ENOENT ? OpenResult::Missing : OpenResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenResult::Failed;
    }
    if (access != Access::ReadOnly && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool locked = errno == EWOULDBLOCK;
        ::close(fd);
        return locked ? OpenResult::Locked : OpenResult::Failed;
    }
    m_fd = fd;
    m_path = *found;
    return created ? OpenResult::Created : OpenResult::Opened;
}

bool CLockedFile::ReadAll(std::vector<uint8_t>* out) {
    out->clear();
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0) return false;
    out->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out->size()) {
        const ssize_t n = ::pread(m_fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done != out->size()) {
        out->clear();
        return false;
    }
    return true;
}

long long CLockedFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool CLockedFile::ReadFirst(size_t max, std::vector<uint8_t>* out) {
    out->clear();
    const long long size = Size();
    if (size < 0) return false;
    out->resize(std::min<size_t>(max, static_cast<size_t>(size)));
    size_t done = 0;
    while (done < out->size()) {
        const ssize_t n = ::pread(m_fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    out->resize(done);
    return true;
}

bool CLockedFile::Replace(const uint8_t* bytes, size_t size) {
    if (m_fd < 0) return false;
    return WriteUserFile(m_path, std::string_view(reinterpret_cast<const char*>(bytes), size));
}

void CLockedFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool CLockedFile::Remove() {
    const bool open = m_fd >= 0;
    Close();
    return open && ::unlink(m_path.c_str()) == 0;
}

}  // namespace win
