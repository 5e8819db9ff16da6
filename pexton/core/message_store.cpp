#include "pexton/core/message_store.h"

#include "platform/win/user_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unordered_set>

namespace pexton {

namespace {

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes->clear();
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

// Writes beside the target and renames, so that a failed write never
// leaves a half-written store behind.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string tmp = path + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}

}  // namespace

CMessageStore::CMessageStore(std::string folder, size_t maxRecords)
    : m_folder(std::move(folder)), m_maxRecords(maxRecords ? maxRecords : 1) {}

std::string CMessageStore::FilePath() const {
    return (m_folder.empty() ? std::string(".") : m_folder) + "/Messages/box1.txt";
}

std::u16string CMessageStore::CreationText() const {
    return m_pHost ? m_pHost->Texts().Get("MESSAGE", "CREATION") : std::u16string();
}

void CMessageStore::TrimLocked() {
    while (m_list.size() > m_maxRecords) m_list.pop_front();
}

int CMessageStore::Load(IStoreHost* host) {
    m_pHost = host;
    std::string path = FilePath();
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        CArchive empty;
        empty.WriteI32(0);
        std::string folder = (m_folder.empty() ? std::string(".") : m_folder) + "/Messages";
        if (!win::CreateFolderWithParents(folder) || !WriteWholeFile(path, empty.Bytes()) ||
            !ReadWholeFile(path, &bytes)) {
            // The language texts are not read yet at start-up.
            if (host) host->ShowMessageBox(u"File creation error");
            return 0;
        }
    }
    CArchive ar(bytes);
    int32_t count = 0;
    std::list<CEventMessage> loaded;
    bool damaged = !ar.ReadI32(&count);
    for (int32_t i = 0; i < count && !damaged; ++i) {
        CEventMessage m;
        if (!m.Serialize(ar)) {
            damaged = true;
            break;
        }
        loaded.push_back(m);
    }
    if (damaged) {
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        WriteWholeFile(path + ".damaged", copy);
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_list = std::move(loaded);
    for (CEventMessage& m : m_list) m.m_id = NextIdLocked();
    TrimLocked();
    return 1;
}

bool CMessageStore::WriteFile(std::list<CEventMessage>& list) const {
    CArchive ar;
    ar.WriteI32(static_cast<int32_t>(list.size()));
    for (CEventMessage& m : list) m.Serialize(ar);
    std::string path = FilePath();
    if (WriteWholeFile(path, ar.Bytes())) return true;
    win::CreateFolderWithParents((m_folder.empty() ? std::string(".") : m_folder) + "/Messages");
    return WriteWholeFile(path, ar.Bytes());
}

int CMessageStore::Save() {
    std::lock_guard<std::mutex> g(m_lock);
    std::list<CEventMessage> copy = m_list;
    if (!WriteFile(copy)) {
        if (m_pHost) m_pHost->ShowMessageBox(CreationText());
        return 0;
    }
    return 1;
}

int CMessageStore::SaveAndClear() {
    if (!Save()) return 0;
    std::lock_guard<std::mutex> g(m_lock);
    m_list.clear();
    return 1;
}

int CMessageStore::Add(const CEventMessage& record) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_list.push_back(record);
        m_list.back().m_id = NextIdLocked();
        TrimLocked();
    }
    Save();
    if (!m_pHost || m_pHost->IsServerStopping()) return 1;
    m_pHost->RequestListRefresh(m_dwRefreshTick);
    m_pHost->ShowNotice(NoticeText(m_pHost->Texts(), record.m_subject, record.m_from, record.m_body));
    return 1;
}

std::list<CEventMessage> CMessageStore::GetCopy() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_list;
}

void CMessageStore::CopyTo(std::list<CEventMessage>& list) const {
    std::lock_guard<std::mutex> g(m_lock);
    list = m_list;
}

int CMessageStore::ReplaceAndSave(const std::list<CEventMessage>& list) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_list = list;
        std::unordered_set<uint64_t> taken;
        for (CEventMessage& m : m_list)
            if (m.m_id == 0 || m.m_id > m_lastId || !taken.insert(m.m_id).second) m.m_id = NextIdLocked();
        TrimLocked();
    }
    return Save();
}

int CMessageStore::DeleteById(uint64_t id) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = std::find_if(m_list.begin(), m_list.end(), [id](const CEventMessage& m) { return m.m_id == id; });
        if (id == 0 || it == m_list.end()) return 0;
        m_list.erase(it);
    }
    Save();
    return 1;
}

size_t CMessageStore::MarkStatusById(const std::vector<uint64_t>& ids, uint32_t status) {
    size_t changed = 0;
    {
        const std::unordered_set<uint64_t> wanted(ids.begin(), ids.end());
        std::lock_guard<std::mutex> g(m_lock);
        for (CEventMessage& m : m_list) {
            if (m.m_status == status || !wanted.count(m.m_id)) continue;
            m.m_status = status;
            ++changed;
        }
    }
    if (changed) Save();
    return changed;
}

}  // namespace pexton
