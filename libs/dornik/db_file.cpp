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

bool CDBFile::Open(const std::string& path, int mode) {
    Close();
    if (mode != MODE_READ) return false;
    for (int attempt = 0;; ++attempt) {
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                return false;
            }
            m_fd = fd;
            m_Pos = 0;
            m_OpenedSize = static_cast<uint64_t>(st.st_size);
            m_Path.assign(path, 0, 255);
            return true;
        }
        if (!IsBusy(errno) || attempt >= kOpenRetries) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
    }
}

void CDBFile::Close() {
    if (m_fd >= 0) {
        if (::close(m_fd) != 0 && errno != EINTR)
            std::fputs("Call to System_File_Close function failed\n", stderr);
        m_fd = -1;
    }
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
