#pragma once
// Failed writes of the export and AVI files: tests make them fail on
// purpose, and every one is logged in the export category before the
// writer gives up the file.
#include <functional>
#include <string>

#include "platform/win/zr_export.h"

namespace carvell {

// The hook is asked before every write, flush and close of an export or AVI
// file with the file's path, and returns 0 to let it go on or an errno to
// fail it with. An empty hook ends the injection.
using ExportWriteFault = std::function<int(const std::string& path)>;
ZR_EXPORT void SetExportWriteFault(ExportWriteFault fault);

// 0, or the errno the installed hook fails this operation on `path` with
// (also left in errno).
int InjectedWriteFault(const std::string& path);

// One line in the export log: what could not be done to which file, and why.
void LogFailedWrite(const char* what, const std::string& path, int error);

}  // namespace carvell
