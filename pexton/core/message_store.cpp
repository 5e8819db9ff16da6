/*
 * Keeps the event records in a list and mirrors them in one file, a 32-bit count followed by the
 * records. Load fills the list from the file; Append writes a new record behind the last and then
 * raises the count, while deletions, status changes and replacements write the file whole. m_lock
 * guards the list, the open file and its figures, and the methods ending in Locked rely on the
 * caller holding it, save in the destructor. Failure texts are built under the lock but shown
 * after its release.
 */
#include "pexton/core/message_store.h"

#include "pexton/core/read_file.h"
#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_dirs.h"
#include "platform/win/user_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_set>

namespace pexton {

namespace {

// Writes all bytes at the offset, going on after a short write and retrying an interrupted one. A
// write of 0 bytes is reported as a full disk, since errno says nothing then. On failure a part
// may already be in the file.
bool WriteAt(int fd, const uint8_t* bytes, size_t size, uint64_t offset, std::string* why) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string_view View(const std::vector<uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Beyond the record cap the file may hold this many trimmed records more
// before it is written whole again: the rewrites then cost a few records'
// writing per report, not the whole box.
size_t TrimmedSlack(size_t maxRecords) { return maxRecords / 4 + 16; }

}  // namespace

// A cap of 0 becomes 1; otherwise Append would trim away the record it has just added.
CMessageStore::CMessageStore(std::string folder, size_t maxRecords)
    : m_folder(std::move(folder)), m_maxRecords(maxRecords ? maxRecords : 1) {}

CMessageStore::~CMessageStore() { CloseFileLocked(); }

std::string CMessageStore::Folder() const { return (m_folder.empty() ? std::string(".") : m_folder) + "/Messages"; }

std::string CMessageStore::FilePath() const { return Folder() + "/box1.txt"; }

// Falls back to English without a host or while the language texts are empty. It runs under m_lock
// when a failure text is built, so the host's Texts must not call back into the store.
std::u16string CMessageStore::CreationText() const {
    std::u16string text = m_pHost ? m_pHost->Texts().Get("MESSAGE", "CREATION") : std::u16string();
    return text.empty() ? std::u16string(u"File creation error") : text;
}

// Callers release m_lock first, so a host may take its time here or call back into the store.
void CMessageStore::Tell(const std::u16string& text) const {
    if (!text.empty() && m_pHost) m_pHost->ShowMessageBox(text);
}

void CMessageStore::TrimLocked() {
    while (m_list.size() > m_maxRecords) m_list.pop_front();
}

// Afterwards m_fd is -1 and m_count null, the state in which AppendLocked turns to a whole write.
// Calling it again does nothing.
void CMessageStore::CloseFileLocked() {
    if (m_count) ::munmap(m_count, 4);
    m_count = nullptr;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// end is the offset for the next record, records the count the file holds, which can be larger
// than the list. On false, errno still tells why open failed, and WriteFileLocked reports it.
bool CMessageStore::OpenForAppendLocked(uint64_t end, uint32_t records) {
    CloseFileLocked();
    m_fd = ::open(FilePath().c_str(), O_RDWR | O_CLOEXEC);
    m_fileEnd = end;
    m_fileRecords = records;
    if (m_fd < 0) return false;
    // The count is updated through a shared mapping: a store into the page
    // cache, as lasting as a write when the process is killed, and one
    // system call a record fewer. Without the mapping it is written.
    if (end >= 4) {
        // Touching a mapped page that lies wholly behind the file's end raises SIGBUS, so a file
        // without its four count bytes is not mapped.
        void* map = ::mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (map != MAP_FAILED) m_count = static_cast<uint8_t*>(map);
    }
    return true;
}

// Reads the box, creating an empty one if the file is missing, and returns 0 when there is no
// usable file. The host is kept even then.
int CMessageStore::Load(IStoreHost* host) {
    m_pHost = host;
    const std::string path = FilePath();
    std::string bytes;
    if (const int error = ReadWholeFile(path, &bytes)) {
        win::UserFileError written;
        // Only a missing file is made anew; one that is there but cannot be
        // read is never written over.
        if (error != ENOENT) {
            written.text = "\"" + path + "\" could not be read: " + std::strerror(error);
        } else {
            // A new box is just the count 0. bytes gets the same content, so the steps below treat
            // it like an empty box read from disk.
            CArchive empty;
            empty.WriteI32(0);
            if (!win::CreateFolderWithParents(Folder())) written.text = "\"" + Folder() + "\" could not be made";
            else if (win::WriteUserFile(path, View(empty.Bytes()), &written)) bytes.assign(View(empty.Bytes()));
        }
        if (!written.text.empty()) {
            // The language texts are not read yet at start-up.
            if (host) host->ShowMessageBox(u"File creation error\n" + win::Utf8ToUtf16(written.text));
            return 0;
        }
    }
    CArchive ar(bytes);
    int32_t count = 0;
    std::list<CEventMessage> loaded;
    std::string why;
    if (!ar.ReadI32(&count)) why = "it is shorter than its count";
    // Reading stops at the first bad record: with a count of 5 and the third one cut, loaded keeps
    // two. A count below 0 reads none and leads to the whole write further down.
    for (int32_t i = 0; i < count && why.empty(); ++i) {
        CEventMessage m;
        if (!m.Serialize(ar))
            why = "record " + std::to_string(i + 1) + " of " + std::to_string(count) + " is cut or damaged";
        else loaded.push_back(m);
    }
    if (!why.empty()) {
        // The copy has to succeed before anything is written, as the whole write below replaces
        // the damaged bytes.
        if (!win::KeepDamagedFile(path, why)) {
            if (host)
                host->ShowMessageBox(win::Utf8ToUtf16("\"" + path + "\" is damaged (" + why +
                                                      ") and could not be copied aside; it is left as it is."));
            return 0;
        }
        if (host)
            host->ShowMessageBox(win::Utf8ToUtf16(
                "\"" + path + "\" is damaged (" + why + "). Its bytes are kept in \"" + path + ".damaged\"; the " +
                std::to_string(loaded.size()) + " records before the damage are kept."));
    }
    std::u16string tell;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_list = std::move(loaded);
        // Ids are given out at each load in the order of the file, whatever reading the record
        // left in m_id.
        for (CEventMessage& m : m_list) m.m_id = NextIdLocked();
        // Taken before trimming, because the file still holds the trimmed records and the next
        // count must include them. With 1200 in the file and a cap of 1000, the list keeps 1000
        // but the next append writes 1201.
        const uint32_t inFile = static_cast<uint32_t>(m_list.size());
        TrimLocked();
        // Bytes behind the counted records were never part of the box (a
        // record cut by an end in the middle of its writing); they, a count
        // below 0 and the damage go with a whole write.
        if (why.empty() && ar.BytesLeft() == 0 && count >= 0) {
            if (!OpenForAppendLocked(bytes.size(), inFile)) tell = WriteFileLocked(true);
        } else {
            tell = WriteFileLocked(true);
        }
    }
    if (!tell.empty()) {
        Tell(tell);
        return 0;
    }
    return 1;
}

// Turns the outcome of a write into the text to show, empty for none. m_failureShown keeps a
// lasting failure from being told for each report, and also makes AppendLocked write the whole
// list until a write succeeds. With always set, a failure gives a text each time.
std::u16string CMessageStore::FailureLocked(bool ok, const std::string& why, bool always) {
    if (ok) {
        m_failureShown = false;
        return {};
    }
    if (m_failureShown && !always) return {};
    m_failureShown = true;
    return CreationText() + u"\n" + win::Utf8ToUtf16(why);
}

std::u16string CMessageStore::WriteFileLocked(bool always) {
    CArchive ar;
    ar.WriteI32(static_cast<int32_t>(m_list.size()));
    for (const CEventMessage& m : m_list) m.Store(ar);
    const std::string path = FilePath();
    win::UserFileError error;
    bool ok = win::WriteUserFile(path, View(ar.Bytes()), &error);
    // The second try covers a folder that has gone missing since the last write; its error
    // replaces the first one.
    if (!ok && win::CreateFolderWithParents(Folder())) ok = win::WriteUserFile(path, View(ar.Bytes()), &error);
    // The open file and mapping are renewed after each whole write, with the new end and count. If
    // that fails the write counts as failed, since later records could not be appended.
    if (ok && !OpenForAppendLocked(ar.Bytes().size(), static_cast<uint32_t>(m_list.size()))) {
        ok = false;
        error.text = "\"" + path + "\" could not be opened for new records: " + std::strerror(errno);
    }
    return FailureLocked(ok, error.text, always);
}

// Writes a record that is already the last in the list, and returns whether the file has it. tell
// gets the text to show once the lock is released.
bool CMessageStore::AppendLocked(const CEventMessage& record, std::u16string* tell) {
    m_record.Restart();
    record.Store(m_record);
    const std::vector<uint8_t>& bytes = m_record.Bytes();
    std::string why;
    uint8_t count[4];
    // Counts the file's records, not the list's, since trimmed ones stay in the file until it is
    // written whole.
    win::StoreLE32(count, m_fileRecords + 1);
    // The record first, then the count that takes it in: a record cut by the
    // process's end is never counted.
    // After a failed write the list holds records the file lacks: the whole
    // list goes, as soon as it can.
    if (!m_failureShown && m_fd >= 0 && m_fileRecords < INT32_MAX &&
        WriteAt(m_fd, bytes.data(), bytes.size(), m_fileEnd, &why) &&
        (m_count ? (std::memcpy(m_count, count, 4), true) : WriteAt(m_fd, count, 4, 0, &why))) {
        // Append trims only after this call, so with a cap of 1000 a full list holds 1001 here.
        // The slack is 1000 / 4 + 16 = 266, so the file is rewritten when its count reaches 1268,
        // and then holds 1001.
        m_fileEnd += bytes.size();
        ++m_fileRecords;
        *tell = m_fileRecords > m_list.size() + TrimmedSlack(m_maxRecords) ? WriteFileLocked(false)
                                                                           : FailureLocked(true, {}, false);
        return true;
    }
    // The whole list instead; a part written behind the count goes with it.
    *tell = WriteFileLocked(false);
    // The flag is asked instead of the text, which is also empty for a failure that was shown
    // before.
    return !m_failureShown;
}

int CMessageStore::Save() {
    std::u16string tell;
    {
        std::lock_guard<std::mutex> g(m_lock);
        tell = WriteFileLocked(true);
    }
    Tell(tell);
    // An empty text means success here, because WriteFileLocked(true) gives a text for each
    // failure.
    return tell.empty() ? 1 : 0;
}

int CMessageStore::SaveAndClear() {
    // When saving fails the list is kept, so its records are not lost and a later save can try
    // again.
    if (!Save()) return 0;
    std::lock_guard<std::mutex> g(m_lock);
    m_list.clear();
    return 1;
}

// The record stays in the list even if the file could not take it, and the next whole write
// includes it. The id is set in either case; the result tells only whether the file has the
// record.
int CMessageStore::Append(CEventMessage&& record, uint64_t* id) {
    std::u16string tell;
    bool stored;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_list.push_back(std::move(record));
        m_list.back().m_id = NextIdLocked();
        if (id) *id = m_list.back().m_id;
        stored = AppendLocked(m_list.back(), &tell);
        TrimLocked();
    }
    Tell(tell);
    return stored ? 1 : 0;
}

void CMessageStore::AnnounceAdded(const CEventMessage& record) {
    if (!m_pHost || m_pHost->IsServerStopping()) return;
    m_pHost->RequestListRefresh(m_dwRefreshTick);
    m_pHost->ShowNotice(NoticeText(m_pHost->Texts(), record.m_subject, record.m_from, record.m_body));
}

// Copies the three texts under the lock and announces without it, as the host is called from
// there. A record trimmed or deleted in the meantime is passed over without a notice.
void CMessageStore::AnnounceAdded(uint64_t id) {
    CEventMessage texts;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The newest records are at the end.
        const auto it =
            std::find_if(m_list.rbegin(), m_list.rend(), [id](const CEventMessage& m) { return m.m_id == id; });
        if (id == 0 || it == m_list.rend()) return;
        texts.m_subject = it->m_subject;
        texts.m_from = it->m_from;
        texts.m_body = it->m_body;
    }
    AnnounceAdded(texts);
}

int CMessageStore::Add(const CEventMessage& record) {
    Append(record);
    AnnounceAdded(record);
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
        // Known ids are kept, so that a caller's ids still find their records after the
        // replacement. With m_lastId at 9, the ids 5, 5 and 0 keep the first 5, and the other two
        // get new ones.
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
        // 0 stands for no id and matches nothing.
        if (id == 0 || it == m_list.end()) return 0;
        m_list.erase(it);
    }
    // Save takes m_lock itself and the mutex is not recursive, so the block above has to end
    // first. The result 1 means the record left the list, even if the save failed.
    Save();
    return 1;
}

// Returns how many records changed; those that already have the status are not counted. The file
// is written once for the whole batch, and not at all when nothing changed.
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
