#pragma once
// A bounded first-in first-out queue of items that it keeps as its own deep
// copies, for one or more producer threads and one or more taker threads.
// What an item is belongs to the derived class, through three hooks:
// CreateItem makes an empty item, CopyItem copies one item into another
// (payload included), DeleteItem frees an item. The queue calls them for
// every item it stores, hands out and discards, never while holding its lock.
//
// A derived class calls flush in its own destructor: the queue cannot reach
// the derived hooks once the derived part is gone.
#include "platform/win/adaptive_mutex.h"
#include "platform/win/zr_export.h"

#include <atomic>
#include <deque>
#include <mutex>

class ZR_EXPORT CQueue {
public:
    // A capacity of 0 or less gives a queue that takes nothing.
    explicit CQueue(int capacity);
    virtual ~CQueue();
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    // Stores a copy of the item: 0 when it was taken, 1 when the queue is
    // full, -1 for a missing item or when no copy could be made.
    virtual int AddItem(const void* item);
    // Copies the oldest item into `item` and discards it: 0 when an item
    // came, 1 when the queue is empty, -1 for a missing target.
    virtual int GetItem(void* item);
    // Discards every stored item.
    virtual void flush();
    virtual int isfull();

protected:
    virtual void CreateItem(void** item) = 0;
    virtual void DeleteItem(void* item) = 0;
    virtual void CopyItem(const void* from, void* to) = 0;

public:
    virtual int isEmpty();
    virtual int GetSize();

private:
    const int m_capacity;
    // Producers and takers hold it for a few instructions each, one after
    // the other: it spins a little before it sleeps.
    win::CAdaptiveMutex m_lock;
    std::deque<void*> m_items;
    // m_items' size, changed under the lock; the size questions read it
    // without the lock, as a producer that retries asks before each try.
    std::atomic<int> m_size{0};
};

// The queue's item interface, handed to producers; it is the queue itself.
using QueueInptr = CQueue;
