#pragma once
// Where the suite's parts lie and which folder a program works in.
//
// In the build tree every program and library lands in one bin folder, and a
// program works in its current folder (scripts/run starts it in
// build/release/work, tests in folders of their own). Installed under a
// prefix, the programs are in bin/, our shared libraries and the libraries
// loaded by name in lib/zr-suite/ and the read-only data in
// share/zr-suite/; each program then works in a folder of the user's own,
// $XDG_DATA_HOME/zr-suite/<program>, laid out from the installed data.
#include "platform/win/zr_export.h"

#include <string>

namespace win {

struct SuiteLayout {
    // The suite's shared libraries and the plug-ins loaded by name.
    std::string libraryFolder;
    // The installed read-only data; empty in the build tree.
    std::string dataFolder;

    bool Installed() const { return !dataFolder.empty(); }
};

// Told by where this library itself lies: installed when it lies in a
// folder named zr-suite and the installed data is where the install put it.
ZR_EXPORT SuiteLayout CurrentSuiteLayout();

// Where a library named without a folder is loaded from (dynamic_library.h).
ZR_EXPORT std::string SuiteLibraryFolder();

struct WorkingFolderChoice {
    std::string folder;   // the working folder (absolute)
    std::string problem;  // why there is none, naming the folder; empty when there is one

    bool Ok() const { return problem.empty(); }
};

// The program's working folder, made the current folder. In the build tree
// it is the current folder as it is. Installed it is UserWorkingFolder()
// (user_dirs.h), created when missing and brought up to date from the
// installed data (work_folder_copy.h), and Orvik's first start writes the
// demo's backup copy that the installed list names (demo_backup_layout.h);
// a folder that cannot be created,
// written or laid out gives the problem, and the current folder stays.
ZR_EXPORT WorkingFolderChoice EnterWorkingFolder(const std::string& program,
                                                 const SuiteLayout& layout = CurrentSuiteLayout());

}  // namespace win
