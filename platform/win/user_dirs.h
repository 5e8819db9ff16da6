#pragma once
// Per-user folders of the suite: settings (and the secret-store key beside
// them) and run-time files (single-instance locks, shared-memory names).
#include "platform/win/zr_export.h"

#include <string>

namespace win {

// $ZR_CONFIG_DIR, else $XDG_CONFIG_HOME/zr-suite, else ~/.config/zr-suite.
// Created (mode 0700) on first use; empty when it cannot be created.
ZR_EXPORT std::string UserConfigDir();

// $XDG_RUNTIME_DIR/zr-suite, else /tmp/zr-suite-<uid>. Created (mode 0700) on
// first use; empty when it cannot be created.
ZR_EXPORT std::string UserRuntimeDir();

// The working folder of an installed program: $XDG_DATA_HOME/zr-suite/<program>;
// an unset, empty or relative XDG_DATA_HOME stands for ~/.local/share. Not
// created here.
ZR_EXPORT std::string UserWorkingFolder(const std::string& program);

// Creates a folder and its parents; true when it exists afterwards.
ZR_EXPORT bool CreateFolderWithParents(const std::string& path, unsigned mode = 0755);

}  // namespace win
