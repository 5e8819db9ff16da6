/*
 * Passes decoded pictures from the decoder to readers by swapping buffer pointers, so no pixels
 * are copied. A decoder fills a work buffer, Store exchanges it with the buffer in the channel's
 * slot, and Fetch lends the slot's picture out until Release. A hold counts the readers of one
 * buffer and keeps Store from giving that buffer back to a decoder. m_lock guards the slots, work
 * entries, spares and holds. Allocate must succeed before Store, and Free unmaps all the memory at
 * once.
 */
#include "orvik/media/frame_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>

#include "platform/win/last_error.h"

namespace orvik {
namespace {

constexpr size_t kAlign = 32;
// One kAlign of slack serves the whole block, as the buffers inside it follow each other without
// gaps.
constexpr size_t kMainBlockSize = size_t(CFramePool::kWorkBuffers + CFramePool::kSpareBuffers) * kFrameBufferSize + kAlign;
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
    // 4096 and 4100 both give 4128, so up to 32 bytes are lost in front; the kAlign in the block
    // sizes pays for them.
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kAlign - 1)) + kAlign);
}

}  // namespace

// A full Y plane plus two quarter-size planes: 352 x 288 gives 152064 bytes. The result is 0 for a
// side that is odd, not positive or over the limit, and Store refuses a picture on that 0.
uint32_t I420PictureSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kMaxFrameWidth || height > kMaxFrameHeight) return 0;
    if ((width | height) & 1) return 0;
    return uint32_t(width) * uint32_t(height) * 3 / 2;
}

CFramePool::CFramePool() = default;

CFramePool::~CFramePool() { Free(); }

win::BOOL CFramePool::Allocate() {
    std::lock_guard<std::mutex> guard(m_lock);
    // A second call keeps the block and the pictures already stored.
    if (m_mainBlock) return TRUE;
    uint8_t* block = Reserve(kMainBlockSize);
    if (!block) {
        ResetLocked();
        win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    m_mainBlock = block;
    uint8_t* base = Aligned(block);
    for (int i = 0; i < kWorkBuffers; ++i) m_work[i].buffer = base + size_t(i) * kFrameBufferSize;
    m_spares.reserve(8);
    m_holds.reserve(8);
    for (int i = 0; i < kSpareBuffers; ++i) m_spares.push_back(base + size_t(kWorkBuffers + i) * kFrameBufferSize);
    return TRUE;
}

void CFramePool::Free() {
    std::lock_guard<std::mutex> guard(m_lock);
    ResetLocked();
}

// The caller holds m_lock. Memory is freed through the block lists and not through the slots,
// because Store moves buffers between slots, work entries and spares. Holds are dropped whatever
// their reader count, so readers must be done with their pictures first.
void CFramePool::ResetLocked() {
    for (auto& block : m_slotBlocks) {
        Unreserve(block, kSlotBlockSize);
        block = nullptr;
    }
    for (uint8_t* block : m_extraBlocks) Unreserve(block, kSlotBlockSize);
    m_extraBlocks.clear();
    Unreserve(m_mainBlock, kMainBlockSize);
    m_mainBlock = nullptr;
    for (auto& slot : m_slots) slot = Slot{};
    for (auto& work : m_work) work = Work{};
    m_spares.clear();
    m_holds.clear();
    m_nWorkCount = kWorkBuffers;
    m_nSlotCount = kChannels;
}

void CFramePool::ClearAll() {
    std::lock_guard<std::mutex> guard(m_lock);
    // The picture pointers stay, so Fetch still returns the old buffer, but with width and height
    // 0.
    for (auto& slot : m_slots) slot.frame.width = slot.frame.height = 0;
}

// The pointer is good until the next Store with the same n, which puts another buffer in its
// place; ask again after each Store.
uint8_t* CFramePool::GetWorkBuffer(int n) const {
    if (n < 0 || n >= kWorkBuffers) return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_work[n].buffer;
}

// The result points into m_holds, so adding or erasing a hold makes it stale. The caller holds
// m_lock.
CFramePool::Hold* CFramePool::FindHold(const uint8_t* buffer) {
    for (auto& hold : m_holds)
        if (hold.buffer == buffer) return &hold;
    return nullptr;
}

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

win::BOOL CFramePool::Store(int n, int ch, uint32_t width, uint32_t height, uint32_t kind, uint32_t frameTime,
                            uint32_t arrivalTime) {
    // A width of 0 passes with any height up to the limit; any other width needs a valid even
    // size.
    if (n < 0 || n >= kWorkBuffers || ch < 0 || ch >= kChannels ||
        width > uint32_t(kMaxFrameWidth) || height > uint32_t(kMaxFrameHeight) ||
        (width != 0 && I420PictureSize(int32_t(width), int32_t(height)) == 0)) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_work[n].buffer) {  // not allocated
        win::SetLastError(win::ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Slot& entry = m_slots[ch];
    tagFrameSlot& slot = entry.frame;
    // A channel's memory is reserved at its first picture, so unused channels take none.
    if (!slot.picture) {
        uint8_t* block = Reserve(kSlotBlockSize);
        if (!block) {
            win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        m_slotBlocks[ch] = block;
        slot.picture = Aligned(block);
    }
    uint8_t* back = slot.picture;
    if (Hold* hold = entry.held ? FindHold(back) : nullptr) {
        // A reader still looks at the slot's picture: the decoder gets a
        // spare, the held buffer joins the spares once it is let go.
        back = TakeSpare();
        // Nothing has been swapped yet: the slot keeps its old picture and the decoder its work
        // buffer.
        if (!back) {
            win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // With W in the work entry, S held in the slot and P spare, the slot gets W, the work
        // entry gets P, and S becomes a spare at its last Release. W has no readers yet, so the
        // slot's flag is cleared.
        hold->retired = true;
        entry.held = false;
    }
    slot.picture = m_work[n].buffer;
    m_work[n].buffer = back;
    slot.width = width;
    slot.height = height;
    slot.kind = kind;
    slot.frameTime = frameTime;
    slot.arrivalTime = arrivalTime;
    return TRUE;
}

// Each non-null result counts as one reader and needs one Release. Two calls that return the same
// picture share one hold with readers at 2.
const uint8_t* CFramePool::Fetch(int ch, uint32_t* width, uint32_t* height, uint32_t* kind, uint32_t* frameTime,
                                 uint32_t* arrivalTime) {
    tagFrameSlot copy;
    if (ch >= 0 && ch < kChannels) {
        std::lock_guard<std::mutex> guard(m_lock);
        Slot& entry = m_slots[ch];
        copy = entry.frame;
        if (copy.picture) {
            if (Hold* hold = entry.held ? FindHold(copy.picture) : nullptr) ++hold->readers;
            else m_holds.push_back(Hold{copy.picture, 1, false, ch});
            entry.held = true;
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

void CFramePool::Release(const uint8_t* picture) {
    if (!picture) return;
    std::lock_guard<std::mutex> guard(m_lock);
    Hold* hold = FindHold(picture);
    if (!hold || --hold->readers > 0) return;
    // A retired buffer has left its slot and becomes a spare. Otherwise it is still the slot's
    // picture, and clearing the flag lets the next Store swap it out directly.
    if (hold->retired)
        m_spares.push_back(const_cast<uint8_t*>(picture));
    else
        m_slots[hold->ch].held = false;
    m_holds.erase(m_holds.begin() + (hold - m_holds.data()));
}

}  // namespace orvik
