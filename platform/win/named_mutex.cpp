#include "platform/win/named_mutex.h"

#include "platform/win/last_error.h"
#include "platform/win/object_name.h"
#include "platform/win/user_dirs.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace win {

namespace {

class NamedMutex : public kernel::KernelObject {
public:
    explicit NamedMutex(int fd) : m_fd(fd) {}
    ~NamedMutex() override { close(m_fd); }  // releases the lock if we held it

private:
    int m_fd;
};

}  // namespace

HANDLE CreateMutex(void*, BOOL, const char* name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string safe;
    if (!naming::SafeObjectName(name, safe)) {
        SetLastError(*name ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string dir = UserRuntimeDir();
    if (dir.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    const std::string path = dir + "/mutex." + safe;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const bool exists = rc != 0 && errno == EWOULDBLOCK;
    if (rc != 0 && !exists) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HANDLE h = kernel::AddHandle(std::make_shared<NamedMutex>(fd));
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

}  // namespace win
