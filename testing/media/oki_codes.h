#pragma once
// OKI-type 4-bit ADPCM codes of 16-bit samples, one code a byte in the low
// four bits, for fixtures and the simulated recorder: every sample takes
// the code whose decoded value is nearest, tracking the decoder's state
// from its reset.
#include <cstdint>
#include <vector>

namespace test_media {

std::vector<uint8_t> OkiAdpcmCodes(const std::vector<int16_t>& pcm);

}  // namespace test_media
