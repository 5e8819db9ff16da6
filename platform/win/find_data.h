#pragma once
// The file-search record of Win32 (WIN32_FIND_DATAW) and how one is filled
// from a file or folder on disk.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <string>

namespace win {

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;

constexpr int MAX_PATH = 260;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAW) == 592);

// Fills the record for an existing file or folder (a path on disk, UTF-8;
// symbolic links are described, not followed). The name is the last path
// component, cut to MAX_PATH - 1 units. FALSE with ERROR_FILE_NOT_FOUND when
// nothing is there; the record is then zeroed.
ZR_EXPORT BOOL GetFindData(const std::string& path, WIN32_FIND_DATAW* data);

}  // namespace win
