#pragma once
// The tables of the setup block and its counts clamped to the tables they
// index.
#include <cstdint>

namespace sallow {

// A count of the block limited to the size of the table it counts.
constexpr uint32_t ClampCount(uint32_t count, uint32_t tableSize) { return count < tableSize ? count : tableSize; }

// The tables of the block.
constexpr uint32_t kMaxCameras = 16;
constexpr uint32_t kMaxSensors = 8;
constexpr uint32_t kMaxAudioInputs = 16;

}  // namespace sallow
