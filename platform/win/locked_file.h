#pragma once
// A file of the working folder held as a file opened without sharing: opened
// read-write and locked (an exclusive, advisory flock, so that another holder
// that locks too cannot touch it meanwhile), read whole, and written back by
// replacing it: the new bytes go to a temporary file beside it, which is
// renamed over it, so that a failed write leaves the old file as it was.
#include "platform/win/zr_export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win {

class ZR_EXPORT CLockedFile {
public:
    enum class OpenResult {
        Opened,
        Created,  // it did not exist and was made empty (ReadWriteLockedCreate)
        Missing,  // no such file (names match without regard to case)
        Locked,   // another holder has it locked
        Failed,   // it exists but cannot be opened
    };
    enum class Access {
        ReadWriteLocked,
        ReadWriteLockedCreate,  // as ReadWriteLocked; a missing file is created
        ReadOnly,
    };

    CLockedFile() = default;
    ~CLockedFile() { Close(); }
    CLockedFile(const CLockedFile&) = delete;
    CLockedFile& operator=(const CLockedFile&) = delete;

    // `name` is a Windows-style path relative to the working folder.
    OpenResult Open(const std::string& name, Access access);
    bool IsOpen() const { return m_fd >= 0; }
    // The whole file; false unless exactly its size was read.
    bool ReadAll(std::vector<uint8_t>* out);
    // The file's size in bytes, -1 when it is not open.
    long long Size() const;
    // Its first bytes, at most `max` of them; false when they cannot be read.
    bool ReadFirst(size_t max, std::vector<uint8_t>* out);
    // The file's content becomes `bytes` (temporary file, then rename); false,
    // with the old file untouched, when any step fails.
    bool Replace(const uint8_t* bytes, size_t size);
    void Close();
    // Closes and deletes the file.
    bool Remove();
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace win
