// The recorder's reading of the client's PTZ codes and its "500" notice.
#include "tools/tk-recorder/tk_ptz.h"

#include <gtest/gtest.h>

#include "tools/tk-recorder/tk_scenario.h"

using namespace tk_recorder;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST(TkPtz, CodesDecodeWithOrWithoutTheSecondValue) {
    TkPtzCommand c;
    ASSERT_TRUE(DecodePtzCommand("517", Bytes({2, 0, 0, 0}), &c));
    EXPECT_EQ(c.code, 517);
    EXPECT_EQ(c.value, 2u);
    EXPECT_EQ(c.value2, -1);
    ASSERT_TRUE(DecodePtzCommand("533", Bytes({1, 0, 0, 0, 42, 0, 0, 0}), &c));
    EXPECT_EQ(c.code, 533);
    EXPECT_EQ(c.value, 1u);
    EXPECT_EQ(c.value2, 42);
    ASSERT_TRUE(DecodePtzCommand("541", Bytes({1, 0, 0, 0, 0, 1, 0, 0}), &c));
    EXPECT_EQ(c.value2, 256);
}

TEST(TkPtz, OtherCodesAndBadBodiesAreRefused) {
    const struct {
        const char* code;
        std::vector<uint8_t> body;
    } bad[] = {
        {"500", Bytes({0, 0, 0, 0})},
        {"542", Bytes({0, 0, 0, 0})},
        {"5x7", Bytes({0, 0, 0, 0})},
        {"51", Bytes({0, 0, 0, 0})},
        {"517", Bytes({})},
        {"517", Bytes({1, 2, 3})},
        {"517", Bytes({0, 0, 0, 0, 0, 0})},
        {"537", Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"502", std::vector<uint8_t>(12, 0)},
    };
    for (const auto& b : bad) {
        TkPtzCommand c;
        c.code = 7;
        EXPECT_FALSE(DecodePtzCommand(b.code, b.body, &c)) << b.code << " " << b.body.size();
        EXPECT_EQ(c.code, 7);
    }
    EXPECT_FALSE(DecodePtzCommand("517", Bytes({0, 0, 0, 0}), nullptr));
}

TEST(TkPtz, NoticeCarriesStatusAndSpeedAsSignedBytes) {
    EXPECT_EQ(BuildPtzNotice(0, 4), Bytes({0, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(BuildPtzNotice(-1, -3), Bytes({0xFF, 0, 0, 0, 0xFD, 0, 0, 0}));
}

TEST(TkPtz, ScenarioMarksPtzCameras) {
    TkScenario s;
    std::string error;
    ASSERT_TRUE(ApplySetting(s, "camera.2.ptz", "yes", &error)) << error;
    EXPECT_TRUE(s.camera[2].ptz);
    EXPECT_FALSE(s.camera[1].ptz);
}

}  // namespace
