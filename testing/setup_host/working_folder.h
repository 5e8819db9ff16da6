#pragma once
// A scratch working folder for a setup run: the Language and Image folders
// of the tree's data folder copied in, as the programs' working folder has
// them.
#include <string>

namespace setup_host {

// The tree's data folder: $ZR_SOURCE_DIR/data (the tests get the variable).
std::string SourceDataFolder();
// Copies Language/ and Image/ of `dataFolder` into `folder`; false when
// either is missing or a copy fails.
bool PrepareWorkingFolder(const std::string& folder, const std::string& dataFolder = SourceDataFolder());

}  // namespace setup_host
