#pragma once
// Newest decoded picture of every display channel, and the work buffers the
// decoders write into. A finished picture changes hands by exchanging
// pointers under its channel's lock; nothing is copied. A reader keeps the
// picture it fetched until it releases it: while any reader holds a buffer,
// that buffer is never handed back to a decoder.
//
// Locks: each channel has its own, so decoders storing to different channels
// never wait for each other, and a reader of one channel waits only for that
// channel. The readers of a channel's newest picture are counted in its slot;
// a held picture that a store replaces is retired to the pool's list, under
// the pool's lock taken inside the channel's lock (never the other way
// round). A work buffer belongs to its one decoder (work buffer 0 to whoever
// holds SharedWorkLock), so it needs no lock of its own.
//
// The common exchange (a store over a picture no one holds, a fetch, the
// release of a channel's newest picture) is inline below the class; what is
// rare (refused arguments, the first store of a channel, a store over a held
// picture, the release of a retired one) is out of line.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/win/win_types.h"

namespace media {

// One planar 4:2:0 picture (Y, then U, then V, rows packed) of the largest
// size shown.
constexpr int32_t kMaxFrameWidth = 2592;
constexpr int32_t kMaxFrameHeight = 1952;
constexpr uint32_t kFrameBufferSize = uint32_t(kMaxFrameWidth) * kMaxFrameHeight * 3 / 2;  // 7,589,376

// Whether width x height is positive, even and at most the largest picture.
constexpr bool IsPictureSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxFrameWidth && height <= kMaxFrameHeight &&
           ((width | height) & 1) == 0;
}

// Bytes an I420 picture of width x height takes; 0 for a size that is not
// positive and even or that exceeds the largest picture. Out of line: its
// callers copy planes, which GCC would otherwise copy with an inline string
// move once it knows the row's bound.
uint32_t I420PictureSize(int32_t width, int32_t height);

struct tagFrameSlot {
    uint32_t frameTime = 0;
    uint32_t arrivalTime = 0;  // tick count at which the frame arrived; 0 = unknown
    uint32_t kind = 0;
    uint8_t* picture = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

class CFramePool {
public:
    static constexpr int kWorkBuffers = 11;  // 0 shared, 1..10 one per receive thread
    static constexpr int kChannels = 64;
    static constexpr int kSpareBuffers = 2;

    CFramePool();
    ~CFramePool();
    CFramePool(const CFramePool&) = delete;
    CFramePool& operator=(const CFramePool&) = delete;

    // Reserves the work buffers and spares. 1 on success; 0 with the
    // thread's last error set when the memory is not available.
    win::BOOL Allocate();
    void Free();
    void ClearAll();

    // The buffer the owner of work index n decodes into next; null when the
    // pool is not allocated or n is out of range. It changes with every Store.
    uint8_t* GetWorkBuffer(int n) const;

    // Hands the picture just decoded into work buffer n to channel ch. A size
    // that does not fit a buffer is refused (0, last error
    // ERROR_INVALID_PARAMETER) and the channel keeps its picture.
    // arrivalTime: the tick count at which the frame arrived (0 = unknown).
    win::BOOL Store(int n, int ch, uint32_t width, uint32_t height, uint32_t kind, uint32_t frameTime,
                    uint32_t arrivalTime = 0);

    // The channel's newest picture, held for the caller until it calls
    // Release with the returned pointer; null (and 0 x 0) when the channel
    // never had a picture. After ClearAll the old buffer comes back with
    // 0 x 0 and is held all the same.
    const uint8_t* Fetch(int ch, uint32_t* width, uint32_t* height, uint32_t* kind, uint32_t* frameTime,
                         uint32_t* arrivalTime = nullptr);
    void Release(const uint8_t* picture);

    // Work buffer 0 is shared by the play-out, the backup search and the
    // QD-family path: each takes this lock around decoding into it and its
    // Store.
    std::mutex& SharedWorkLock() { return m_sharedWork; }

    int GetWorkCount() const { return m_nWorkCount; }
    int GetSlotCount() const { return m_nSlotCount; }

private:
    // A picture that readers still hold after its slot took a newer one.
    struct Retired {
        const uint8_t* buffer;
        uint32_t readers;
    };
    // A channel's slot (with its lock) and a work index's buffer each have
    // cache lines of their own: threads storing to different channels share
    // nothing.
    struct alignas(64) Slot {
        std::mutex lock;
        tagFrameSlot frame;    // under lock
        uint32_t readers = 0;  // holds of frame.picture, under lock
    };
    struct alignas(64) Work {
        // Null while the pool is not allocated. Written by its decoder's
        // stores and by Allocate and Free, which hold every lock.
        std::atomic<uint8_t*> buffer{nullptr};
    };

    // Takes every channel's lock and then the pool's, in that order, for
    // the operations that change the whole pool.
    class CWholePoolLock {
    public:
        explicit CWholePoolLock(CFramePool& pool);
        ~CWholePoolLock();
        CWholePoolLock(const CWholePoolLock&) = delete;
        CWholePoolLock& operator=(const CWholePoolLock&) = delete;

    private:
        CFramePool& m_pool;
    };

    // Where Release looks first for a picture's channel: the channel that
    // last fetched a buffer with the same key. Only a hint; the slot decides.
    static constexpr size_t kHintCount = 256;
    static size_t HintIndex(const uint8_t* buffer) {
        // Buffers never overlap, so their quotients differ; two of them share
        // an entry only through the table's size.
        return (reinterpret_cast<uintptr_t>(buffer) / kFrameBufferSize) % kHintCount;
    }

    static bool StoreArgumentsFit(int n, int ch, uint32_t width, uint32_t height) {
        return uint32_t(n) < uint32_t(kWorkBuffers) && uint32_t(ch) < uint32_t(kChannels) &&
               width <= uint32_t(kMaxFrameWidth) && height <= uint32_t(kMaxFrameHeight) &&
               (width == 0 || IsPictureSize(int32_t(width), int32_t(height)));
    }
    static win::BOOL RefuseStoreArguments();
    // The rest of a store whose channel has no buffer yet, whose work buffer
    // is not allocated or whose picture readers hold; called with the
    // channel's lock held and lets it go.
    win::BOOL StoreLocked(int n, int ch, uint32_t width, uint32_t height, uint32_t kind, uint32_t frameTime,
                          uint32_t arrivalTime);

    void ResetLocked();
    bool ReleaseFromSlot(int ch, const uint8_t* picture);
    // A picture that is not the newest of the channel its hint names.
    void ReleaseElsewhere(const uint8_t* picture);
    bool ReleaseRetired(const uint8_t* picture);
    uint8_t* TakeSpare();

    alignas(64) std::mutex m_lock;  // the retired holds, the spares and the extra blocks
    std::vector<Retired> m_retired;
    Work m_work[kWorkBuffers];
    Slot m_slots[kChannels];
    std::atomic<uint8_t> m_releaseHint[kHintCount] = {};
    std::mutex m_sharedWork;
    uint8_t* m_mainBlock = nullptr;         // 13 buffers + alignment slack
    uint8_t* m_slotBlocks[kChannels] = {};  // one buffer + slack each, made on first Store (channel's lock)
    std::vector<uint8_t*> m_extraBlocks;    // more spares, made only while many readers hold
    std::vector<uint8_t*> m_spares;         // buffers no one uses
    int m_nWorkCount = kWorkBuffers;
    int m_nSlotCount = kChannels;
};

inline win::BOOL CFramePool::Store(int n, int ch, uint32_t width, uint32_t height, uint32_t kind, uint32_t frameTime,
                                   uint32_t arrivalTime) {
    if (!StoreArgumentsFit(n, ch, width, height)) return RefuseStoreArguments();
    Slot& entry = m_slots[ch];
    entry.lock.lock();
    uint8_t* const picture = m_work[n].buffer.load(std::memory_order_relaxed);
    uint8_t* const back = entry.frame.picture;
    if (!picture || !back || entry.readers != 0) return StoreLocked(n, ch, width, height, kind, frameTime, arrivalTime);
    entry.frame = tagFrameSlot{frameTime, arrivalTime, kind, picture, width, height};
    m_work[n].buffer.store(back, std::memory_order_release);
    entry.lock.unlock();
    return TRUE;
}

inline const uint8_t* CFramePool::Fetch(int ch, uint32_t* width, uint32_t* height, uint32_t* kind, uint32_t* frameTime,
                                        uint32_t* arrivalTime) {
    tagFrameSlot copy;
    if (ch >= 0 && ch < kChannels) {
        Slot& entry = m_slots[ch];
        std::lock_guard<std::mutex> guard(entry.lock);
        copy = entry.frame;
        if (copy.picture) {
            ++entry.readers;
            std::atomic<uint8_t>& hint = m_releaseHint[HintIndex(copy.picture)];
            if (hint.load(std::memory_order_relaxed) != ch) hint.store(uint8_t(ch), std::memory_order_relaxed);
        }
    }
    if (!copy.picture) copy.width = copy.height = 0;
    if (width) *width = copy.width;
    if (height) *height = copy.height;
    if (kind) *kind = copy.kind;
    if (frameTime) *frameTime = copy.frameTime;
    if (arrivalTime) *arrivalTime = copy.arrivalTime;
    return copy.picture;
}

inline bool CFramePool::ReleaseFromSlot(int ch, const uint8_t* picture) {
    Slot& entry = m_slots[ch];
    std::lock_guard<std::mutex> guard(entry.lock);
    if (entry.frame.picture != picture || entry.readers == 0) return false;
    --entry.readers;
    return true;
}

inline void CFramePool::Release(const uint8_t* picture) {
    if (!picture) return;
    // Mostly the picture is still the newest of the channel that fetched it.
    if (!ReleaseFromSlot(m_releaseHint[HintIndex(picture)].load(std::memory_order_relaxed), picture))
        ReleaseElsewhere(picture);
}

// Holds a fetched picture for the life of the object.
class CFrameHold {
public:
    CFrameHold(CFramePool& pool, int ch) : m_pool(pool) {
        m_picture = pool.Fetch(ch, &m_width, &m_height, &m_kind, &m_time, &m_arrival);
    }
    ~CFrameHold() {
        if (m_picture) m_pool.Release(m_picture);
    }
    CFrameHold(const CFrameHold&) = delete;
    CFrameHold& operator=(const CFrameHold&) = delete;

    const uint8_t* picture() const { return m_picture; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t kind() const { return m_kind; }
    uint32_t frameTime() const { return m_time; }
    uint32_t arrivalTime() const { return m_arrival; }

private:
    CFramePool& m_pool;
    const uint8_t* m_picture = nullptr;
    uint32_t m_width = 0, m_height = 0, m_kind = 0, m_time = 0, m_arrival = 0;
};

}  // namespace media
