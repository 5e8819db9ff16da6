#include "pexton/core/record_status.h"

#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <fcntl.h>
#include <unistd.h>

namespace pexton {

bool CanOpenForReading(const std::u16string& path) {
    if (path.empty()) return false;
    // Never waits: a FIFO or a device opens without blocking, or not at all.
    const int fd = ::open(win::ResolvePath(win::Utf16ToUtf8(path)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::vector<uint64_t> MarkReadableRecords(std::list<CEventMessage>& records) {
    std::vector<uint64_t> marked;
    for (CEventMessage& r : records) {
        if (r.m_status != 0 || !CanOpenForReading(r.m_path)) continue;
        r.m_status = 1;
        marked.push_back(r.m_id);
    }
    return marked;
}

}  // namespace pexton
