#pragma once
// The list of received event records and its file Messages/box1.txt in the
// working folder: a signed 32-bit count (below 1: none), then each record as
// CEventMessage::Serialize writes it.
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

    // Reads the file, creating folder and file (count 0) when missing. 0 when
    // the file can be neither read nor created. A damaged file loads the
    // records before the damage; its bytes are kept as box1.txt.damaged.
    int Load(IStoreHost* host);
    int Add(const CEventMessage& record);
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
    bool WriteFile(std::list<CEventMessage>& list) const;
    std::u16string CreationText() const;

    IStoreHost* m_pHost = nullptr;
    win::DWORD m_dwRefreshTick = 0;
    mutable std::mutex m_lock;
    std::list<CEventMessage> m_list;
    uint64_t m_lastId = 0;  // under m_lock
    std::string m_folder;
    size_t m_maxRecords;
};

}  // namespace pexton
