#pragma once
// Windows-style paths on Linux. The programs name their files with backslash
// paths relative to the working folder ("Language\English.ini",
// ".\Env\config.txt"); those become '/' paths under the current folder, and
// existing files are found whatever the case of their names. A "drive" is a
// mount root. The Windows folders the programs name are settings of the
// installation with per-user defaults.
#include "platform/win/zr_export.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Backslashes become '/', a leading ".\" and repeated separators go. The
// folders "<drive>:\ZR Exported Files" and "C:\ZR Temp Exported files" (any
// case) become their settings; any other "<drive>:\" prefix becomes "/".
// Relative paths stay relative (to the current folder).
ZR_EXPORT std::string MapWindowsPath(std::string_view path);

// The existing file or folder whose path equals `path` without regard to the
// case of each component (an exact match wins); nothing when there is none.
ZR_EXPORT std::optional<std::string> FindPathNoCase(const std::string& path);

// MapWindowsPath, then each leading component that exists in another case is
// replaced by its name on disk; the components that do not exist stay as
// given (so a file about to be created keeps the caller's spelling).
ZR_EXPORT std::string ResolvePath(std::string_view path);

// Creates a folder (Windows-style path allowed) and its parents; true when it
// exists afterwards.
ZR_EXPORT bool CreateFolderPath(std::string_view path);

// Mount points of the system, standing for drives, from /proc/self/mounts;
// kernel pseudo file systems are left out.
ZR_EXPORT std::vector<std::string> MountRoots();
// The same from the text of a mounts table.
ZR_EXPORT std::vector<std::string> ParseMountRoots(std::string_view mountsText);

// The folder standing for "ZR Exported Files" on the working folder's drive
// (default $HOME/ZR Exported Files) and the one standing for
// "C:\ZR Temp Exported files" (default <run-time folder>/ZR Temp Exported
// files). Not created here.
ZR_EXPORT std::string ExportRootFolder();
ZR_EXPORT std::string TempExportFolder();

// True when a name from outside (a peer, a file, the user) is a plain file
// name: not empty, no '/' or '\', no NUL, not "." or "..", no drive prefix.
ZR_EXPORT bool IsPlainFileName(std::string_view name);
// folder + "/" + name when the name is plain; empty otherwise.
ZR_EXPORT std::string PathInside(const std::string& folder, std::string_view name);

// `base` + `ext` when no such file exists, else "<base> (n)<ext>" for the
// lowest free n of 2..99; nothing when all of them exist.
ZR_EXPORT std::optional<std::string> FreeNumberedName(const std::string& base, const std::string& ext);

}  // namespace win
