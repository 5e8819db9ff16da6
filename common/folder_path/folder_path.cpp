/*
 * Checks folder names and walks an absolute path from left to right, testing each component and,
 * if asked, making its folder before going on to the next. Nothing is rolled back when a later
 * component fails, so a caller that wants no partial result runs the check-only pass first.
 */
#include "common/folder_path/folder_path.h"

#include <sys/stat.h>

#include <cerrno>

namespace folder_path {

bool IsValidFolderName(std::string_view name) {
    if (name.empty()) return false;
    auto edge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    // This also refuses "." and "..", so a path cannot step upwards.
    if (edge(name.front()) || edge(name.back())) return false;
    return name.find_first_of("\"*/:<>?\\|") == std::string_view::npos;
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int ValidateFolderPath(const std::string& path, bool checkOnly) {
    if (path.empty() || path.size() > kMaxPath || path.front() != '/') return FOLDER_INVALID;
    if (path.size() == 1) return checkOnly || FolderExists(path) ? FOLDER_OK : FOLDER_CANNOT_CREATE;
    size_t start = 1;
    for (;;) {
        const size_t end = path.find('/', start);
        const std::string_view component =
            std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsValidFolderName(component)) return FOLDER_INVALID;  // also "//" and a trailing "/"
        if (!checkOnly) {
            const std::string upTo = path.substr(0, end);
            if (::mkdir(upTo.c_str(), 0777) != 0 && errno != EEXIST) return FOLDER_CANNOT_CREATE;
            // EEXIST is also reported for a plain file of that name, so the kind has to be tested
            // here.
            if (!FolderExists(upTo)) return FOLDER_CANNOT_CREATE;
        }
        if (end == std::string::npos) return FOLDER_OK;
        start = end + 1;
    }
}

}  // namespace folder_path
