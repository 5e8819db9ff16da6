#pragma once
// The folder-name rule of the folder pickers, on POSIX paths: an absolute
// path ("/" is the root of the drive), components separated by single "/",
// each an acceptable folder name. No widgets here; the pickers show their
// own messages.
#include <string>
#include <string_view>

namespace folder_path {

// Results of ValidateFolderPath.
enum : int { FOLDER_OK = 0, FOLDER_INVALID = 1, FOLDER_CANNOT_CREATE = 2 };

// Paths as long as the pickers' 260-character buffer or longer are refused.
constexpr size_t kMaxPath = 259;

// One path component: not empty, no tab, blank or full stop first or last,
// none of " * / : < > ? \ | anywhere.
bool IsValidFolderName(std::string_view name);

// FOLDER_OK when the path is valid and, unless checkOnly, exists as a folder
// afterwards (missing folders made from left to right); FOLDER_INVALID for a
// relative or empty path, a trailing "/", "//" or a bad component;
// FOLDER_CANNOT_CREATE when a folder could not be made (those made before it
// stay). "/" alone is valid in check-only mode, else when it exists.
int ValidateFolderPath(const std::string& path, bool checkOnly);

// Whether the path names an existing folder.
bool FolderExists(const std::string& path);

}  // namespace folder_path
