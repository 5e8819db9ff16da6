#include "platform/win/work_folder_copy.h"

#include "platform/win/user_dirs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

namespace fs = std::filesystem;

enum class When { MissingOrOlder, Missing };

// The folders copied whole, below the data folder and the working folder alike.
constexpr const char* kSharedFolders[] = {"Language", "Image", "res"};
// The default site list, groups and settings.
constexpr char kDefaultsFolder[] = "demo";
// Kept in the source tree's empty folders only.
constexpr char kPlaceholder[] = ".gitkeep";

std::string Why(const std::string& what, const std::string& path, int error) {
    return what + " \"" + path + "\": " + std::strerror(error);
}

bool NewerThan(const struct stat& a, const struct stat& b) {
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// The file goes to a temporary name beside the target, renamed over it.
bool CopyFile(const fs::path& from, const fs::path& to, std::string* problem) {
    const fs::path temp = to.string() + ".part-" + std::to_string(::getpid());
    std::error_code ec;
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, to, ec);
    if (!ec) return true;
    std::error_code ignored;
    fs::remove(temp, ignored);
    *problem = Why("cannot write", to.string(), ec.value());
    return false;
}

bool MakeFolder(const std::string& path, std::string* problem) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    *problem = Why("cannot create the folder", path, error == EEXIST ? ENOTDIR : error);
    return false;
}

bool CopyOne(const fs::path& from, const fs::path& to, When when, std::string* problem) {
    struct stat source {};
    if (::stat(from.c_str(), &source) != 0) {
        *problem = Why("cannot read", from.string(), errno);
        return false;
    }
    struct stat copy {};
    if (::lstat(to.c_str(), &copy) == 0) {
        if (S_ISDIR(copy.st_mode)) {
            *problem = Why("cannot write", to.string(), EISDIR);
            return false;
        }
        if (when == When::Missing || !NewerThan(source, copy)) return true;
    } else if (errno != ENOENT) {
        *problem = Why("cannot write", to.string(), errno);
        return false;
    }
    return CopyFile(from, to, problem);
}

// Every file below `from` to its place below `to`.
bool CopyTree(const fs::path& from, const fs::path& to, When when, std::string* problem) {
    if (!MakeFolder(to.string(), problem)) return false;
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) {
        *problem = Why("cannot read", from.string(), ec.value());
        return false;
    }
    for (; it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name == kPlaceholder) continue;
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (!CopyTree(it->path(), to / name, when, problem)) return false;
        } else if (it->is_regular_file(kind)) {
            if (!CopyOne(it->path(), to / name, when, problem)) return false;
        }
    }
    if (ec) {
        *problem = Why("cannot read", from.string(), ec.value());
        return false;
    }
    return true;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

bool PrepareWorkFolder(const std::string& dataFolder, const std::string& workFolder, std::string* problem) {
    std::string ignored;
    if (!problem) problem = &ignored;
    problem->clear();
    const fs::path data(dataFolder), work(workFolder);
    if (!IsFolder(data)) {
        *problem = Why("cannot read the data folder", dataFolder, ENOENT);
        return false;
    }
    errno = 0;
    if (!CreateFolderWithParents(workFolder)) {
        *problem = Why("cannot create the folder", workFolder, errno ? errno : ENOTDIR);
        return false;
    }
    // The tray program's language files lie at the top.
    std::error_code ec;
    fs::directory_iterator it(data, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->path().extension() == ".ini" && it->is_regular_file(kind) &&
            !CopyOne(it->path(), work / it->path().filename(), When::MissingOrOlder, problem))
            return false;
    }
    if (ec) {
        *problem = Why("cannot read", dataFolder, ec.value());
        return false;
    }
    for (const char* folder : kSharedFolders) {
        if (!IsFolder(data / folder)) continue;
        if (!CopyTree(data / folder, work / folder, When::MissingOrOlder, problem)) return false;
    }
    if (IsFolder(data / kDefaultsFolder) && !CopyTree(data / kDefaultsFolder, work, When::Missing, problem)) return false;
    return true;
}

}  // namespace win
