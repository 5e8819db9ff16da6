#include "pexton/core/tray_config.h"

#include "platform/win/byte_order.h"
#include "platform/win/user_dirs.h"
#include "platform/win/win_paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pexton {

namespace {

std::string Base(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

// The existing file in any case of its names, else the spelling we write.
std::string ExistingOrNew(const std::string& folder) {
    return win::ResolvePath(TrayConfigPath(folder));
}

bool WriteWords(int fd, uint32_t port, uint32_t languageIndex) {
    uint8_t bytes[8];
    win::StoreLE32(bytes, port);
    win::StoreLE32(bytes + 4, languageIndex);
    size_t done = 0;
    while (done < sizeof bytes) {
        ssize_t n = ::pwrite(fd, bytes + done, sizeof bytes - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Opens for writing; `create` makes folder and file when missing, `truncate`
// empties the file first.
bool WriteAtStart(const std::string& folder, bool create, bool truncate, uint32_t port, uint32_t languageIndex) {
    if (create) win::CreateFolderWithParents(Base(folder) + "/Env");
    const std::string path = ExistingOrNew(folder);
    int flags = O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0) | (truncate ? O_TRUNC : 0);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return false;
    bool ok = WriteWords(fd, port, languageIndex);
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

std::string TrayConfigPath(const std::string& folder) { return Base(folder) + "/Env/config.txt"; }

ConfigLoad LoadTrayConfig(const std::string& folder, CTrayConfig* config) {
    config->port = kDefaultTrayPort;
    config->languageIndex = kNoLanguageIndex;
    ConfigLoad how = ConfigLoad::Read;
    int fd = ::open(ExistingOrNew(folder).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (!WriteAtStart(folder, true, true, kDefaultTrayPort, kDefaultLanguageIndex)) return ConfigLoad::CreationFailed;
        how = ConfigLoad::Created;
        fd = ::open(ExistingOrNew(folder).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return ConfigLoad::CreationFailed;
    }
    struct stat st {};
    uint8_t bytes[8];
    bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 8 && ::pread(fd, bytes, 8, 0) == 8;
    ::close(fd);
    if (read) {
        config->port = win::LoadLE32(bytes);
        config->languageIndex = win::LoadLE32(bytes + 4);
        return how;
    }
    // Any other length: the defaults go over its start and are used.
    WriteAtStart(folder, false, false, kDefaultTrayPort, kDefaultLanguageIndex);
    config->languageIndex = kDefaultLanguageIndex;
    return ConfigLoad::Rewritten;
}

bool SaveTrayConfig(const std::string& folder, uint32_t port, uint32_t languageIndex) {
    return WriteAtStart(folder, false, false, port, languageIndex) ||
           WriteAtStart(folder, true, false, port, languageIndex);
}

}  // namespace pexton
