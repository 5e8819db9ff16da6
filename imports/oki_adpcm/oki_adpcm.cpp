#include "imports/oki_adpcm/oki_adpcm.h"

#include <algorithm>
#include <mutex>

namespace oki_adpcm {

const int16_t kStepTable[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
                                80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
                                408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
const int8_t kIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

namespace {

std::mutex g_lock;
int g_predictor = 0;
int g_index = 0;

int16_t Expand(int code) {
    const int step = kStepTable[g_index];
    const int diff = ((2 * (code & 7) + 1) * step) >> 3;
    g_predictor = std::clamp((code & 8) ? g_predictor - diff : g_predictor + diff, -2048, 2047);
    g_index = std::clamp(g_index + kIndexChange[code & 7], 0, 48);
    return int16_t(g_predictor * 16);
}

}  // namespace
}  // namespace oki_adpcm

int OkiAdpcmDecode(int command, int channelMode, int codeType, const uint8_t* input, int inputLength, int16_t* output) {
    std::lock_guard lock(oki_adpcm::g_lock);
    if (command == kOkiCommandReset) {
        oki_adpcm::g_predictor = 0;
        oki_adpcm::g_index = 0;
        return 0;
    }
    if (command != kOkiCommandDecode || channelMode != kOkiMonoChannel || codeType != kOkiCodePerByte || !input ||
        !output || inputLength <= 0)
        return 0;
    for (int i = 0; i < inputLength; ++i) output[i] = oki_adpcm::Expand(input[i] & 0x0F);
    return inputLength;
}
