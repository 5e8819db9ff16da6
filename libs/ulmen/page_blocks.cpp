/*
 * Keeps two copies of each block a page carries, so that edits can be detected and written back
 * together. Load fills both copies from the store, callers edit the working one through Working,
 * and Apply compares and writes. A block the store lacks has empty copies and reads as absent.
 */
#include "libs/ulmen/page_blocks.h"

namespace ulmen {

void CPageBlocks::Add(uint32_t id, Carry carry) {
    // Adding an id again changes nothing: the first carry mode stays.
    if (!Find(id)) m_blocks.push_back(Block{id, carry, {}, {}});
}

CPageBlocks::Block* CPageBlocks::Find(uint32_t id) {
    for (Block& b : m_blocks)
        if (b.id == id) return &b;
    return nullptr;
}

const CPageBlocks::Block* CPageBlocks::Find(uint32_t id) const { return const_cast<CPageBlocks*>(this)->Find(id); }

bool CPageBlocks::Load(const CSetupFileStore& store) {
    bool all = true;
    for (Block& b : m_blocks) {
        const std::span<const uint8_t> found = store.FindBlock(b.id);
        b.untouched.assign(found.begin(), found.end());
        b.working = b.untouched;
        all = all && !found.empty();
    }
    return all;
}

bool CPageBlocks::Has(uint32_t id) const {
    const Block* b = Find(id);
    return b && !b->working.empty();
}

// The pointer is into the working vector, which Load refills, so fetch it again after a load.
uint8_t* CPageBlocks::Working(uint32_t id) {
    Block* b = Find(id);
    return b && !b->working.empty() ? b->working.data() : nullptr;
}

const uint8_t* CPageBlocks::Working(uint32_t id) const { return const_cast<CPageBlocks*>(this)->Working(id); }

const uint8_t* CPageBlocks::Untouched(uint32_t id) const {
    const Block* b = Find(id);
    return b && !b->untouched.empty() ? b->untouched.data() : nullptr;
}

size_t CPageBlocks::Size(uint32_t id) const {
    const Block* b = Find(id);
    return b ? b->working.size() : 0;
}

bool CPageBlocks::AnyChanged() const {
    for (const Block& b : m_blocks)
        if (b.working != b.untouched) return true;
    return false;
}

int CPageBlocks::Apply(CSetupFileStore& store) {
    if (!AnyChanged()) return 0;
    int wrote = 0;
    for (Block& b : m_blocks) {
        b.untouched = b.working;
        // One changed block causes all present ReadWrite blocks to be written, not just that one.
        // The result is 1 once at least one write succeeds.
        if (b.carry == Carry::ReadWrite && !b.working.empty() &&
            store.WriteBlock(b.id, b.working.data(), b.working.size()))
            wrote = 1;
    }
    return wrote;
}

}  // namespace ulmen
