#pragma once
// Why a file the viewer was asked to open cannot be read at all: nothing of
// that name, a folder, or a file that refuses to be read. The viewer says
// which, and keeps its "not a valid export file" for files it can read.
#include <string>

namespace tavelo {

enum class OpenFailure { None, Missing, Folder, Unreadable };

// Looks at the path as it stands; None when it is a file whose first byte
// can be read (or an empty one).
OpenFailure OpenFailureOf(const std::string& path);

// The MESSAGE key of the viewer's language file for a failure other than
// None, null for None.
const char* OpenFailureKey(OpenFailure failure);

}  // namespace tavelo
