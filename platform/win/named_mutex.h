#pragma once
// Named mutexes for single-instance checks: a file under the user's runtime
// folder, locked with flock while a handle holds it. The kernel drops the lock
// when the process ends, however it ends.
#include "platform/win/sync.h"
#include "platform/win/zr_export.h"

namespace win {

// Returns a handle (close it with CloseHandle). When another handle, in this
// process or another, already holds the name, a handle is still returned and
// the last error is ERROR_ALREADY_EXISTS, as Win32 reports it; otherwise
// ERROR_SUCCESS. Null for a missing or overlong name (ERROR_INVALID_PARAMETER,
// ERROR_FILENAME_EXCED_RANGE) or an unusable runtime folder.
ZR_EXPORT HANDLE CreateMutex(void* attributes, BOOL initialOwner, const char* name);

}  // namespace win
