#pragma once
// The setup.cfg blocks one page edits, each kept whole (head included) as an
// untouched copy and a working copy. The page's controls read and write the
// working copies; applying compares every carried block with its untouched
// copy and, when any differs, makes the untouched copies equal to the
// working copies and writes the page's blocks into the store's image.
#include "libs/ulmen/setup_file_store.h"

#include <cstdint>
#include <vector>

namespace ulmen {

class CPageBlocks {
public:
    enum class Carry {
        ReadWrite,
        ReadOnly,  // compared like the others, never written
    };

    // A block the page carries; blocks are written in the order added.
    void Add(uint32_t id, Carry carry = Carry::ReadWrite);
    void Clear() { m_blocks.clear(); }

    // Copies each carried block from the image; a block the file lacks (an
    // optional one) is left out until the next load. False when any is
    // missing.
    bool Load(const CSetupFileStore& store);
    bool Has(uint32_t id) const;
    // The working copy (null when not loaded) and its size.
    uint8_t* Working(uint32_t id);
    const uint8_t* Working(uint32_t id) const;
    const uint8_t* Untouched(uint32_t id) const;
    size_t Size(uint32_t id) const;

    bool AnyChanged() const;
    // 1 when a block differed and the page's blocks were written, else 0.
    int Apply(CSetupFileStore& store);

private:
    struct Block {
        uint32_t id;
        Carry carry;
        std::vector<uint8_t> untouched;
        std::vector<uint8_t> working;
    };
    Block* Find(uint32_t id);
    const Block* Find(uint32_t id) const;

    std::vector<Block> m_blocks;
};

}  // namespace ulmen
