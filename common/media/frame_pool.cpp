/*
 * Backs the picture exchange with anonymous memory mappings and holds the paths that the inline
 * store, fetch and release fall back on. One main block is cut into the work buffers and the first
 * spares; a channel's own buffer is mapped at its first store, and further spares one by one.
 * Because stores swap pointers, a buffer wanders between work index, slot, retired list and
 * spares, so the mapped blocks are recorded separately and unmapped from those records. Stores
 * fail until Allocate has succeeded, and Free ends the life of every buffer, held or not.
 */
#include "common/media/frame_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>

#include "platform/win/last_error.h"

namespace media {
namespace {

constexpr size_t kAlign = 32;
constexpr size_t kMainBlockSize =
    size_t(CFramePool::kWorkBuffers + CFramePool::kSpareBuffers) * kFrameBufferSize + kAlign;
constexpr size_t kSlotBlockSize = size_t(kFrameBufferSize) + kAlign;

// Reserved and committed at once; pages come in as they are first written.
uint8_t* Reserve(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void Unreserve(uint8_t* p, size_t size) {
    if (p) munmap(p, size);
}

// Rounded down to 32 bytes, plus 32: the slack is always consumed.
uint8_t* Aligned(uint8_t* p) {
    // Moves the pointer on by 1 to 32 bytes: 0x1000 and 0x101F both give 0x1020. The kAlign bytes
    // in each block size cover that shift, so the last buffer still ends inside its mapping.
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kAlign - 1)) + kAlign);
}

}  // namespace

uint32_t I420PictureSize(int32_t width, int32_t height) {
    // Both sides are even, so the product is a multiple of 4 and the division is exact: 352 x 240
    // gives 126,720.
    return IsPictureSize(width, height) ? uint32_t(width) * uint32_t(height) * 3 / 2 : 0;
}

CFramePool::CFramePool() = default;

CFramePool::~CFramePool() { Free(); }

CFramePool::CWholePoolLock::CWholePoolLock(CFramePool& pool) : m_pool(pool) {
    // Ascending order in every whole-pool operation keeps two of them from deadlocking on each
    // other's slots.
    for (auto& slot : m_pool.m_slots) slot.lock.lock();
    m_pool.m_lock.lock();
}

CFramePool::CWholePoolLock::~CWholePoolLock() {
    m_pool.m_lock.unlock();
    for (auto& slot : m_pool.m_slots) slot.lock.unlock();
}

win::BOOL CFramePool::Allocate() {
    CWholePoolLock whole(*this);
    // A repeated call keeps the buffers and the pictures in them.
    if (m_mainBlock) return TRUE;
    uint8_t* block = Reserve(kMainBlockSize);
    if (!block) {
        ResetLocked();
        win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    m_mainBlock = block;
    uint8_t* base = Aligned(block);
    // kFrameBufferSize is a multiple of 32, so every buffer cut from the aligned base is aligned
    // as well.
    for (int i = 0; i < kWorkBuffers; ++i) m_work[i].buffer = base + size_t(i) * kFrameBufferSize;
    m_spares.reserve(8);
    m_retired.reserve(8);
    for (int i = 0; i < kSpareBuffers; ++i) m_spares.push_back(base + size_t(kWorkBuffers + i) * kFrameBufferSize);
    return TRUE;
}

void CFramePool::Free() {
    CWholePoolLock whole(*this);
    ResetLocked();
}

void CFramePool::ResetLocked() {
    for (auto& block : m_slotBlocks) {
        Unreserve(block, kSlotBlockSize);
        block = nullptr;
    }
    for (uint8_t* block : m_extraBlocks) Unreserve(block, kSlotBlockSize);
    m_extraBlocks.clear();
    Unreserve(m_mainBlock, kMainBlockSize);
    m_mainBlock = nullptr;
    for (auto& slot : m_slots) {
        // Holds are dropped together with the pictures, so readers must be done with their
        // pointers before Free.
        slot.frame = tagFrameSlot{};
        slot.readers = 0;
    }
    for (auto& work : m_work) work.buffer = nullptr;
    m_spares.clear();
    m_retired.clear();
    m_nWorkCount = kWorkBuffers;
    m_nSlotCount = kChannels;
}

void CFramePool::ClearAll() {
    for (auto& slot : m_slots) {
        std::lock_guard<std::mutex> guard(slot.lock);
        // The buffer and its hold count stay: readers can still release it, and the next store has
        // a buffer to swap.
        slot.frame.width = slot.frame.height = 0;
    }
}

uint8_t* CFramePool::GetWorkBuffer(int n) const {
    if (n < 0 || n >= kWorkBuffers) return nullptr;
    return m_work[n].buffer.load(std::memory_order_acquire);
}

// Called with m_lock held.
uint8_t* CFramePool::TakeSpare() {
    if (m_spares.empty()) {
        // Every spare is held by a reader: one more buffer, kept from now on.
        uint8_t* block = Reserve(kSlotBlockSize);
        if (!block) return nullptr;
        m_extraBlocks.push_back(block);
        return Aligned(block);
    }
    uint8_t* spare = m_spares.back();
    m_spares.pop_back();
    return spare;
}

win::BOOL CFramePool::RefuseStoreArguments() {
    win::SetLastError(win::ERROR_INVALID_PARAMETER);
    return FALSE;
}

win::BOOL CFramePool::StoreLocked(int n, int ch, uint32_t width, uint32_t height, uint32_t kind, uint32_t frameTime,
                                  uint32_t arrivalTime) {
    Slot& entry = m_slots[ch];
    // Store has already locked the slot; adopting the lock releases it on every return below.
    std::lock_guard<std::mutex> guard(entry.lock, std::adopt_lock);
    uint8_t* const picture = m_work[n].buffer.load(std::memory_order_relaxed);
    if (!picture) {  // not allocated
        win::SetLastError(win::ERROR_INVALID_HANDLE);
        return FALSE;
    }
    tagFrameSlot& slot = entry.frame;
    if (!slot.picture) {
        uint8_t* block = Reserve(kSlotBlockSize);
        if (!block) {
            win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        m_slotBlocks[ch] = block;
        // This fresh buffer is never shown: it goes to the work index in exchange for the decoded
        // picture.
        slot.picture = Aligned(block);
    }
    uint8_t* back = slot.picture;
    if (entry.readers > 0) {
        // Readers still look at the slot's picture: the decoder gets a
        // spare, the held buffer joins the spares once they let go.
        std::lock_guard<std::mutex> pool(m_lock);
        // Taken before anything changes, so a failure leaves the slot, its holds and the work
        // buffer as they were.
        back = TakeSpare();
        if (!back) {
            win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // The count moves with the buffer: with two readers the entry takes 2 and the new picture
        // starts at 0.
        m_retired.push_back(Retired{slot.picture, entry.readers});
        entry.readers = 0;
    }
    slot.picture = picture;
    m_work[n].buffer.store(back, std::memory_order_release);
    slot.width = width;
    slot.height = height;
    slot.kind = kind;
    slot.frameTime = frameTime;
    slot.arrivalTime = arrivalTime;
    return TRUE;
}

bool CFramePool::ReleaseRetired(const uint8_t* picture) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_retired.begin(); it != m_retired.end(); ++it) {
        if (it->buffer != picture) continue;
        // Only the last hold makes the buffer a spare; until then no decoder can get it.
        if (--it->readers == 0) {
            m_spares.push_back(const_cast<uint8_t*>(picture));
            m_retired.erase(it);
        }
        return true;
    }
    return false;
}

// Reached when a store has replaced the picture or its hint entry names another channel.
void CFramePool::ReleaseElsewhere(const uint8_t* picture) {
    if (ReleaseRetired(picture)) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (ReleaseFromSlot(ch, picture)) return;
    // A store may have retired it while the slots were looked through; a
    // retired picture stays retired while this hold lasts.
    ReleaseRetired(picture);
}

}  // namespace media
