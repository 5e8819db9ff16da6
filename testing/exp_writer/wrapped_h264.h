#pragma once
// Pictures as the frame-counter recorders of the wrapped H.264 kind store
// them: the slices without emulation prevention, behind an 8-byte wrapper
// whose first word gives the frame's length (x 4) and whose second the
// 24-bit frame counter; zero bytes pad the frame to whole 4-byte words.
#include <cstdint>
#include <vector>

namespace exp_writer {

// `stream` is one Annex-B access unit as an encoder makes it.
std::vector<uint8_t> WrappedH264Picture(const std::vector<uint8_t>& stream, uint32_t counter);

}  // namespace exp_writer
