#include "platform/win/shared_memory.h"

#include "platform/win/last_error.h"
#include "platform/win/object_name.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Every handle holds a shared lock on its memory for as long as it is open,
// the lock a process's death lets go of as the system closes its files. A
// memory whose name nobody holds any more (its creator was killed before it
// could remove the name) is therefore found with an exclusive lock and
// removed, so that a program started again makes its memory afresh, as it
// would once the last handle of the old one had closed.
class FileMapping : public kernel::KernelObject {
public:
    FileMapping(int fd, std::string shmName, bool creator, bool writable, uint64_t size)
        : fd(fd), shmName(std::move(shmName)), creator(creator), writable(writable), size(size) {}
    ~FileMapping() override {
        // The name goes while the lock is still held: nobody else removes
        // a name that a holder still locks.
        if (creator) shm_unlink(shmName.c_str());
        close(fd);
    }
    const int fd;
    const std::string shmName;
    const bool creator;
    const bool writable;
    const uint64_t size;
};

struct Views {
    std::mutex mutex;
    std::map<uintptr_t, size_t> byBase;  // base -> length
};

Views& AllViews() {
    static Views* views = new Views;
    return *views;
}

// Per-user prefix, so that two users' objects of one name never meet, and
// the process's object namespace ($ZR_OBJECT_NAMESPACE) when one is set, so
// that test processes running side by side each have their own
// "ZRSetupMemMap".
bool ShmName(const char* name, std::string& out) {
    std::string safe;
    if (!name || !naming::SafeObjectName(name, safe)) {
        SetLastError(name && *name ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string space;
    if (const char* ns = std::getenv("ZR_OBJECT_NAMESPACE"); ns && *ns && !naming::SafeObjectName(ns, space)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    out = "/zr-" + std::to_string(getuid()) + "-" + (space.empty() ? "" : space + "-") + safe;
    return true;
}

DWORD ErrorOf(int e) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC:
    case EFBIG: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
    }
}

uint64_t SizeOf(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool SameObject(int fd, const std::string& shm) {
    const int now = shm_open(shm.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (now < 0) return false;
    struct stat a {
    }, b{};
    const bool same = fstat(fd, &a) == 0 && fstat(now, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    close(now);
    return same;
}

// A holder's lock; it waits only while another opener checks whether the
// memory is forsaken.
bool LockShared(int fd) {
    int rc;
    while ((rc = flock(fd, LOCK_SH)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

enum class Opened { Held, Gone, Failed };

// Opens the memory of an existing name and takes a holder's lock on it.
// Gone: there is no such memory, or there was only one nobody held, which
// is then removed. The name is checked again once the lock is held, since
// another opener may have removed a forsaken memory in between.
Opened OpenHeld(const std::string& shm, bool writable, int& fdOut) {
    const int fd = shm_open(shm.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ENOENT) return Opened::Gone;
        SetLastError(ErrorOf(errno));
        return Opened::Failed;
    }
    // A memory of size 0 is one whose creator is between making and sizing
    // it, and not yet locked: left alone.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && SizeOf(fd) > 0) {
        if (SameObject(fd, shm)) shm_unlink(shm.c_str());
        close(fd);
        return Opened::Gone;
    }
    if (!LockShared(fd)) {
        const int e = errno;
        close(fd);
        SetLastError(ErrorOf(e));
        return Opened::Failed;
    }
    if (!SameObject(fd, shm)) {
        close(fd);
        return Opened::Gone;
    }
    fdOut = fd;
    return Opened::Held;
}

}  // namespace

HANDLE CreateFileMapping(HANDLE file, void*, DWORD protect, DWORD sizeHigh, DWORD sizeLow, const char* name) {
    const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    if (file != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (size == 0 || (protect != PAGE_READWRITE && protect != PAGE_READONLY) || size > INT64_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string shm;
    if (!ShmName(name, shm)) return nullptr;
    const bool writable = protect == PAGE_READWRITE;

    // An existing memory is opened; one that is gone between the two tries
    // (its last holder closed it, or it was forsaken) is made again.
    for (;;) {
        const int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (!LockShared(fd) || ftruncate(fd, static_cast<off_t>(size)) != 0) {
                const int e = errno;
                shm_unlink(shm.c_str());
                close(fd);
                SetLastError(ErrorOf(e));
                return nullptr;
            }
            HANDLE h = kernel::AddHandle(std::make_shared<FileMapping>(fd, shm, true, writable, size));
            SetLastError(ERROR_SUCCESS);
            return h;
        }
        if (errno != EEXIST) {
            SetLastError(ErrorOf(errno));
            return nullptr;
        }
        int held = -1;
        switch (OpenHeld(shm, writable, held)) {
        case Opened::Failed: return nullptr;
        case Opened::Gone: continue;
        case Opened::Held: {
            HANDLE h = kernel::AddHandle(std::make_shared<FileMapping>(held, shm, false, writable, SizeOf(held)));
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
        }
    }
}

HANDLE OpenFileMapping(DWORD desiredAccess, BOOL, const char* name) {
    std::string shm;
    if (!ShmName(name, shm)) return nullptr;
    const bool writable = (desiredAccess & FILE_MAP_WRITE) != 0;
    int fd = -1;
    switch (OpenHeld(shm, writable, fd)) {
    case Opened::Failed: return nullptr;
    case Opened::Gone: SetLastError(ERROR_FILE_NOT_FOUND); return nullptr;
    case Opened::Held: break;
    }
    SetLastError(ERROR_SUCCESS);
    return kernel::AddHandle(std::make_shared<FileMapping>(fd, shm, false, writable, SizeOf(fd)));
}

void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, size_t bytes) {
    auto m = kernel::LookupAs<FileMapping>(mapping);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // FILE_MAP_COPY alone asks for a private copy; its bit is also part of
    // FILE_MAP_ALL_ACCESS, which maps shared.
    const bool copy = desiredAccess == FILE_MAP_COPY;
    const bool write = copy || (desiredAccess & FILE_MAP_WRITE) != 0;
    if (write && !copy && !m->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (offset % page != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The size as it is now: another process may have created it smaller.
    const uint64_t size = SizeOf(m->fd);
    if (offset >= size || bytes > size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t length = bytes ? bytes : static_cast<size_t>(size - offset);
    int prot = PROT_READ | (write ? PROT_WRITE : 0);
    const int flags = copy ? MAP_PRIVATE : MAP_SHARED;
    void* base = mmap(nullptr, length, prot, flags, m->fd, static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
        SetLastError(ErrorOf(errno));
        return nullptr;
    }
    Views& v = AllViews();
    std::lock_guard<std::mutex> lock(v.mutex);
    v.byBase[reinterpret_cast<uintptr_t>(base)] = length;
    return base;
}

BOOL UnmapViewOfFile(const void* base) {
    size_t length;
    {
        Views& v = AllViews();
        std::lock_guard<std::mutex> lock(v.mutex);
        auto it = v.byBase.find(reinterpret_cast<uintptr_t>(base));
        if (it == v.byBase.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = it->second;
        v.byBase.erase(it);
    }
    munmap(const_cast<void*>(base), length);
    return TRUE;
}

BOOL FlushViewOfFile(const void* address, size_t bytes) {
    const auto addr = reinterpret_cast<uintptr_t>(address);
    uintptr_t base;
    size_t length;
    {
        Views& v = AllViews();
        std::lock_guard<std::mutex> lock(v.mutex);
        auto it = v.byBase.upper_bound(addr);
        if (it == v.byBase.begin()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        --it;
        base = it->first;
        length = it->second;
    }
    if (addr >= base + length || bytes > base + length - addr) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    const size_t span = bytes ? bytes : base + length - addr;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = addr & ~(page - 1);
    if (msync(reinterpret_cast<void*>(start), span + (addr - start), MS_SYNC) != 0) {
        SetLastError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

uint64_t GetFileMappingSize(HANDLE mapping) {
    auto m = kernel::LookupAs<FileMapping>(mapping);
    return m ? SizeOf(m->fd) : 0;
}

}  // namespace win
