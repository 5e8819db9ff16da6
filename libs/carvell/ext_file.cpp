/*
 * Wraps one POSIX file descriptor for the export files, with 1 for success and 0 for failure from
 * most calls. Open closes any earlier file first, and Write marks the file so that Close flushes
 * it to disc and reports a late error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "libs/carvell/ext_save.h"

#include <cerrno>

#include "libs/carvell/export_write_fault.h"

namespace carvell {

CEXTFile::~CEXTFile() { Close(); }

int CEXTFile::Open(const std::string& path, int mode) {
    Close();
    const int flags = mode == MODE_READ ? O_RDONLY : (mode == MODE_WRITE ? O_WRONLY : O_RDWR);
    m_fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        LogFailedWrite("open", path, errno);
        return 0;
    }
    m_path = path;
    m_written = false;
    return 1;
}

int CEXTFile::Close() {
    if (m_fd < 0) return 1;
    // A file that was written reaches the disc before it counts as closed.
    bool ok = true;
    // EINVAL means that this kind of file cannot be synced, which is no lost data, so it does not
    // count as a failure.
    if (m_written && (InjectedWriteFault(m_path) || (::fdatasync(m_fd) != 0 && errno != EINVAL))) {
        LogFailedWrite("flush", m_path, errno);
        ok = false;
    }
    const int injected = m_written ? InjectedWriteFault(m_path) : 0;
    // The descriptor is closed even when a fault is injected, and a real close error takes
    // precedence over the injected one.
    const int error = ::close(m_fd) == 0 ? injected : errno;
    if (error) {
        LogFailedWrite("close", m_path, error);
        ok = false;
    }
    m_fd = -1;
    m_written = false;
    return ok ? 1 : 0;
}

int CEXTFile::Write(const void* data, uint32_t count) {
    if (m_fd < 0) return 0;
    m_written = true;
    const auto* p = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const ssize_t n = InjectedWriteFault(m_path) ? -1 : ::write(m_fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is logged as a full disc.
            LogFailedWrite("write", m_path, n == 0 ? ENOSPC : errno);
            return 0;
        }
        // The system may take only part: of 1000 bytes it accepts 600, and the next round writes
        // the other 400.
        p += n;
        count -= uint32_t(n);
    }
    return 1;
}

uint32_t CEXTFile::ReadSome(void* data, uint32_t count) {
    if (m_fd < 0) return 0;
    auto* p = static_cast<uint8_t*>(data);
    uint32_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(m_fd, p + got, count - got);
        if (n <= 0) break;
        got += uint32_t(n);
    }
    return got;
}

// A short read fails, although the bytes before the end of the file are already in the buffer.
int CEXTFile::Read(void* data, uint32_t count) { return ReadSome(data, count) == count ? 1 : 0; }

int CEXTFile::Seek(int64_t offset, int origin) {
    if (m_fd < 0) return 0;
    const int whence = origin == SEEK_FROM_END ? SEEK_END : (origin == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_SET);
    return ::lseek(m_fd, off_t(offset), whence) == off_t(offset) ? 1 : 0;
}

int64_t CEXTFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return int64_t(st.st_size);
}

}  // namespace carvell
