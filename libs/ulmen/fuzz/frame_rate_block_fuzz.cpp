// The recording and streaming configuration blocks as a recorder may send
// them, under every kind and model: the first bytes pick the kind, the
// model type, the firmware and the flags; the rest is the block (cut or
// zero-filled to its size). Every cell is read, every column of every row
// edited with a value taken from the block, and the event sections aligned.
#include "libs/ulmen/frame_rate_rules.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    ulmen::FrameRateFacts facts;
    const int kind = data[0] % 7;
    facts.modelType = 3 + data[1] % 7;
    facts.firmware = 3590 + data[2] % 24;
    facts.hostByteOrder = data[3] & 1;
    facts.extendedStream = data[3] & 2;
    facts.resolutionLock = data[3] & 4;
    facts.pal = data[3] & 8;
    facts.analogChannels = data[4] % 32;
    facts.ipChannels = data[4] / 8;
    for (size_t c = 0; c < facts.ipEnabled.size(); ++c) facts.ipEnabled[c] = (data[3] >> 4) & (1u << (c % 4));
    data += 5;
    size -= 5;
    std::vector<uint8_t> block(
        kind == ulmen::FRAMERATE_KIND_STREAM ? ulmen::kStreamConfigBlockSize : ulmen::kRecConfigBlockSize, 0);
    std::memcpy(block.data(), data, std::min(size, block.size()));

    const ulmen::CFrameRateRules rules(kind, facts);
    const std::vector<ulmen::FrameRateColumnSpec> columns = rules.Columns(700);
    for (size_t row = 0; row < rules.RowChannels().size(); ++row) {
        (void)rules.RowLabel(row);
        for (const ulmen::FrameRateColumnSpec& column : columns) {
            if (column.column == ulmen::FrameRateColumn::Channel) continue;
            const ulmen::FrameRateCell cell = rules.Cell(row, column.column, block.data());
            if (cell.count <= 0) __builtin_trap();  // every list offers entries
            rules.Edit(block.data(), row, column.column, cell.value % static_cast<uint32_t>(cell.count));
        }
    }
    rules.AlignSections(block.data());
    return 0;
}
