#pragma once
// Lays out a working folder from the suite's data folder (data/ of the
// source tree, or share/zr-suite/ of an installation), the same way for a
// build tree's work folder and for a user's folder:
//   - the language files at the top (the tray program's) and the Language,
//     Image and res folders are copied where the copy is missing, and
//     replace the folder's copy only while it is still the file shipped
//     into it before (new language keys arrive). A copy the user changed
//     stays and the new file is laid beside it as "<name>.new". What was
//     shipped is recorded in the folder (kShippedRecordName, a checksum per
//     file); a copy that differs from the shipped file with nothing recorded
//     for it is the user's;
//   - the default site list, groups and settings (the data folder's demo
//     folder) are copied into the top only where the folder has no such
//     file, so the user's own files are never replaced.
// Each file is written beside its place and renamed into it, so a copy is
// never seen half written.
#include "platform/win/zr_export.h"

#include <string>

namespace win {

// The record of what was shipped into a working folder, at its top.
constexpr char kShippedRecordName[] = "shipped-files.sha256";

// False with the reason (naming the file or folder) in `problem` when a
// folder cannot be made or a file cannot be written; what was copied before
// stays.
ZR_EXPORT bool PrepareWorkFolder(const std::string& dataFolder, const std::string& workFolder, std::string* problem);

}  // namespace win
