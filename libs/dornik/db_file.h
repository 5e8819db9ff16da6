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
    // Its size when it was opened (no system call).
    uint64_t OpenedSize() const { return m_fd >= 0 ? m_OpenedSize : 0; }
    const std::string& Path() const { return m_Path; }

    // How often and how long an open waits while the file is busy.
    static constexpr int kOpenRetries = 5;
    static constexpr int kOpenRetryMs = 100;

private:
    int m_fd = -1;
    uint64_t m_Pos = 0;
    uint64_t m_OpenedSize = 0;
    std::string m_Path;
};

}  // namespace dornik
