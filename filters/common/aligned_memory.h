#pragma once
// The filters' aligned blocks: the size plus the alignment is allocated,
// the address rounded up (a whole alignment further when it was aligned
// already) and the distance kept in the byte before the block.
#include <cstddef>
#include <cstdint>

namespace zr_filters {

// Null when the memory cannot be had or the alignment is 256 or more.
uint8_t* AlignedAlloc(size_t size, unsigned alignment);
void AlignedFree(void* block);

// Owner of one aligned block.
class CAlignedBlock {
public:
    CAlignedBlock() = default;
    ~CAlignedBlock() { AlignedFree(m_data); }
    CAlignedBlock(const CAlignedBlock&) = delete;
    CAlignedBlock& operator=(const CAlignedBlock&) = delete;

    bool Allocate(size_t size, unsigned alignment) {
        AlignedFree(m_data);
        m_data = AlignedAlloc(size, alignment);
        m_size = m_data ? size : 0;
        return m_data != nullptr;
    }
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace zr_filters
