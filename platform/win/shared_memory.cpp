#include "platform/win/shared_memory.h"

#include "platform/win/last_error.h"
#include "platform/win/object_name.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

class FileMapping : public kernel::KernelObject {
public:
    FileMapping(int fd, std::string shmName, bool creator, bool writable, uint64_t size)
        : fd(fd), shmName(std::move(shmName)), creator(creator), writable(writable), size(size) {}
    ~FileMapping() override {
        close(fd);
        if (creator) shm_unlink(shmName.c_str());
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

    int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
            const int e = errno;
            close(fd);
            shm_unlink(shm.c_str());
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
    fd = shm_open(shm.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(ErrorOf(errno));
        return nullptr;
    }
    HANDLE h = kernel::AddHandle(std::make_shared<FileMapping>(fd, shm, false, writable, SizeOf(fd)));
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
}

HANDLE OpenFileMapping(DWORD desiredAccess, BOOL, const char* name) {
    std::string shm;
    if (!ShmName(name, shm)) return nullptr;
    const bool writable = (desiredAccess & FILE_MAP_WRITE) != 0;
    const int fd = shm_open(shm.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(ErrorOf(errno));
        return nullptr;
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
