#include "libs/dornik/db_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dornik {

namespace {
// The errors that stand for "another program holds the file".
bool IsBusy(int err) { return err == EBUSY || err == ETXTBSY; }
}  // namespace

CDBFile::~CDBFile() { Close(); }

// Opens path for reading, waiting a little while another program holds it busy.
int CDBFile::OpenFd(const std::string& path) {
    for (int attempt = 0;; ++attempt) {
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) return fd;
        if (!IsBusy(errno) || attempt >= kOpenRetries) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
    }
}

bool CDBFile::Open(const std::string& path, int mode) {
    Close();
    if (mode != MODE_READ) return false;
    const int fd = OpenFd(path);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_Pos = 0;
    m_OpenedSize = static_cast<uint64_t>(st.st_size);
    m_SizeKnown = true;
    m_ReadTo = 0;
    m_Path.assign(path, 0, 255);
    return true;
}

CDBFile::FirstRead CDBFile::OpenAndRead(const std::string& path, uint64_t offset, void* buf, uint32_t n,
                                        uint32_t needed, uint32_t* got) {
    Close();
    *got = 0;
    const int fd = OpenFd(path);
    if (fd < 0) return FirstRead::NotOpened;
    m_fd = fd;
    m_Pos = 0;
    m_SizeKnown = false;
    m_ReadTo = 0;
    m_Path.assign(path, 0, 255);
    auto* p = static_cast<uint8_t*>(buf);
    uint32_t done = 0;
    bool atEnd = n == 0;
    while (done < n) {
        const ssize_t r = ::pread(m_fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno == EISDIR) {  // a folder by the file's name: not a store file
                ::close(m_fd);
                m_fd = -1;
                return FirstRead::NotOpened;
            }
            std::fputs("Call to System_File_Read function failed\n", stderr);
            return FirstRead::ReadFailed;
        }
        done += static_cast<uint32_t>(r);
        if (r == 0 || (done < n && done >= needed)) {
            atEnd = true;
            break;
        }
    }
    m_Pos = offset + done;
    m_ReadTo = offset + done;
    // A read that stopped short found the end, which is the size.
    if (atEnd && done < n && (offset == 0 || done > 0)) {
        m_OpenedSize = offset + done;
        m_SizeKnown = true;
    }
    *got = done;
    return FirstRead::Read;
}

uint64_t CDBFile::OpenedSize() const {
    if (m_fd < 0) return 0;
    if (!m_SizeKnown) {
        m_OpenedSize = Size();
        m_SizeKnown = true;
    }
    return m_OpenedSize;
}

void CDBFile::Close() {
    if (m_fd >= 0) {
        if (::close(m_fd) != 0 && errno != EINTR) std::fputs("Call to System_File_Close function failed\n", stderr);
        m_fd = -1;
    }
    m_ReadTo = 0;
}

bool CDBFile::ReadAt(uint64_t offset, void* buf, uint32_t n, uint32_t* got) {
    return ReadAtLeast(offset, buf, n, n, got);
}

bool CDBFile::ReadAtLeast(uint64_t offset, void* buf, uint32_t n, uint32_t needed, uint32_t* got) {
    if (got) *got = 0;
    if (m_fd < 0) return false;
    auto* p = static_cast<uint8_t*>(buf);
    uint32_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(m_fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            std::fputs("Call to System_File_Read function failed\n", stderr);
            return false;
        }
        if (r == 0) break;  // end of file: the rest of the buffer stays as it was
        done += static_cast<uint32_t>(r);
        if (done >= needed) break;
    }
    m_Pos = offset + done;
    if (got) *got = done;
    return true;
}

bool CDBFile::Read(void* buf, uint32_t n, uint32_t* got) { return ReadAt(m_Pos, buf, n, got); }

bool CDBFile::Seek(uint64_t offset) {
    if (m_fd < 0) return false;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    m_Pos = offset;
    return true;
}

uint64_t CDBFile::Size() const {
    if (m_fd < 0) return 0;
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        std::fputs("Call to System_File_Size function failed\n", stderr);
        return 0;
    }
    return static_cast<uint64_t>(st.st_size);
}

}  // namespace dornik
