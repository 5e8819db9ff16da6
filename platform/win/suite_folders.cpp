#include "platform/win/suite_folders.h"

#include "platform/win/demo_backup_layout.h"
#include "platform/win/user_dirs.h"
#include "platform/win/work_folder_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

// Set by the build from the install layout: the library folder's name and
// the way from it to the installed data.
#ifndef ZR_INSTALL_LIBRARY_FOLDER_NAME
#define ZR_INSTALL_LIBRARY_FOLDER_NAME "zr-suite"
#endif
#ifndef ZR_INSTALL_DATA_FROM_LIBRARIES
#define ZR_INSTALL_DATA_FROM_LIBRARIES "../../share/zr-suite"
#endif

namespace win {

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The folder of the file that holds this code, with links resolved.
std::string ThisLibraryFolder() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&ThisLibraryFolder), &self) == 0 || !self.dli_fname || !*self.dli_fname)
        return std::string();
    std::error_code ec;
    const fs::path file = fs::canonical(self.dli_fname, ec);
    return ec ? std::string() : file.parent_path().string();
}

SuiteLayout FindLayout() {
    SuiteLayout layout;
    layout.libraryFolder = ThisLibraryFolder();
    if (layout.libraryFolder.empty()) {
        // Linked into the program itself: the program's folder.
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        layout.libraryFolder = n > 0 ? fs::path(std::string(exe, static_cast<size_t>(n))).parent_path().string() : ".";
        return layout;
    }
    const fs::path folder(layout.libraryFolder);
    if (folder.filename() != ZR_INSTALL_LIBRARY_FOLDER_NAME) return layout;
    std::error_code ec;
    const fs::path data = fs::canonical(folder / ZR_INSTALL_DATA_FROM_LIBRARIES, ec);
    if (!ec && fs::is_directory(data, ec)) layout.dataFolder = data.string();
    return layout;
}

// True when a file can be made in the folder (the check the first start's
// copies would make, for the later starts that copy nothing).
bool CanWriteIn(const std::string& folder, int* error) {
    std::string pattern = folder + "/.write-check-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    ::close(fd);
    ::unlink(name.data());
    return true;
}

std::string CurrentFolder() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return ec ? std::string(".") : here.string();
}

}  // namespace

SuiteLayout CurrentSuiteLayout() {
    static const SuiteLayout layout = FindLayout();
    return layout;
}

std::string SuiteLibraryFolder() { return CurrentSuiteLayout().libraryFolder; }

WorkingFolderChoice EnterWorkingFolder(const std::string& program, const SuiteLayout& layout) {
    WorkingFolderChoice choice;
    if (!layout.Installed()) {
        choice.folder = CurrentFolder();
        return choice;
    }
    choice.folder = UserWorkingFolder(program);
    errno = 0;
    if (!CreateFolderWithParents(choice.folder, 0700)) {
        const int error = errno ? errno : EACCES;
        choice.problem = "cannot create the working folder " + Quoted(choice.folder) + ": " + std::strerror(error);
        return choice;
    }
    if (int error = 0; !CanWriteIn(choice.folder, &error)) {
        choice.problem = "cannot write in the working folder " + Quoted(choice.folder) + ": " + std::strerror(error);
        return choice;
    }
    std::error_code ec;
    const bool listedBefore = fs::exists(fs::path(choice.folder) / "backup.ini", ec);
    if (std::string why; !PrepareWorkFolder(layout.dataFolder, choice.folder, &why)) {
        choice.problem = "cannot lay out the working folder " + Quoted(choice.folder) + " from " +
                         Quoted(layout.dataFolder) + ": " + why;
        return choice;
    }
    // The start that brought the list of backup sets brings the demo's set,
    // for the one program that opens backups.
    if (program == "orvik" && !listedBefore && fs::exists(fs::path(choice.folder) / "backup.ini", ec)) {
        if (std::string why; !LayOutDemoBackup(choice.folder, DemoBackupProgram(), &why))
            std::fprintf(stderr,
                         "zr: the demo's backup copy could not be written (%s); the backup list leaves it out\n",
                         why.c_str());
    }
    if (::chdir(choice.folder.c_str()) != 0) {
        choice.problem = "cannot enter the working folder " + Quoted(choice.folder) + ": " + std::strerror(errno);
        return choice;
    }
    return choice;
}

}  // namespace win
