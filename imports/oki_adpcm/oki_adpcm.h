#pragma once
// OKI (Dialogic) 4-bit ADPCM decoder with one process-wide decoder state.
//
// OkiAdpcmDecode(command, channelMode, codeType, input, inputLength, output)
//   command 0: resets the state; returns 0.
//   command 4, channelMode 1 (one channel), codeType 4 (one code per byte,
//   in its low four bits): decodes inputLength codes into inputLength 16-bit
//   samples at `output` (which must hold that many) and returns the count.
// Any other argument set decodes nothing and returns 0. The 12-bit decoder
// output is scaled to 16 bits (x 16).
#include <cstdint>

constexpr int kOkiCommandReset = 0;
constexpr int kOkiCommandDecode = 4;
constexpr int kOkiMonoChannel = 1;
constexpr int kOkiCodePerByte = 4;

int OkiAdpcmDecode(int command, int channelMode, int codeType, const uint8_t* input, int inputLength, int16_t* output);

namespace oki_adpcm {

// The step table and index changes of the algorithm (also used by the
// test-side encoder).
extern const int16_t kStepTable[49];
extern const int8_t kIndexChange[8];

}  // namespace oki_adpcm
