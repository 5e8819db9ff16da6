#include "imports/oki_adpcm/oki_adpcm.h"
#include "testing/media/oki_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "testing/media/test_media.h"

namespace {

using test_media::OkiAdpcmCodes;

TEST(OkiAdpcm, MatchesLibavcodecOnTheSameCodes) {
    for (double freq : {200.0, 1000.0, 3100.0}) {
        SCOPED_TRACE(freq);
        const auto tone = test_media::Tone(freq, 8000, 2000, 20000);
        const auto codes = OkiAdpcmCodes(tone);
        // libavcodec takes two codes a byte, high nibble first; the kit one
        // code a byte in the low nibble (code type 4). The high nibble of
        // the kit's bytes is ignored, so set it to prove that.
        std::vector<uint8_t> packed, perByte;
        for (size_t i = 0; i < codes.size(); i += 2) packed.push_back(uint8_t(codes[i] << 4 | codes[i + 1]));
        for (uint8_t c : codes) perByte.push_back(uint8_t(0xA0 | c));
        const auto reference = test_media::DecodeAudio("adpcm_ima_oki", packed, 8000, 4);
        ASSERT_EQ(reference.size(), codes.size());

        std::vector<int16_t> out(codes.size());
        OkiAdpcmDecode(kOkiCommandReset, 0, 0, nullptr, 0, nullptr);
        // Decoding in two calls keeps the state across them.
        const int half = int(perByte.size() / 2);
        EXPECT_EQ(OkiAdpcmDecode(4, 1, 4, perByte.data(), half, out.data()), half);
        EXPECT_EQ(OkiAdpcmDecode(4, 1, 4, perByte.data() + half, int(perByte.size()) - half, out.data() + half),
                  int(perByte.size()) - half);
        EXPECT_EQ(out, reference);
        // The encoder's fixtures follow the tone.
        int worst = 0;
        for (size_t i = 100; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - tone[i]));
        EXPECT_LT(worst, 6000);
    }
}

TEST(OkiAdpcm, ResetRestartsAndOtherModesDecodeNothing) {
    const uint8_t codes[] = {7, 7, 7, 8, 1};
    int16_t first[5], second[5];
    OkiAdpcmDecode(0, 0, 0, nullptr, 0, nullptr);
    ASSERT_EQ(OkiAdpcmDecode(4, 1, 4, codes, 5, first), 5);
    OkiAdpcmDecode(0, 0, 0, nullptr, 0, nullptr);
    ASSERT_EQ(OkiAdpcmDecode(4, 1, 4, codes, 5, second), 5);
    EXPECT_TRUE(std::equal(first, first + 5, second));
    EXPECT_EQ(first[0], 30 * 16);  // first step 16: (2 x 7 + 1) x 16 / 8 = 30

    int16_t out[4] = {};
    struct Case {
        int command, channels, type, length;
        const uint8_t* in;
        int16_t* out;
    };
    for (const Case c :
         {Case{4, 2, 4, 4, codes, out}, Case{4, 1, 2, 4, codes, out}, Case{3, 1, 4, 4, codes, out},
          Case{4, 1, 4, -1, codes, out}, Case{4, 1, 4, 4, nullptr, out}, Case{4, 1, 4, 4, codes, nullptr}})
        EXPECT_EQ(OkiAdpcmDecode(c.command, c.channels, c.type, c.in, c.length, c.out), 0);
}

}  // namespace
