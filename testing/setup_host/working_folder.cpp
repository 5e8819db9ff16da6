/*
 * Finds the data folder through the environment, with ./data when the variable is unset or empty,
 * and copies two of its subfolders into a working folder.
 */
#include "testing/setup_host/working_folder.h"

#include <cstdlib>
#include <filesystem>

namespace setup_host {

std::string SourceDataFolder() {
    const char* root = std::getenv("ZR_SOURCE_DIR");
    return std::string(root && *root ? root : ".") + "/data";
}

bool PrepareWorkingFolder(const std::string& folder, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* sub : {"Language", "Image"}) {
        const fs::path from = fs::path(dataFolder) / sub;
        if (!fs::is_directory(from, ec)) return false;
        // Files already present are overwritten, so a folder can be prepared again; extra files in
        // it stay.
        fs::copy(from, fs::path(folder) / sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return true;
}

}  // namespace setup_host
