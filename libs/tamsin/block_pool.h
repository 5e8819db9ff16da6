#pragma once
// A fixed number of equal blocks in one region, handed out and taken back
// through a free list that is threaded through a link word at the front of
// every block; blocks never taken yet follow the list in region order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tamsin {

class CBlockPool {
public:
    // blockSize includes the link word; it is rounded up to keep every
    // handed-out address suitably aligned.
    CBlockPool(uint32_t blockCount, uint32_t blockSize);
    ~CBlockPool();
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // The zero-filled address behind the link word of a free block, or nullptr when none is free.
    void* Take();
    // Returns a block taken from this pool; anything else is ignored.
    void GiveBack(void* block);
    // The index of the block at that handed-out address, or -1.
    int IndexOf(const void* block) const;

    uint32_t BlockCount() const { return m_count; }
    uint32_t BlockSize() const { return m_size; }
    uint32_t UsedCount() const;

    // Block size for a record of type T with its link word in front.
    template <class T>
    static constexpr uint32_t SizeFor() {
        return static_cast<uint32_t>(kLinkSize + sizeof(T));
    }

    static constexpr size_t kLinkSize = alignof(std::max_align_t);

private:
    struct Link {
        Link* next;
    };

    uint32_t m_count;
    uint32_t m_size;
    std::byte* m_region = nullptr;
    std::unique_ptr<bool[]> m_taken;
    Link* m_head = nullptr;  // the blocks given back, the last one first
    uint32_t m_fresh = 0;    // blocks from here on were never taken
    uint32_t m_used = 0;
    mutable std::mutex m_lock;
};

}  // namespace tamsin
