#pragma once
// The list of received event records and its file Messages/box1.txt in the
// working folder: a signed 32-bit count (below 1: none), then each record as
// CEventMessage::Serialize writes it.
//
// The list is bounded: beyond the record cap the oldest records are dropped
// first (on adding, on loading and when a list is handed back).
#include "pexton/core/event_message.h"
#include "pexton/core/tray_texts.h"
#include "platform/win/win_types.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>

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
    int ReplaceAndSave(const std::list<CEventMessage>& list);

    std::string FilePath() const;
    size_t MaxRecords() const { return m_maxRecords; }

private:
    void TrimLocked();
    bool WriteFile(std::list<CEventMessage>& list) const;
    std::u16string CreationText() const;

    IStoreHost* m_pHost = nullptr;
    win::DWORD m_dwRefreshTick = 0;
    mutable std::mutex m_lock;
    std::list<CEventMessage> m_list;
    std::string m_folder;
    size_t m_maxRecords;
};

}  // namespace pexton
