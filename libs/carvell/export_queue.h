#pragma once
// The queue through which the host hands the recorder's export stream to the
// export thread: deep copies of tagEXPORTITEM, and the two words that tell
// the producer to stop offering (add state) and that the thread is gone
// (get state). A stored item wakes a consumer waiting in WaitForItem.
//
// The producer and the export thread are different threads: a payload made
// by one and freed by the other makes both wait on the allocator's lock for
// every item. So stored items and their payload buffers are kept and used
// again, and a taker gets the stored payload in exchange for its own, which
// the queue keeps for a later item. A taker that keeps one item for a whole
// stream therefore allocates nothing once the buffers have grown.
#include <atomic>
#include <condition_variable>
#include <memory>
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
    // Hands the stored payload over to the taker instead of copying it, and
    // keeps the taker's earlier payload buffer for a later item. An item
    // without a payload leaves the taker's buffer in place, with a length
    // of 0.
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
    struct StoredItem;
    void Signal();

    // Stored items no longer in the queue, with their buffers: at most as
    // many as a full queue holds, and the one being stored or taken. Each
    // slot holds one or none; the producer and the taker each take or give
    // back an item with one atomic exchange, without a lock to hand over.
    const size_t m_spareLimit;
    std::unique_ptr<std::atomic<StoredItem*>[]> m_spare;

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
