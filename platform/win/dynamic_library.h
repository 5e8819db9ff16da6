#pragma once
// Libraries loaded by absolute path, never through the search path: a
// relative name is taken from the suite's library folder (the program's own
// folder in the build tree, lib/zr-suite when installed: suite_folders.h).
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <string>

namespace win {

using HMODULE = void*;
using FARPROC = void*;

// Folder of the running program (from /proc/self/exe), without a trailing '/'.
ZR_EXPORT std::string GetProgramFolder();

// An absolute path loads as it stands; any other name is looked up in the
// suite's library folder, and a "Name.dll" not found there as "libname.so". Null
// with ERROR_MOD_NOT_FOUND when nothing loads; GetLibraryErrorText says why.
ZR_EXPORT HMODULE LoadLibrary(const char* name);
// Null with ERROR_PROC_NOT_FOUND (or ERROR_INVALID_HANDLE for a module not
// loaded here).
ZR_EXPORT FARPROC GetProcAddress(HMODULE module, const char* symbol);
ZR_EXPORT BOOL FreeLibrary(HMODULE module);
// The calling thread's text of its last failed load or bind, naming the
// library or symbol; empty after a success.
ZR_EXPORT std::string GetLibraryErrorText();

// Binds a symbol to a typed function pointer.
template <class Fn>
Fn GetProcAddressAs(HMODULE module, const char* symbol) {
    return reinterpret_cast<Fn>(GetProcAddress(module, symbol));
}

}  // namespace win
