#pragma once
// Named shared memory over POSIX shm_open/mmap. The creator sizes it; readers
// open it by name, read-only if they like. The name is removed when the
// creator's handle closes; views already mapped stay valid until unmapped.
// A memory that no handle of a live process holds any more (its creator was
// killed) is not found again: it is removed and its name made afresh.
// Names are per user and, when $ZR_OBJECT_NAMESPACE is set, per namespace.
#include "platform/win/sync.h"
#include "platform/win/zr_export.h"

#include <cstddef>

namespace win {

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// `file` must be INVALID_HANDLE_VALUE (memory not backed by a file of ours)
// and `name` given; size = (sizeHigh << 32) | sizeLow, not 0. An existing
// name is opened instead, at its own size, with ERROR_ALREADY_EXISTS.
ZR_EXPORT HANDLE CreateFileMapping(HANDLE file, void* attributes, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                                   const char* name);
// Opens an existing mapping: FILE_MAP_READ alone opens it read-only.
// Null with ERROR_FILE_NOT_FOUND when there is none.
ZR_EXPORT HANDLE OpenFileMapping(DWORD desiredAccess, BOOL inheritHandle, const char* name);
// bytes 0 maps from the offset to the end. The offset must be a multiple of
// the page size (ERROR_MAPPED_ALIGNMENT); a range past the end, or write
// access through a read-only handle, is refused.
ZR_EXPORT void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, size_t bytes);
ZR_EXPORT BOOL UnmapViewOfFile(const void* base);
// bytes 0 flushes to the end of the view.
ZR_EXPORT BOOL FlushViewOfFile(const void* address, size_t bytes);
// Size of a mapping object, 0 for a bad handle.
ZR_EXPORT uint64_t GetFileMappingSize(HANDLE mapping);

}  // namespace win
