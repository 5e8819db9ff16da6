#pragma once
// The list of received event records and its file Messages/box1.txt in the
// working folder: a signed 32-bit count (below 1: none), then each record as
// CEventMessage::Serialize writes it.
//
// A new record is appended to the open file and the count at its start is
// updated in place, so storing one costs the same however full the box is,
// and a record is in the file (the kernel's, whatever becomes of the
// process) once Append returns. Deleting, status changes, handing a list
// back and the save at exit replace the file whole (win::WriteUserFile).
// A damaged file is kept as box1.txt.damaged before it is replaced.
//
// The list is bounded: beyond the record cap the oldest records are dropped
// first (on adding, on loading and when a list is handed back).
//
// Every record in the list carries an in-memory id (CEventMessage::m_id),
// given when it is loaded or added, so that a window's copy can name the
// very record it means even among equal ones.
#include "pexton/core/event_message.h"
#include "pexton/core/tray_texts.h"
#include "platform/win/win_types.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace pexton {

// What the store needs of the program around it.
class IStoreHost {
public:
    virtual ~IStoreHost() = default;
    // A message box with an OK button.
    virtual void ShowMessageBox(const std::u16string& text) = 0;
    // The current language texts (a copy: the application thread may change
    // them at any time).
    virtual CTrayTexts Texts() const = 0;
    // True once the event-report server has begun to stop.
    virtual bool IsServerStopping() const = 0;
    // Coalesced refresh of an open message list; refreshTick is the store's
    // note of when the refresh timer was last armed.
    virtual void RequestListRefresh(win::DWORD& refreshTick) = 0;
    // The tray notice for a new report.
    virtual void ShowNotice(const std::u16string& text) = 0;
};

class CMessageStore {
public:
    static constexpr size_t kDefaultMaxRecords = 10000;

    // folder: the working folder ("" = the current one).
    explicit CMessageStore(std::string folder = std::string(), size_t maxRecords = kDefaultMaxRecords);
    ~CMessageStore();
    CMessageStore(const CMessageStore&) = delete;
    CMessageStore& operator=(const CMessageStore&) = delete;

    // Reads the file, creating folder and file (count 0) when missing. 0 when
    // the file can be neither read nor created, or is damaged and cannot be
    // kept aside. A damaged file loads the records before the damage; its
    // bytes are kept as box1.txt.damaged (win::KeepDamagedFile), the user is
    // told, and the file is written anew from what loaded.
    int Load(IStoreHost* host);

    // Append, then AnnounceAdded. Always 1.
    int Add(const CEventMessage& record);
    // Puts the record at the end of the list and of the file; 1 once it is
    // in the file, 0 when it could not be written (the user is told, once
    // until a write succeeds again; the record stays in the list). *id: the
    // id it has in the list.
    int Append(CEventMessage&& record, uint64_t* id = nullptr);
    int Append(const CEventMessage& record) { return Append(CEventMessage(record)); }
    // The refresh and the notice of a stored record, unless the server is
    // stopping.
    void AnnounceAdded(const CEventMessage& record);
    // The same for the record of an id, while it is in the list.
    void AnnounceAdded(uint64_t id);
    int Save();
    int SaveAndClear();

    std::list<CEventMessage> GetCopy() const;
    void CopyTo(std::list<CEventMessage>& list) const;
    // Records without an id (or with one already taken) get a new one.
    int ReplaceAndSave(const std::list<CEventMessage>& list);

    // Changes by id, made under the lock on the store's own list, so that
    // records stored since a window took its copy are kept. Each saves the
    // store when something changed. DeleteById: 1 when the record was there
    // and is gone. MarkStatusById: how many of the records changed status.
    int DeleteById(uint64_t id);
    size_t MarkStatusById(const std::vector<uint64_t>& ids, uint32_t status);

    std::string FilePath() const;
    size_t MaxRecords() const { return m_maxRecords; }

private:
    void TrimLocked();
    uint64_t NextIdLocked() { return ++m_lastId; }
    // The whole list as the file; the appending descriptor is opened anew.
    // Each returns what the user is to be told (empty: nothing), shown
    // once the lock is let go.
    // `always`: told even when the last failure was told already (the
    // user's own saves).
    std::u16string WriteFileLocked(bool always);
    // True when the record is in the file.
    bool AppendLocked(const CEventMessage& record, std::u16string* tell);
    std::u16string FailureLocked(bool ok, const std::string& why, bool always);
    bool OpenForAppendLocked(uint64_t end, uint32_t records);
    void CloseFileLocked();
    void Tell(const std::u16string& text) const;
    std::u16string CreationText() const;
    std::string Folder() const;

    IStoreHost* m_pHost = nullptr;
    win::DWORD m_dwRefreshTick = 0;
    mutable std::mutex m_lock;
    std::list<CEventMessage> m_list;
    uint64_t m_lastId = 0;  // under m_lock
    std::string m_folder;
    size_t m_maxRecords;
    // Under m_lock: the open file, where its records end and how many it
    // holds (more than the list when trimmed ones wait for the next whole
    // write), and whether the last write failed (it has been told; the file
    // lacks what the list has until a whole write succeeds).
    int m_fd = -1;
    uint8_t* m_count = nullptr;  // the file's first 4 bytes, mapped shared
    CArchive m_record;           // the bytes of the record being appended
    uint64_t m_fileEnd = 0;
    uint32_t m_fileRecords = 0;
    bool m_failureShown = false;
};

}  // namespace pexton
