#pragma once
// A store file opened for reading. Opening retries a little while another
// program holds the file busy; reads resume after signals and a short read
// at the end of the file counts as success.
#include <cstdint>
#include <string>

namespace dornik {

class CDBFile {
public:
    enum Mode { MODE_READ = 0 };

    CDBFile() = default;
    virtual ~CDBFile();
    CDBFile(const CDBFile&) = delete;
    CDBFile& operator=(const CDBFile&) = delete;

    // Closes any open file first. Only reading is offered: the store is never written.
    bool Open(const std::string& path, int mode = MODE_READ);
    // Opens for reading and reads up to n bytes at offset in the same go,
    // with no separate look at the file's type and size: a folder's read
    // fails, which refuses it as Open does, and a read that comes back short
    // shows where the file ends (a regular file's read is short only there).
    // Once `needed` bytes are in, a short read is taken as the end.
    enum class FirstRead { NotOpened, ReadFailed, Read };
    FirstRead OpenAndRead(const std::string& path, uint64_t offset, void* buf, uint32_t n, uint32_t needed,
                          uint32_t* got);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to n bytes at the current position; *got receives the count.
    bool Read(void* buf, uint32_t n, uint32_t* got = nullptr);
    // Reads up to n bytes at an absolute offset (the position is left after them).
    bool ReadAt(uint64_t offset, void* buf, uint32_t n, uint32_t* got = nullptr);
    // The same, for a read that may run past the end: once `needed` bytes are
    // in, a short read is taken as the end of the file instead of asking again.
    bool ReadAtLeast(uint64_t offset, void* buf, uint32_t n, uint32_t needed, uint32_t* got);
    bool Seek(uint64_t offset);
    // Size of the open file, 0 when closed or on failure.
    uint64_t Size() const;
    // Its size when it was opened. After OpenAndRead this asks the system
    // only when the first read did not reach the end; callers ask it while
    // opening, and the answer is kept.
    uint64_t OpenedSize() const;
    // Whether the file held at least n bytes when it was opened; no system
    // call when the first read already showed them.
    bool HeldAtOpen(uint64_t n) const { return n <= m_ReadTo || OpenedSize() >= n; }
    const std::string& Path() const { return m_Path; }

    // How often and how long an open waits while the file is busy.
    static constexpr int kOpenRetries = 5;
    static constexpr int kOpenRetryMs = 100;

private:
    int OpenFd(const std::string& path);

    int m_fd = -1;
    uint64_t m_Pos = 0;
    // The size at open, once known; the bytes a first read found up to.
    mutable uint64_t m_OpenedSize = 0;
    mutable bool m_SizeKnown = false;
    uint64_t m_ReadTo = 0;
    std::string m_Path;
};

}  // namespace dornik
