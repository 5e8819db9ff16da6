// Runs the clip tool (tests run in the build's bin folder, where it is) and
// converts its clip to both AVI forms: the pictures and the tone come
// through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "libs/carvell/ext_save.h"
#include "libs/carvell/tests/avi_test_reader.h"
#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"
#include "testing/support/temp_folder.h"

namespace {

TEST(ExpClipTool, ItsClipConvertsWithItsSound) {
    testutil::TempFolder folder("exp-clip");
    const std::string exp = folder / "clip.exp";
    ASSERT_EQ(std::system(("./exp-clip '" + exp + "' --frames 30").c_str()), 0);
    for (const int standard : {1, 0}) {
        SCOPED_TRACE(standard ? "standard codes" : "private codes");
        const std::string avi = folder / ("clip" + std::to_string(standard) + ".avi");
        carvell::CEXTSave save;
        testing::internal::CaptureStdout();
        const int converted = save.ConvertToAVI(win::Utf8ToUtf16(exp), win::Utf8ToUtf16(avi), 1, standard);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Status: General success\n");
        ASSERT_EQ(converted, 1);
        std::vector<carvell_test::Chunk> chunks;
        ASSERT_TRUE(carvell_test::ReadChunks(carvell_test::ReadFile(avi), 2044, &chunks));
        size_t pictures = 0, audioBytes = 0;
        int loudest = 0;
        for (const auto& c : chunks) {
            if (c.id == "01wb") {
                audioBytes += c.payload.size();
                for (size_t at = 0; at + 2 <= c.payload.size(); at += 2)
                    loudest = std::max(loudest, std::abs(int(int16_t(win::LoadLE16(c.payload.data() + at)))));
            } else if (!c.payload.empty()) {
                ++pictures;
            }
        }
        EXPECT_EQ(pictures, 30u);
        // About a second of the 440 Hz tone, 16-bit at 8000 Hz.
        EXPECT_GE(audioBytes, 15000u);
        EXPECT_GT(loudest, 8000);
    }
}

}  // namespace
