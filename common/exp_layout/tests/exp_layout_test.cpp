#include <gtest/gtest.h>

#include "common/exp_layout/exp_layout.h"

namespace {

using namespace zr_exp;

// Every reader sizes its header buffers by the layout: a model row with any
// other header size would be read out of step.
TEST(ExpLayout, EveryModelsHeaderIsOneOfTheTwoStoredSizes) {
    for (const ExpModel& m : ExpModels()) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(m.headerSize == kExpShortRecordHeader || m.headerSize == kExpMaxRecordHeader);
        ASSERT_NE(FindExpModel(reinterpret_cast<const uint8_t*>(std::string(m.name).append(8, '\0').data())), nullptr);
    }
}

}  // namespace
