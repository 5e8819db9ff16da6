#include "tavelo/core/crc16_arc.h"

#include "testing/exp_writer/exp_test_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Crc16Arc, StandardCheckValues) {
    struct Case {
        uint16_t initial;
        std::string data;
        uint16_t crc;
    } cases[] = {
        {0, "123456789", 0xBB3D}, {0, "", 0x0000},
        {0x1234, "", 0x1234},  // nothing to add: the initial value
        {0, "A", 0x30C0},         {0, std::string(1, '\0'), 0x0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tavelo::Crc16Arc(c.initial, c.data.data(), c.data.size()), c.crc) << '"' << c.data << '"';
}

TEST(Crc16Arc, ContinuesAcrossPiecesAndMatchesBitwiseForm) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    const uint16_t whole = tavelo::Crc16Arc(0, data.data(), data.size());
    EXPECT_EQ(whole, exp_writer::CrcArcBitwise(data.data(), data.size()));
    const uint16_t first = tavelo::Crc16Arc(0, data.data(), 333);
    EXPECT_EQ(tavelo::Crc16Arc(first, data.data() + 333, data.size() - 333), whole);
}

}  // namespace
