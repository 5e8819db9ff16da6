/*
 * Encodes greedily: for each sample it tries all 16 codes against the current decoder state and
 * keeps the nearest result as the next state.
 */
#include "testing/media/oki_codes.h"

#include <algorithm>
#include <cstdlib>

#include "imports/oki_adpcm/oki_adpcm.h"

namespace test_media {

std::vector<uint8_t> OkiAdpcmCodes(const std::vector<int16_t>& pcm) {
    int predictor = 0, index = 0;
    std::vector<uint8_t> codes;
    codes.reserve(pcm.size());
    for (int16_t s : pcm) {
        // Scales 16-bit samples to the 12-bit range of the predictor, -2048 to 2047.
        const int target = s / 16;
        int best = 0, bestErr = 1 << 30, bestPred = 0;
        for (int code = 0; code < 16; ++code) {
            const int step = oki_adpcm::kStepTable[index];
            // With a step of 16, code 3 gives (7 * 16) >> 3 = 14 and code 11 gives -14.
            const int diff = ((2 * (code & 7) + 1) * step) >> 3;
            const int p = std::clamp((code & 8) ? predictor - diff : predictor + diff, -2048, 2047);
            // On a tie the lower code stays.
            if (std::abs(p - target) < bestErr) {
                bestErr = std::abs(p - target);
                best = code;
                bestPred = p;
            }
        }
        predictor = bestPred;
        index = std::clamp(index + oki_adpcm::kIndexChange[best & 7], 0, 48);
        codes.push_back(uint8_t(best));
    }
    return codes;
}

}  // namespace test_media
