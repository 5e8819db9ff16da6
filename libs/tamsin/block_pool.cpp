#include "libs/tamsin/block_pool.h"

#include <cstring>
#include <new>

namespace tamsin {

namespace {
constexpr size_t kAlign = alignof(std::max_align_t);

uint32_t RoundedSize(uint32_t size) {
    size_t s = size < CBlockPool::kLinkSize + 1 ? CBlockPool::kLinkSize + 1 : size;
    return static_cast<uint32_t>((s + kAlign - 1) / kAlign * kAlign);
}
}  // namespace

CBlockPool::CBlockPool(uint32_t blockCount, uint32_t blockSize) : m_count(blockCount), m_size(RoundedSize(blockSize)) {
    if (m_count == 0) return;
    m_region =
        static_cast<std::byte*>(::operator new (static_cast<size_t>(m_count) * m_size, std::align_val_t{kAlign}));
    m_taken = std::make_unique<bool[]>(m_count);
    // Blocks never taken are handed out in order after the given-back ones,
    // so the region is touched only as far as it is used.
}

CBlockPool::~CBlockPool() {
    if (m_region) ::operator delete (m_region, std::align_val_t{kAlign});
}

void* CBlockPool::Take() {
    std::lock_guard guard(m_lock);
    Link* link = m_head;
    if (link) {
        m_head = link->next;
    } else if (m_fresh < m_count) {
        link = reinterpret_cast<Link*>(m_region + static_cast<size_t>(m_fresh++) * m_size);
    } else {
        return nullptr;
    }
    ++m_used;
    const size_t index = static_cast<size_t>(reinterpret_cast<std::byte*>(link) - m_region) / m_size;
    m_taken[index] = true;
    std::byte* payload = reinterpret_cast<std::byte*>(link) + kLinkSize;
    std::memset(payload, 0, m_size - kLinkSize);
    return payload;
}

int CBlockPool::IndexOf(const void* block) const {
    if (!block || !m_region) return -1;
    const auto p = reinterpret_cast<uintptr_t>(block);
    const auto base = reinterpret_cast<uintptr_t>(m_region) + kLinkSize;
    if (p < base) return -1;
    const size_t offset = p - base;
    if (offset % m_size != 0 || offset / m_size >= m_count) return -1;
    return static_cast<int>(offset / m_size);
}

void CBlockPool::GiveBack(void* block) {
    const int index = IndexOf(block);
    if (index < 0) return;
    std::lock_guard guard(m_lock);
    if (m_used == 0 || !m_taken[index]) return;
    m_taken[index] = false;
    auto* link = reinterpret_cast<Link*>(static_cast<std::byte*>(block) - kLinkSize);
    link->next = m_head;
    m_head = link;
    --m_used;
}

uint32_t CBlockPool::UsedCount() const {
    std::lock_guard guard(m_lock);
    return m_used;
}

}  // namespace tamsin
