#pragma once
// The demo's backup copy in a new working folder. The installed data ships
// the list of backup sets (backup.ini), which names "Demo backup" in the
// folder DemoBackup, but not the store itself: the suite's demo-backup
// program, installed beside the programs, writes it. A list that names a
// set whose folder is missing would offer the user a backup that is not
// there, so when the store cannot be written the list goes again (the next
// start lays it out anew and tries once more).
#include "platform/win/zr_export.h"

#include <string>

namespace win {

// The folder of the demo's set, relative to the working folder, as the
// shipped backup.ini lists it.
inline constexpr char kDemoBackupFolder[] = "DemoBackup";

// Writes <workFolder>/DemoBackup with `program` (demo-backup) unless it is
// there. False with the reason in `problem` when it could not; backup.ini
// of the working folder is then removed.
ZR_EXPORT bool LayOutDemoBackup(const std::string& workFolder, const std::string& program, std::string* problem);

// demo-backup beside the running program.
ZR_EXPORT std::string DemoBackupProgram();

}  // namespace win
