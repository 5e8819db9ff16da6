#pragma once
// The queue through which the host hands the recorder's export stream to the
// export thread: deep copies of tagEXPORTITEM, and the two words that tell
// the producer to stop offering (add state) and that the thread is gone
// (get state). A stored item wakes a consumer waiting in WaitForItem.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "imports/yarrik/queue.h"
#include "libs/carvell/export_lists.h"
#include "platform/win/zr_export.h"

namespace carvell {

class ZR_EXPORT CExportQueue : public CQueue {
public:
    explicit CExportQueue(int capacity);
    ~CExportQueue() override;

    int AddItem(const void* item) override;
    // Hands the stored payload over to the taker instead of copying it: the
    // stored item is discarded right after.
    int GetItem(void* item) override;

    QueueInptr* GetQueuePtr() { return this; }
    EXPQUSTATE GetStatusQueueAdd() const { return m_addState.load(); }
    EXPQUSTATE GetStatusQueueGet() const { return m_getState.load(); }
    void SetStatusQueueAdd(EXPQUSTATE state);
    void SetStatusQueueGet(EXPQUSTATE state);

    // Waits up to `milliseconds` for an item or a state change; true when
    // the queue holds an item.
    bool WaitForItem(unsigned milliseconds);
    // Ends the waits of WaitForItem now (a consumer is asked to stop).
    void Wake() { Signal(); }

protected:
    void CreateItem(void** item) override;
    void DeleteItem(void* item) override;
    void CopyItem(const void* from, void* to) override;

private:
    void Signal();

    std::atomic<EXPQUSTATE> m_addState{EXPQU_OPEN};
    std::atomic<EXPQUSTATE> m_getState{EXPQU_OPEN};
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    std::atomic<unsigned> m_signals{0};  // changed under m_waitLock
    std::atomic<int> m_waiters{0};
};

// Items a consumer takes with GetItem: an empty item and its release.
ZR_EXPORT tagEXPORTITEM* NewExportItem();
ZR_EXPORT void FreeExportItem(tagEXPORTITEM* item);

}  // namespace carvell
