#include "tavelo/core/open_failure.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tavelo {

OpenFailure OpenFailureOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return OpenFailure::Missing;
    // A folder on the way that may not be looked into leaves the status unknown.
    if (ec) return OpenFailure::Unreadable;
    if (std::filesystem::is_directory(status)) return OpenFailure::Folder;
    // Pipes, sockets and devices are no files to read an export from (and a
    // pipe would keep the reader waiting).
    if (!std::filesystem::is_regular_file(status)) return OpenFailure::Unreadable;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return OpenFailure::Unreadable;
    unsigned char first;
    const bool failed = std::fread(&first, 1, 1, file) != 1 && std::ferror(file);
    std::fclose(file);
    return failed ? OpenFailure::Unreadable : OpenFailure::None;
}

const char* OpenFailureKey(OpenFailure failure) {
    switch (failure) {
    case OpenFailure::Missing: return "NOFILE";
    case OpenFailure::Folder: return "FOLDER";
    case OpenFailure::Unreadable: return "NOREAD";
    case OpenFailure::None: break;
    }
    return nullptr;
}

}  // namespace tavelo
