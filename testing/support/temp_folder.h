#pragma once
// Fresh folders under the system's temporary folder.
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_working_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace testutil {

// Makes a new, empty folder "<tag>-XXXXXX" and returns its path; the caller
// owns it. Throws when none can be made.
inline std::string MakeTempFolder(const std::string& tag) {
    const std::string pattern = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    return buf.data();
}

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "zr-test") : path_(MakeTempFolder(tag)) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

// A fresh folder that is the current folder while the object lives, as a
// program's working folder is.
class WorkingFolder : public TempFolder {
public:
    WorkingFolder() : work_(path()) {}

private:
    ScopedWorkingFolder work_;
};

}  // namespace testutil
